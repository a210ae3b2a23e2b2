/*
 * Turns each incoming D-Bus method call into one Outcome and sends it back as a reply or an error.
 * The path is parsed and checked against the state first, then the interface picks a method table,
 * and the member and signature must match an entry before its handler runs. The sender's bus name
 * travels in the Call, and sessions and prompts are looked up with it, so one client's objects do
 * not exist for another.
 */
#include "Router.h"

#include "Errors.h"
#include "Interfaces.h"
#include "ObjectXml.h"
#include "Wire.h"

#include <QtDBus/QDBusConnection>

namespace KhSecretService {
namespace {

// Points into the table passed in, so the result is good only as long as that table is.
const Method *findMethod(const Methods &methods, const QString &member)
{
    for (const Method &method : methods)
        if (member == QLatin1String(method.member))
            return &method;
    return nullptr;
}

Outcome runChecked(const Method &method, const Call &call)
{
    // The signature must match exactly, since handlers take their arguments by position without
    // checking the count.
    if (call.message.signature() != QLatin1String(method.signature))
        return Outcome::error(ErrorName::InvalidArgs, QStringLiteral("%1 takes arguments of the signature \"%2\"")
                                                          .arg(QLatin1String(method.member), QLatin1String(method.signature)));
    return method.run(call);
}

Outcome noSuchObject()
{
    return Outcome::error(ErrorName::NoSuchObject, QStringLiteral("No such object"));
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here. The
// method objects must be declared before the tables made from them.
Router::Router(ServiceState &state, PromptFlow &flow)
    : state_(state), serviceMethods_(state), collectionMethods_(state), itemMethods_(state), sessionMethods_(state),
      promptMethods_(state, flow), propertyAccess_(state), service_(serviceMethods_.methods()),
      collection_(collectionMethods_.methods()), item_(itemMethods_.methods()), session_(sessionMethods_.methods()),
      prompt_(promptMethods_.methods()), properties_(propertyAccess_.methods())
{
}

// Returns false only for a message that is not a method call. A call that fails still counts as
// handled, because the error reply is its answer.
bool Router::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const Call call{message, message.service().toStdString(), parsePath(message.path().toStdString())};
    const Outcome outcome = dispatch(call);
    // Checked after the dispatch: a caller that wants no reply still has its call carried out.
    if (!message.isReplyRequired())
        return true;
    if (outcome.failed())
        (void)connection.send(message.createErrorReply(outcome.errorName, outcome.errorText));
    else
        (void)connection.send(message.createReply(outcome.values));
    return true;
}

// A nullptr marks the kinds that can be introspected but have no methods of their own.
const Methods *Router::methodsOf(PathKind kind) const
{
    switch (kind) {
    case PathKind::Service:
        return &service_;
    case PathKind::Collection:
    case PathKind::Alias:
        return &collection_;
    case PathKind::Item:
        return &item_;
    case PathKind::Session:
        return &session_;
    case PathKind::Prompt:
        return &prompt_;
    default:
        return nullptr;
    }
}

bool Router::exists(const Call &call) const
{
    const ParsedPath &target = call.target;
    switch (target.kind) {
    case PathKind::Service:
    case PathKind::CollectionNode:
    case PathKind::AliasNode:
    case PathKind::SessionNode:
    case PathKind::PromptNode:
        return true;
    case PathKind::Collection:
    case PathKind::Alias:
        return state_.isOurCollection(target);
    case PathKind::Item:
        return state_.itemAt(target).has_value();
    case PathKind::Session:
        return state_.sessions.find(target.number, call.sender) != nullptr;
    case PathKind::Prompt:
        return state_.prompts.findOwned(target.number, call.sender) != nullptr;
    case PathKind::Unknown:
        break;
    }
    return false;
}

// The session and prompt nodes exist but are not listed under the service, and they list no
// children when asked. An alias path shows no items either; they appear under the collection path.
QStringList Router::childrenOf(const ParsedPath &path) const
{
    QStringList children;
    switch (path.kind) {
    case PathKind::Service:
        children << QStringLiteral("collection") << QStringLiteral("aliases");
        break;
    case PathKind::CollectionNode:
        if (state_.collectionExists())
            children << qt(state_.options.collectionName);
        break;
    case PathKind::AliasNode:
        if (state_.collectionExists())
            children << qt(std::string(DefaultAlias));
        break;
    case PathKind::Collection:
        // Ids are listed in their path form: "abc1" stays as it is, while "a b" becomes "_612062".
        for (const auto &item : state_.backend.items())
            children << qt(itemElement(item.id));
        break;
    default:
        break;
    }
    return children;
}

Outcome Router::dispatch(const Call &call)
{
    // Comes before all else, so a missing object gives the same answer whatever the method.
    if (!exists(call))
        return noSuchObject();
    const QString interface = call.message.interface();
    const QString member = call.message.member();
    // Handled ahead of the method tables because bare nodes have none and must still answer, or a
    // client could not walk down the tree.
    if ((interface.isEmpty() || interface == QLatin1String(Interface::Introspectable)) && member == QLatin1String("Introspect"))
        return Outcome::reply({introspectionXml(call.target.kind, childrenOf(call.target))});

    const Methods *own = methodsOf(call.target.kind);
    if (!own)
        return noSuchObject();
    // Get, GetAll and Set are found only when the call names the Properties interface. A call
    // without an interface is looked up in the object's own table alone.
    if (interface == QLatin1String(Interface::Properties)) {
        if (const Method *method = findMethod(properties_, member))
            return runChecked(*method, call);
    } else if (interface.isEmpty() || interface == QLatin1String(interfaceOf(call.target.kind))) {
        if (const Method *method = findMethod(*own, member))
            return runChecked(*method, call);
    } else {
        return Outcome::error(ErrorName::UnknownInterface, QStringLiteral("The object has no such interface"));
    }
    // Reached when the interface fits but its table has no such member.
    return Outcome::error(ErrorName::UnknownMethod, QStringLiteral("No such method"));
}

// Gives the interfaces by the form of the path alone, without checking that the object exists and
// without child nodes. An unknown path yields just the standard interfaces.
QString Router::introspect(const QString &path) const
{
    const ParsedPath parsed = parsePath(path.toStdString());
    return interfacesXml(parsed.kind);
}

}  // namespace KhSecretService
