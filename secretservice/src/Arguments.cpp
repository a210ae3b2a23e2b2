/*
 * Turns raw D-Bus arguments into the plain C++ values the handlers use and refuses those past a
 * bound. Each reader returns the value, or fills the caller's error and returns nullopt, so the
 * error means something only when the result is empty. The variant readers test the held type
 * first, since a signature such as a{sv} does not fix what a variant contains; attributesInVariant
 * then goes on through attributesArgument.
 */
#include "Arguments.h"

#include "Checks.h"
#include "Errors.h"

#include <QtDBus/QDBusArgument>

namespace KhSecretService {

std::optional<Attributes> attributesArgument(const QVariant &argument, const Limits &limits, Outcome &error)
{
    const auto map = qdbus_cast<StringMap>(argument);
    Attributes attributes = toAttributes(map);
    switch (checkAttributes(attributes, limits)) {
    case Check::Ok:
        return attributes;
    case Check::TooLarge:
        error = Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("Too many attributes, or one too long"));
        return std::nullopt;
    // Leaves the switch for the error below, whose text fits because checkAttributes gives Invalid
    // only for an empty name.
    case Check::Invalid:
        break;
    }
    error = Outcome::error(ErrorName::InvalidArgs, QStringLiteral("An attribute has no name"));
    return std::nullopt;
}

std::optional<Attributes> attributesInVariant(const QVariant &value, const Limits &limits, Outcome &error)
{
    // QtDBus hands over a dictionary inside a variant still marshalled, as a QDBusArgument, so its
    // signature can be compared before anything is read out of it.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>() ||
        qvariant_cast<QDBusArgument>(value).currentSignature() != QLatin1String("a{ss}")) {
        error = Outcome::error(ErrorName::InvalidArgs, QStringLiteral("Attributes are a dictionary of strings (a{ss})"));
        return std::nullopt;
    }
    return attributesArgument(value, limits, error);
}

std::optional<std::vector<std::string>> pathsArgument(const QVariant &argument, const Limits &limits, Outcome &error)
{
    const auto list = qdbus_cast<QList<QDBusObjectPath>>(argument);
    // Exactly objectsPerCall paths still pass; with the default of 4096, a call naming 4097 is
    // refused whole, not cut short.
    if (static_cast<std::size_t>(list.size()) > limits.objectsPerCall) {
        error = Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("Too many objects in one call"));
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const auto &path : list)
        paths.push_back(path.path().toStdString());
    return paths;
}

std::optional<std::string> labelInVariant(const QVariant &value, const Limits &limits, Outcome &error)
{
    if (value.metaType() != QMetaType::fromType<QString>()) {
        error = Outcome::error(ErrorName::InvalidArgs, QStringLiteral("A label is a string (s)"));
        return std::nullopt;
    }
    std::string label = value.toString().toStdString();
    if (checkLabel(label, limits) != Check::Ok) {
        error = Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("The label is too long"));
        return std::nullopt;
    }
    return label;
}

}  // namespace KhSecretService
