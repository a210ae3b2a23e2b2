// One method call as the handlers see it, and what they answer: values or an error.
#pragma once

#include "ObjectPaths.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtDBus/QDBusMessage>

#include <functional>
#include <string>
#include <vector>

namespace KhSecretService {

struct Call {
    const QDBusMessage &message;
    std::string sender;  // the caller's unique bus name
    ParsedPath target;

    [[nodiscard]] QVariant argument(int index) const { return message.arguments().at(index); }
};

struct Outcome {
    QVariantList values;
    QString errorName;  // empty for a reply
    QString errorText;

    [[nodiscard]] static Outcome reply(QVariantList values = {}) { return {std::move(values), {}, {}}; }
    [[nodiscard]] static Outcome error(const char *name, const QString &text) { return {{}, QString::fromLatin1(name), text}; }
    [[nodiscard]] bool failed() const { return !errorName.isEmpty(); }
};

// One method of an interface: its name, the signature its arguments must have, and
// what runs it.
struct Method {
    const char *member;
    const char *signature;
    std::function<Outcome(const Call &)> run;
};
using Methods = std::vector<Method>;

}  // namespace KhSecretService
