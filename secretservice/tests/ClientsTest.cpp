// The real clients against the service: secret-tool (libsecret), Python's secretstorage
// with the dh-ietf1024 session, and Python's keyring on its SecretService backend.
#include "ServiceFixture.h"

namespace KhSecretServiceTest {
namespace {

const QString SecretTool = QStringLiteral("secret-tool");

class Clients : public ServiceFixture {
protected:
    // The base fixture is set up first, then start is called, so a test body can run its clients
    // straight away.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        start();
    }

    // secret-tool reads the secret to store from standard input, not from its arguments, hence the
    // separate input.
    [[nodiscard]] ClientRun tool(const QStringList &arguments, const QByteArray &input = {})
    {
        return runClient(bus, SecretTool, arguments, input);
    }
};

// One item goes through its whole life here, and each step builds on the one before: the id found
// after the first store is used again after the second.
TEST_F(Clients, SecretToolStoresLooksUpSearchesAndClears)
{
    const ClientRun stored = tool({"store", "--label=Mail account", "service", "mail", "user", "anna"}, "s3cret");
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    const auto id = backend.findByLabel("Mail account");
    ASSERT_TRUE(id);
    EXPECT_EQ(backend.secretOf(*id), "s3cret");
    // The whole map is compared, so an attribute added or lost on the way fails the test.
    EXPECT_EQ(backend.entries.at(*id).info.attributes, (Attributes{{"service", "mail"}, {"user", "anna"}}));

    // One of the two stored attributes is enough to find the item.
    const ClientRun looked = tool({"lookup", "service", "mail"});
    ASSERT_EQ(looked.exitCode, 0) << looked.err.toStdString();
    // Trimmed, so that a line end after the secret makes no difference.
    EXPECT_EQ(looked.out.trimmed(), QStringLiteral("s3cret"));

    const ClientRun searched = tool({"search", "--all", "user", "anna"});
    ASSERT_EQ(searched.exitCode, 0) << searched.err.toStdString();
    EXPECT_TRUE(searched.out.contains(QStringLiteral("label = Mail account"))) << searched.out.toStdString();
    EXPECT_TRUE(searched.out.contains(QStringLiteral("secret = s3cret"))) << searched.out.toStdString();
    // The tool prints the attributes on standard error, but the label and the secret on standard
    // output.
    EXPECT_TRUE(searched.err.contains(QStringLiteral("attribute.service = mail"))) << searched.err.toStdString();

    // Stored again under the same attributes: replaced, not added.
    ASSERT_EQ(tool({"store", "--label=Mail account", "service", "mail", "user", "anna"}, "newer").exitCode, 0);
    ASSERT_EQ(backend.entries.size(), 1u);
    // The first id still leads to the secret, so the item was changed in place and not deleted and
    // created anew.
    EXPECT_EQ(backend.secretOf(*id), "newer");

    const ClientRun cleared = tool({"clear", "service", "mail"});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    EXPECT_TRUE(backend.entries.empty());
    // With nothing left to find, lookup has to report failure through its exit code.
    EXPECT_NE(tool({"lookup", "service", "mail"}).exitCode, 0);
}

TEST_F(Clients, SecretStorageWorksOverTheEncryptedSession)
{
    // The umlauts make the secret 10 bytes in UTF-8 for 8 characters, so counting characters
    // instead of bytes would show. Encrypted, those 10 bytes are padded with 6 more to one 16-byte
    // block.
    const ClientRun stored = runPython(bus, {"ss-store", "Forum", "pässwörd", "site=forum", "user=bob"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_EQ(stored.out, QStringLiteral("Forum\nencrypted\n"));
    const auto id = backend.findByLabel("Forum");
    ASSERT_TRUE(id);
    EXPECT_EQ(backend.secretOf(*id), "pässwörd");

    const ClientRun looked = runPython(bus, {"ss-lookup", "site=forum"});
    ASSERT_EQ(looked.exitCode, 0) << looked.err.toStdString();
    // Besides the secret, the content type has to come back, and the session must again be an
    // encrypted one.
    EXPECT_EQ(looked.out, QStringLiteral("pässwörd\ntext/plain\nencrypted\n"));

    // The pairs before the double dash find the item, those after it become its new attributes:
    // bob turns into carl.
    const ClientRun edited = runPython(bus, {"ss-edit", "Forum (new)", "other", "site=forum", "--", "site=forum", "user=carl"});
    ASSERT_EQ(edited.exitCode, 0) << edited.err.toStdString();
    EXPECT_EQ(edited.out, QStringLiteral("Forum (new)\nother\n[('site', 'forum'), ('user', 'carl')]\n"));
    // Looked up by the id from the first store: editing must not change it.
    EXPECT_EQ(backend.entries.at(*id).info.label, "Forum (new)");
    EXPECT_EQ(backend.secretOf(*id), "other");

    const ClientRun deleted = runPython(bus, {"ss-delete", "site=forum"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_EQ(deleted.out, QStringLiteral("0\n"));
    // The store is checked as well as the client's output, so a deletion that only the client
    // believes in fails.
    EXPECT_TRUE(backend.entries.empty());
}

TEST_F(Clients, KeyringSetsGetsReplacesAndDeletes)
{
    const ClientRun stored = runPython(bus, {"kr-set", "example.org", "dora", "first"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    ASSERT_EQ(backend.entries.size(), 1u);
    const auto &entry = backend.entries.begin()->second;
    // Only service, user and password were passed in; keyring adds the application attribute by
    // itself.
    EXPECT_EQ(entry.info.attributes,
              (Attributes{{"application", "Python keyring library"}, {"service", "example.org"}, {"username", "dora"}}));

    ASSERT_EQ(runPython(bus, {"kr-set", "example.org", "dora", "second"}).exitCode, 0);
    // The same service and user give the same attributes, so the second password replaces the
    // first instead of adding an item.
    ASSERT_EQ(backend.entries.size(), 1u);
    const ClientRun got = runPython(bus, {"kr-get", "example.org", "dora"});
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_EQ(got.out, QStringLiteral("second\n"));

    const ClientRun deleted = runPython(bus, {"kr-delete", "example.org", "dora"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_EQ(deleted.out, QStringLiteral("None\n"));
    EXPECT_TRUE(backend.entries.empty());
}

// A locked file: each client unlocks through a prompt, which the store answers.
TEST_F(Clients, LockedFileIsUnlockedThroughThePromptOrStaysLocked)
{
    // An empty out means that the output is not compared, not that it has to be empty.
    struct Case {
        const char *name;
        bool python;
        QStringList arguments;
        UnlockAnswer answer;
        int exitCode;
        QString out;
        const char *client;  // the program the unlock request names
    };
    // A dismissed prompt ends secret-tool with 1 and the Python script with 3, so the exit code
    // tells refusal from success in both.
    const std::vector<Case> cases = {
        {"secret-tool store, unlocked", false, {"store", "--label=New", "k", "new"}, UnlockAnswer::Unlocked, 0, "", "secret-tool"},
        {"secret-tool store, dismissed", false, {"store", "--label=New", "k", "new"}, UnlockAnswer::Dismissed, 1, "", "secret-tool"},
        {"secret-tool lookup, unlocked", false, {"lookup", "k", "old"}, UnlockAnswer::Unlocked, 0, "old secret", "secret-tool"},
        {"keyring get, unlocked", true, {"kr-get", "site", "eve"}, UnlockAnswer::Unlocked, 0, "eve's\n", "python3"},
        {"keyring get, dismissed", true, {"kr-get", "site", "eve"}, UnlockAnswer::Dismissed, 3, "locked\n", "python3"},
        {"secretstorage lookup, dismissed", true, {"ss-lookup", "k=old"}, UnlockAnswer::Dismissed, 3, "dismissed\n", "python3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.entries.clear();
        backend.unlockRequests.clear();
        // The case before may have left the store locked or unlocked; each one starts over from
        // the same two items and ends its preparation locked.
        backend.setState(StoreState::Unlocked);
        (void)backend.add("Old", {{"k", "old"}}, "old secret");
        (void)backend.add("Eve", {{"service", "site"}, {"username", "eve"}}, "eve's");
        backend.setState(StoreState::Locked);
        // Exactly one answer is scripted. A second unlock request would find the queue empty and
        // stay unanswered.
        backend.unlockAnswers = {c.answer};

        const ClientRun run = c.python ? runPython(bus, c.arguments) : tool(c.arguments, "new secret");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (!c.out.isEmpty()) {
            // The script's output is compared to the last line end, secret-tool's only after
            // trimming.
            EXPECT_EQ(c.python ? run.out : run.out.trimmed(), c.out);
        }
        // Asserted rather than expected, because the next check reads element 0.
        ASSERT_EQ(backend.unlockRequests.size(), 1u);
        // Only the beginning is compared, so an interpreter whose name goes on after python3
        // passes too.
        EXPECT_TRUE(QString::fromStdString(backend.unlockRequests[0].clientName).startsWith(QLatin1String(c.client)))
            << backend.unlockRequests[0].clientName;
        EXPECT_EQ(backend.state(), c.answer == UnlockAnswer::Unlocked ? StoreState::Unlocked : StoreState::Locked);
        // Of the six cases only the first may create the item: the second is dismissed, and the
        // others do not store.
        EXPECT_EQ(backend.findByLabel("New").has_value(), c.arguments[0] == "store" && c.answer == UnlockAnswer::Unlocked);
    }
}

// A store that asks before a client's first access to a secret: reading and replacing
// wait for the user's answer.
TEST_F(Clients, AccessIsAskedForOncePerClient)
{
    // secretAfter is what the store must hold at the end, whatever the client printed.
    struct Case {
        const char *name;
        QStringList arguments;
        AccessAnswer answer;
        int exitCode;
        QString out;
        const char *secretAfter;
    };
    const std::vector<Case> cases = {
        {"read, allowed", {"kr-get", "site", "fay"}, AccessAnswer::Allowed, 0, "fay's\n", "fay's"},
        {"read, denied", {"kr-get", "site", "fay"}, AccessAnswer::Denied, 3, "locked\n", "fay's"},
        {"replace, allowed", {"kr-set", "site", "fay", "changed"}, AccessAnswer::Allowed, 0, "stored\n", "changed"},
        {"replace, denied", {"kr-set", "site", "fay", "changed"}, AccessAnswer::Denied, 3, "", "fay's"},
    };
    // Set once for all cases. Every run is a new client process, so an answer given to one case
    // does not carry over to the next.
    backend.asks = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.entries.clear();
        backend.accessRequests.clear();
        // These are the attributes keyring itself would store. The backend replaces only on an
        // equal set, so without the application entry kr-set would add a second item.
        const std::string id =
            backend.add("Fay", {{"application", "Python keyring library"}, {"service", "site"}, {"username", "fay"}}, "fay's");
        backend.accessAnswers = {c.answer};

        const ClientRun run = runPython(bus, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (!c.out.isEmpty()) {
            EXPECT_EQ(run.out, c.out);
        }
        // A single question has to cover the whole run, for reading as for replacing.
        ASSERT_EQ(backend.accessRequests.size(), 1u);
        EXPECT_EQ(backend.accessRequests[0].itemIds, std::vector<std::string>{id});
        EXPECT_TRUE(QString::fromStdString(backend.accessRequests[0].clientName).startsWith(QLatin1String("python3")))
            << backend.accessRequests[0].clientName;
        // A replacement must not add an item, and a denied one must leave the old item with its
        // old secret.
        ASSERT_EQ(backend.entries.size(), 1u);
        EXPECT_EQ(backend.secretOf(id), c.secretAfter);
    }
}

}  // namespace
}  // namespace KhSecretServiceTest
