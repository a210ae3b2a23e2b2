// The protocol where no client library goes: the name owned by another program, the
// error of each fault, introspection, and prompts whose client dismisses them or leaves.
#include "ServiceFixture.h"

#include "SessionCipher.h"
#include "Wire.h"

#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusVariant>

namespace KhSecretServiceTest {
namespace {

const QString BusName = QStringLiteral("org.freedesktop.secrets");
const QString Root = QStringLiteral("/org/freedesktop/secrets");
const QString ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString CollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString ItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString SessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString PromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString Introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// The wrapper makes the argument travel as a D-Bus variant. A bare QVariant would be sent as the
// type it holds, so 7 would arrive as an integer and the signature of the call would not match.
QVariant variant(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

// A path sent as a QString would have the D-Bus type of a string, which is another signature than
// that of an object path.
QVariant objectPath(const QString &path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

QVariant paths(const QStringList &list)
{
    QList<QDBusObjectPath> objects;
    for (const QString &path : list)
        objects.append(QDBusObjectPath(path));
    return QVariant::fromValue(objects);
}

// The session path is not checked here, so a test can name a session of another client. The
// parameters are empty by default because a plain session refuses any.
QVariant plainSecret(const QString &session, const std::string &value, const QByteArray &parameters = {})
{
    WireSecret secret;
    secret.session = QDBusObjectPath(session);
    secret.parameters = parameters;
    secret.value.assign(value.begin(), value.end());
    secret.contentType = QStringLiteral("text/plain");
    return QVariant::fromValue(secret);
}

QStringList pathsIn(const QVariant &value)
{
    QStringList list;
    // An array in a reply arrives as a QDBusArgument that is not yet read; qdbus_cast unpacks it
    // into the list.
    for (const auto &path : qdbus_cast<QList<QDBusObjectPath>>(value))
        list.append(path.path());
    return list;
}

// Every test gets its own bus with a running service and two clients. Each client is a separate
// connection, so the service sees two different callers although both live in this process.
class Protocol : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base connects the service to the bus, and start() needs that
        // connection. The clients come last and find the name already owned.
        ServiceFixture::SetUp();
        start();
        clientA = bus.connect(QStringLiteral("a"));
        clientB = bus.connect(QStringLiteral("b"));
    }

    // The raw reply is returned so that tests can also look at the error when a limit refuses the
    // session.
    [[nodiscard]] QDBusMessage openPlain(const QDBusConnection &client)
    {
        return call(client, Root, ServiceInterface, QStringLiteral("OpenSession"), {QStringLiteral("plain"), variant(QString())});
    }

    [[nodiscard]] QString sessionOf(const QDBusConnection &client)
    {
        // The reply holds the output of the negotiation and then the session's path. The checks
        // are EXPECT because gtest's ASSERT cannot be used in a function that returns a value; a
        // refusal gives an empty path.
        const QDBusMessage reply = openPlain(client);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.type() == QDBusMessage::ReplyMessage ? qdbus_cast<QDBusObjectPath>(reply.arguments().at(1)).path() : QString();
    }

    // Unlock of the collection (the file is locked), and Prompt() on the prompt it gives.
    [[nodiscard]] QString promptUnlock(const QDBusConnection &client)
    {
        // The reply has the paths that are unlocked already and the prompt for the rest. With the
        // file locked the first list must be empty.
        const QDBusMessage reply = call(client, Root, ServiceInterface, QStringLiteral("Unlock"), {paths({CollectionPath})});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        EXPECT_TRUE(pathsIn(reply.arguments().at(0)).isEmpty());
        const QString prompt = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
        EXPECT_TRUE(prompt.startsWith(Root + QStringLiteral("/prompt/")));
        // The argument is the id of a parent window, empty for none. This call returns before the
        // user has answered, so callers wait for the request to reach the backend.
        EXPECT_EQ(call(client, prompt, PromptInterface, QStringLiteral("Prompt"), {QString()}).type(), QDBusMessage::ReplyMessage);
        return prompt;
    }

    // Client A leaves the bus (its connection closes with its last reference).
    void leaveA()
    {
        // Two references keep the connection open, this member and the name registered with Qt,
        // and both have to go. Client A cannot make calls afterwards; what follows in a test must
        // go through client B.
        clientA = QDBusConnection(QString());
        bus.disconnect(QStringLiteral("a"));
    }

    // QDBusConnection has no default constructor, so an empty name stands for "not connected"
    // until SetUp() runs.
    QDBusConnection clientA{QString()};
    QDBusConnection clientB{QString()};
};

// All calls are made by client A, each with one thing wrong, and the first row is a good call for
// comparison. A refusal must give the exact error name.
TEST_F(Protocol, EachFaultHasItsError)
{
    const std::string id = backend.add("Item", {{"k", "v"}}, "value");
    // The id is appended as it is, which gives the right path only for ids that need no escaping.
    const QString item = CollectionPath + QLatin1Char('/') + QString::fromStdString(id);
    const QString sessionA = sessionOf(clientA);
    const QString sessionB = sessionOf(clientB);
    // The keys are full property names, with the interface in front, as CreateItem takes them.
    const QVariantMap itemProperties = {{ItemInterface + QStringLiteral(".Label"), QStringLiteral("New")}};

    struct Case {
        const char *name;
        QString path;
        QString interface;
        QString member;
        QVariantList arguments;
        const char *error;  // empty: the call succeeds
        // Only the last rows set this; the others run against an unlocked store.
        bool locked = false;
    };
    // A foreign session gives NoSession when it is an argument, but NoSuchObject when it is the
    // object called: to client A it does not exist. The secret of 1025 bytes is one over the limit
    // in testOptions(). The DH key of the single byte 1 is a number that the negotiation refuses,
    // while the string "x" already fails by its type.
    const std::vector<Case> cases = {
        {"a good call", item, ItemInterface, "GetSecret", {objectPath(sessionA)}, ""},
        {"unknown collection", Root + "/collection/other", Properties, "Get", {CollectionInterface, "Label"},
         "org.freedesktop.Secret.Error.NoSuchObject"},
        {"unknown item", CollectionPath + "/ffff", ItemInterface, "GetSecret", {objectPath(sessionA)},
         "org.freedesktop.Secret.Error.NoSuchObject"},
        {"unknown path", Root + "/secret", ServiceInterface, "ReadAlias", {"default"}, "org.freedesktop.Secret.Error.NoSuchObject"},
        {"another client's session", item, ItemInterface, "GetSecret", {objectPath(sessionB)},
         "org.freedesktop.Secret.Error.NoSession"},
        {"no such session", item, ItemInterface, "GetSecret", {objectPath(Root + "/session/999")},
         "org.freedesktop.Secret.Error.NoSession"},
        {"not a session", item, ItemInterface, "GetSecret", {objectPath(CollectionPath)}, "org.freedesktop.Secret.Error.NoSession"},
        {"GetSecrets in another client's session", Root, ServiceInterface, "GetSecrets", {paths({item}), objectPath(sessionB)},
         "org.freedesktop.Secret.Error.NoSession"},
        {"SetSecret in another client's session", item, ItemInterface, "SetSecret", {plainSecret(sessionB, "x")},
         "org.freedesktop.Secret.Error.NoSession"},
        {"closing another client's session", sessionB, SessionInterface, "Close", {}, "org.freedesktop.Secret.Error.NoSuchObject"},
        {"unknown algorithm", Root, ServiceInterface, "OpenSession",
         {"dh-ietf2048-sha256-aes256-cbc-pkcs7", variant(QByteArray("\x02"))}, "org.freedesktop.DBus.Error.NotSupported"},
        {"dh input not bytes", Root, ServiceInterface, "OpenSession", {QString::fromLatin1(DhAlgorithm.data()), variant("x")},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"dh key outside the group", Root, ServiceInterface, "OpenSession",
         {QString::fromLatin1(DhAlgorithm.data()), variant(QByteArray("\x01"))}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"wrong signature", Root, ServiceInterface, "OpenSession", {"plain"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"secret too large", item, ItemInterface, "SetSecret", {plainSecret(sessionA, std::string(1025, 'x'))},
         "org.freedesktop.DBus.Error.LimitsExceeded"},
        {"parameters in a plain session", item, ItemInterface, "SetSecret", {plainSecret(sessionA, "x", "iv")},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"attribute without a name", Root, ServiceInterface, "SearchItems", {QVariant::fromValue(StringMap{{"", "v"}})},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"label of the wrong type", item, Properties, "Set", {ItemInterface, "Label", variant(7)},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"another collection", Root, ServiceInterface, "CreateCollection", {QVariantMap(), "work"},
         "org.freedesktop.DBus.Error.NotSupported"},
        {"another alias", Root, ServiceInterface, "SetAlias", {"work", objectPath(CollectionPath)},
         "org.freedesktop.DBus.Error.NotSupported"},
        {"deleting the collection", CollectionPath, CollectionInterface, "Delete", {}, "org.freedesktop.DBus.Error.NotSupported"},
        {"the collection's label", CollectionPath, Properties, "Set", {CollectionInterface, "Label", variant("x")},
         "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {"unknown method", Root, ServiceInterface, "Explode", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"a locked item", item, ItemInterface, "GetSecret", {objectPath(sessionA)}, "org.freedesktop.Secret.Error.IsLocked", true},
        {"relabelling a locked item", item, Properties, "Set", {ItemInterface, "Label", variant("x")},
         "org.freedesktop.Secret.Error.IsLocked", true},
        {"creating in a locked file", DefaultAliasPath, CollectionInterface, "CreateItem",
         {itemProperties, plainSecret(sessionA, "x"), true}, "org.freedesktop.Secret.Error.IsLocked", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set anew for each case, so a row can be moved or added without regard to
        // the one before it.
        backend.setState(c.locked ? StoreState::Locked : StoreState::Unlocked);
        const QDBusMessage reply = call(clientA, c.path, c.interface, c.member, c.arguments);
        if (*c.error == '\0') {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        } else {
            EXPECT_EQ(reply.errorName().toStdString(), c.error) << reply.errorMessage().toStdString();
            // The error must also carry a text, not only its name.
            EXPECT_FALSE(reply.errorMessage().isEmpty());
        }
    }
    // None of the refused calls may have left a trace: the value is not overwritten by a
    // SetSecret, and no entry was added by the CreateItem on the locked file.
    backend.setState(StoreState::Unlocked);
    EXPECT_EQ(backend.secretOf(id), "value");
    EXPECT_EQ(backend.entries.size(), 1u);
}

TEST_F(Protocol, IntrospectionShowsTheInterfacesAndTheChildren)
{
    const std::string id = backend.add("Item", {}, "value");
    const auto xmlOf = [this](const QString &path) {
        // value(0) gives an empty QVariant when there are no arguments, so an unanswered call
        // shows up as a failed check below and not as a crash.
        return call(clientA, path, Introspectable, QStringLiteral("Introspect")).arguments().value(0).toString();
    };
    const QString root = xmlOf(Root);
    EXPECT_TRUE(root.contains(QStringLiteral("<interface name=\"org.freedesktop.Secret.Service\">")));
    EXPECT_TRUE(root.contains(QStringLiteral("<node name=\"collection\"/>")));
    // A node lists its children by their last path element only, so the item appears here by its
    // id and not by its full path.
    const QString collection = xmlOf(CollectionPath);
    EXPECT_TRUE(collection.contains(QStringLiteral("<interface name=\"org.freedesktop.Secret.Collection\">")));
    EXPECT_TRUE(collection.contains(QStringLiteral("<node name=\"%1\"/>").arg(QString::fromStdString(id))));
    EXPECT_TRUE(xmlOf(CollectionPath + QLatin1Char('/') + QString::fromStdString(id))
                    .contains(QStringLiteral("<property name=\"Attributes\" type=\"a{ss}\" access=\"readwrite\"/>")));
    EXPECT_TRUE(xmlOf(Root + QStringLiteral("/collection")).contains(QStringLiteral("<node name=\"keyhold\"/>")));
}

TEST_F(Protocol, DismissedPromptCompletesAsDismissedAndWithdrawsTheQuestion)
{
    backend.setState(StoreState::Locked);
    // The catcher has to listen before the prompt is started, or a Completed sent early would be
    // lost.
    SignalCatcher completed(clientA, PromptInterface, QStringLiteral("Completed"));
    const QString prompt = promptUnlock(clientA);
    // Prompt() may be answered before the backend is asked, so the test waits for the request; its
    // id is needed below.
    ASSERT_TRUE(waitFor([&] { return backend.unlockRequests.size() == 1; }));

    EXPECT_EQ(call(clientA, prompt, PromptInterface, QStringLiteral("Dismiss")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitFor([&] { return completed.caught.size() == 1; }));
    const QDBusMessage &signal = completed.caught[0];
    EXPECT_EQ(signal.path(), prompt);
    // The first argument says whether the prompt was dismissed, the second is the result in a
    // variant.
    EXPECT_TRUE(signal.arguments().at(0).toBool());
    // Even a dismissed unlock has a result of the type that an unlock promises, an array of object
    // paths. The value is still unread in the QDBusArgument, so its signature can be checked
    // directly.
    EXPECT_EQ(qvariant_cast<QDBusVariant>(signal.arguments().at(1)).variant().value<QDBusArgument>().currentSignature(),
              QStringLiteral("ao"));
    // Exactly one question is withdrawn, and it is the one the backend was asked.
    EXPECT_EQ(backend.withdrawn, std::vector<std::uint64_t>{backend.unlockRequests[0].id});

    // The user unlocks after all: the dismissed prompt stays dismissed and gone.
    backend.answerHeldUnlock(UnlockAnswer::Unlocked);
    // This wait is meant to run out: for 200 ms events are handled and no second signal may come.
    EXPECT_FALSE(waitFor([&] { return completed.caught.size() > 1; }, 200));
    EXPECT_EQ(call(clientA, prompt, PromptInterface, QStringLiteral("Prompt"), {QString()}).errorName(),
              QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"));
}

// With 3 sessions per client and 4 in all, client A fills its own share and fails at the fourth.
// Client B then takes the last place and fails at its second, well below its own share. When A
// leaves, 3 places are free again.
TEST_F(Protocol, ClientLeavingDropsItsSessionsAndPrompts)
{
    for (int i = 0; i < 3; ++i)
        (void)sessionOf(clientA);
    EXPECT_EQ(openPlain(clientA).errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded")) << "per client";
    (void)sessionOf(clientB);
    EXPECT_EQ(openPlain(clientB).errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded")) << "all clients";

    backend.setState(StoreState::Locked);
    const QString prompt = promptUnlock(clientA);
    ASSERT_TRUE(waitFor([&] { return backend.unlockRequests.size() == 1; }));
    // To client B the prompt of client A looks like one that does not exist. The call must not
    // start or disturb it.
    EXPECT_EQ(call(clientB, prompt, PromptInterface, QStringLiteral("Prompt"), {QString()}).errorName(),
              QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"))
        << "another client's prompt";

    leaveA();
    // The service hears of the departure through the bus, some time later. The withdrawn question
    // is the sign that it has, and only then is it fair to ask for a new session.
    ASSERT_TRUE(waitFor([&] { return backend.withdrawn.size() == 1; }));
    EXPECT_EQ(backend.withdrawn[0], backend.unlockRequests[0].id);
    EXPECT_FALSE(sessionOf(clientB).isEmpty()) << "the sessions of the client that left are closed";

    // The late answer still unlocks the store, though the prompt it belonged to is gone. The call
    // by client B shows that the service goes on answering after it.
    backend.answerHeldUnlock(UnlockAnswer::Unlocked);
    EXPECT_EQ(backend.state(), StoreState::Unlocked);
    EXPECT_EQ(call(clientB, Root, ServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")}).arguments().value(0)
                  .value<QDBusObjectPath>()
                  .path(),
              CollectionPath);
}

TEST_F(Protocol, ClientLeavingDuringAReplacementChangesNothing)
{
    // The backend now wants the user's consent; it notes the request and holds the callback until
    // the test answers.
    backend.asks = true;
    const std::string id = backend.add("Kept", {{"k", "v"}}, "old");
    const QString session = sessionOf(clientA);
    // The attributes equal those of the stored item and the last argument of CreateItem is true,
    // so the call would replace "Kept" instead of adding an item.
    const QVariantMap properties = {{ItemInterface + QStringLiteral(".Label"), QStringLiteral("Replaced")},
                                    {ItemInterface + QStringLiteral(".Attributes"), QVariant::fromValue(StringMap{{"k", "v"}})}};
    const QDBusMessage created =
        call(clientA, CollectionPath, CollectionInterface, QStringLiteral("CreateItem"), {properties, plainSecret(session, "new"), true});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    // The path "/" stands for "no item yet": nothing has been written, and the work waits for the
    // prompt in the second argument.
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(created.arguments().at(0)).path(), QStringLiteral("/"));
    const QString prompt = qdbus_cast<QDBusObjectPath>(created.arguments().at(1)).path();
    ASSERT_EQ(call(clientA, prompt, PromptInterface, QStringLiteral("Prompt"), {QString()}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitFor([&] { return backend.accessRequests.size() == 1; }));

    leaveA();
    ASSERT_TRUE(waitFor([&] { return backend.withdrawn.size() == 1; }));
    EXPECT_EQ(backend.withdrawn[0], backend.accessRequests[0].id);
    // The user allows it anyway, too late.
    ASSERT_TRUE(backend.heldAccess);
    backend.heldAccess(AccessAnswer::Allowed);
    // Consent that arrives after the client has left must not write. The old value has to last
    // through the whole wait, and the count and the label show that nothing was added or renamed
    // either.
    EXPECT_FALSE(waitFor([&] { return backend.secretOf(id) != "old"; }, 200));
    EXPECT_EQ(backend.entries.size(), 1u);
    EXPECT_EQ(backend.entries.at(id).info.label, "Kept");
}

// The service is not started here, unlike in Protocol, because the test needs the name to be taken
// first.
class Name : public ServiceFixture {};

TEST_F(Name, OwnedByAnotherProgramIsLeftToIt)
{
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    ASSERT_EQ(other.interface()->registerService(BusName).value(), QDBusConnectionInterface::ServiceRegistered);
    // This interface asks the bus daemon itself, so the owner is checked from outside the service.
    // It belongs to the connection and must not be deleted.
    QDBusConnectionInterface *daemon = serviceConnection.interface();

    // The service is called directly because start() of the fixture would fail the test on
    // anything but Started.
    const StartOutcome taken = service.start(serviceConnection);
    EXPECT_EQ(taken.status, StartStatus::NameTaken);
    // The owner is given as a program name, not as a bus name. It must equal the name of the test
    // executable, so renaming that breaks this line.
    EXPECT_EQ(taken.owner, "kh_secretservice_tests") << "the other owner is this test program";
    EXPECT_FALSE(service.running());
    EXPECT_EQ(daemon->serviceOwner(BusName).value(), other.baseService());

    // Not queued: when the other program lets go, the name stays free until asked for.
    (void)other.interface()->unregisterService(BusName);
    EXPECT_FALSE(daemon->isServiceRegistered(BusName).value());

    // A start that failed leaves the same object able to start once the name is free.
    start();
    EXPECT_EQ(daemon->serviceOwner(BusName).value(), serviceConnection.baseService());
    // A second start is reported as such and does not take the name away; stop() has given it up
    // by the time it returns.
    EXPECT_EQ(service.start(serviceConnection).status, StartStatus::AlreadyRunning);
    service.stop();
    EXPECT_FALSE(daemon->isServiceRegistered(BusName).value());
    EXPECT_EQ(service.start(serviceConnection).status, StartStatus::Started) << "and again after a stop";
}

}  // namespace
}  // namespace KhSecretServiceTest
