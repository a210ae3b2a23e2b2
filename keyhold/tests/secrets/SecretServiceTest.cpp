// Keyhold as the desktop's Secret Service, with the real main window on a private bus of
// the test's own: real clients (secret-tool, secretstorage over the encrypted session,
// keyring) store, find, change and delete accounts of the open file, which is saved at
// once and read back by a second store; the locked file opens through the master password
// dialog; the name owned by another program is told and left to it.
#include "TestBus.h"
#include "TestSupport.h"

#include "app/Funzioni.h"
#include "app/Texts.h"
#include "secrets/AccessQuestions.h"
#include "secrets/StoreBackend.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <QAction>
#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QPushButton>
#include <QTimer>

namespace Keyhold::Testing {
namespace {

using namespace Texts;
using KhSecretServiceTest::call;
using KhSecretServiceTest::ClientRun;
using KhSecretServiceTest::PrivateBus;
using KhSecretServiceTest::runClient;
using KhSecretServiceTest::runPython;
using KhSecretServiceTest::waitFor;
using QX_KH::Account;

const QString BusName = QStringLiteral("org.freedesktop.secrets");
const QString Root = QStringLiteral("/org/freedesktop/secrets");
const QString CollectionPath = QStringLiteral("/org/freedesktop/secrets/collection/keyhold");
const std::string Master = "master secret";

// An account of the test's password file; fields are custom fields.
struct Stored {
    const char *description;
    const char *name;
    const char *secret;
    std::vector<QX_KH::CustomField> fields;
    bool shown;
};

class SecretServiceApp : public MainFixture {
public:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        connection = bus.connect(QStringLiteral("keyhold"));
        secretsBus = [this] { return connection; };
    }

    void TearDown() override
    {
        main->commands().editors().closeAllUnattended();
        // The service lets its name go before the bus goes.
        secrets.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void makeFile(std::initializer_list<Stored> accounts)
    {
        path = folder.path() + QStringLiteral("/vault.kh");
        QX_KH::KH writer;
        ASSERT_TRUE(writer.create_KHFile(path.toStdString(), Master));
        for (const Stored &wanted : accounts) {
            Account account;
            account.Type = QX_KH::Accounts::WebSite;
            account.Common.Description = wanted.description;
            account.Common.Credentials.AccountName = wanted.name;
            account.Common.Credentials.SecretCode = wanted.secret;
            account.Extras.Fields = wanted.fields;
            account.Extras.SecretService = wanted.shown;
            ASSERT_TRUE(writer.set_Account(account));
        }
        ASSERT_TRUE(writer.save_KHFile());
    }

    // The file open through the master password dialog, the service on.
    void openAndServe(std::initializer_list<Stored> accounts)
    {
        makeFile(accounts);
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QString::fromStdString(Master));
        ASSERT_TRUE(store.isLoaded());
        secrets->set_Serving(true);
        ASSERT_TRUE(secrets->serving());
    }

    [[nodiscard]] ClientRun tool(const QStringList &arguments, const QByteArray &input = {})
    {
        return runClient(bus, QStringLiteral("secret-tool"), arguments, input);
    }

    // The file as it is on disk, read by a store of its own.
    [[nodiscard]] std::vector<Account> saved()
    {
        QX_KH::KH reader;
        std::vector<Account> accounts;
        EXPECT_TRUE(reader.load_KHFile(path.toStdString(), Master));
        reader.get_AccountsAsStored(accounts);
        return accounts;
    }
    [[nodiscard]] std::optional<Account> savedNamed(const std::string &name)
    {
        for (Account &account : saved()) {
            if (account.Common.Credentials.AccountName == name)
                return std::move(account);
        }
        return std::nullopt;
    }
    // Its secret code, none when the account is not in the file.
    [[nodiscard]] std::optional<std::string> savedSecret(const std::string &name)
    {
        const std::optional<Account> account = savedNamed(name);
        return account ? std::optional(account->Common.Credentials.SecretCode) : std::nullopt;
    }
    [[nodiscard]] std::vector<std::string> deletedNames()
    {
        QX_KH::KH reader;
        EXPECT_TRUE(reader.load_KHFile(path.toStdString(), Master));
        std::vector<QX_KH::DeletedAccount> deleted;
        reader.get_DeletedAccounts(deleted);
        std::vector<std::string> names;
        for (const auto &entry : deleted)
            names.push_back(entry.Account.Common.Credentials.AccountName);
        return names;
    }
    void waitSaved()
    {
        EXPECT_TRUE(waitFor([this] { return !main->session().IsModified(); })) << "the file was not saved";
    }

    // Acts on the first window that find gives shown, on a turn of the event loop (while
    // a client runs).
    void onceShown(std::function<QWidget *()> find, std::function<void(QWidget &)> act)
    {
        QObject::disconnect(&poll, nullptr, nullptr, nullptr);
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, find, act] {
            QWidget *window = find();
            if (window && window->isVisible()) {
                poll.stop();
                act(*window);
            }
        });
        poll.start();
    }
    // The master password dialog answered with the password, or closed without one.
    void answerPassword(std::optional<QString> password)
    {
        onceShown([this] { return main->session().inputPassword(); },
                  [this, password](QWidget &dialog) {
                      if (password)
                          typePassword(*password);
                      else
                          dialog.close();
                  });
    }

    [[nodiscard]] bool popUpSays(const QString &part) const
    {
        return popUpTexts(popups).join(u'\n').contains(part);
    }

    PrivateBus bus;
    QDBusConnection connection{QString()};
    QString path;
    QTimer poll;
};

const Stored Mail = {"Mail", "anna", "mail pw", {{"secret-service:service", "mail"}, {"secret-service:user", "anna"}}, true};
// Fields named as attributes, but the account is not shown to other programs.
const Stored Hidden = {"Bank", "bob", "bank pw", {{"secret-service:service", "bank"}}, false};

TEST_F(SecretServiceApp, SecretToolStoresAServicesAccountThatTheFileKeepsAndFindsOnlyShownAccounts)
{
    openAndServe({Mail, Hidden});
    const ClientRun stored = tool({"store", "--label=Git", "service", "git", "username", "alice"}, "hunter2");
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    waitSaved();
    const std::optional<Account> git = savedNamed("alice");
    ASSERT_TRUE(git);
    EXPECT_EQ(git->Type, QX_KH::Accounts::Service);
    EXPECT_EQ(git->Common.Description, "Git");
    EXPECT_EQ(git->Service.What, "git");
    EXPECT_EQ(git->Common.Credentials.SecretCode, "hunter2");
    EXPECT_TRUE(git->Extras.SecretService);
    ASSERT_EQ(git->Extras.Fields.size(), 2u);
    EXPECT_EQ(git->Extras.Fields[0].Name, "secret-service:service");
    EXPECT_EQ(git->Extras.Fields[1].Value, "alice");
    // The window's list shows it among the Services.
    main->ListAccounts(static_cast<int>(QX_KH::Accounts::Service));
    ASSERT_EQ(main->list().model().rowCount(), 1);
    EXPECT_EQ(main->list().model().row(0).accountName, QStringLiteral("alice"));

    struct Lookup {
        QStringList attributes;
        int exitCode;
        const char *out;
    };
    const Lookup lookups[] = {
        {{"service", "git", "username", "alice"}, 0, "hunter2"},
        {{"service", "mail"}, 0, "mail pw"},
        {{"service", "bank"}, 1, ""},
        {{"service", "git", "username", "bob"}, 1, ""},
    };
    for (const Lookup &lookup : lookups) {
        SCOPED_TRACE(lookup.attributes.join(u' ').toStdString());
        const ClientRun found = tool(QStringList{"lookup"} + lookup.attributes);
        EXPECT_EQ(found.exitCode, lookup.exitCode) << found.err.toStdString();
        EXPECT_EQ(found.out.trimmed(), QString::fromLatin1(lookup.out));
    }
    // Not even the label of an account kept from other programs.
    const ClientRun hidden = tool({"search", "--all", "service", "bank"});
    EXPECT_FALSE(hidden.out.contains(QStringLiteral("Bank"))) << hidden.out.toStdString();
    const ClientRun searched = tool({"search", "--all", "service", "mail"});
    ASSERT_EQ(searched.exitCode, 0) << searched.err.toStdString();
    EXPECT_TRUE(searched.out.contains(QStringLiteral("label = Mail"))) << searched.out.toStdString();
    EXPECT_TRUE(searched.err.contains(QStringLiteral("attribute.user = anna"))) << searched.err.toStdString();

    // Stored again under the same attributes: the same account, a new secret.
    ASSERT_EQ(tool({"store", "--label=Git", "service", "git", "username", "alice"}, "newer").exitCode, 0);
    waitSaved();
    EXPECT_EQ(savedSecret("alice"), "newer");
    EXPECT_EQ(saved().size(), 3u);

    const ClientRun cleared = tool({"clear", "service", "git"});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    waitSaved();
    EXPECT_FALSE(savedNamed("alice"));
    EXPECT_EQ(deletedNames(), std::vector<std::string>{"alice"});
    EXPECT_TRUE(savedNamed("anna") && savedNamed("bob"));
}

// Each row runs against the file as the rows before left it.
TEST_F(SecretServiceApp, PythonClientsChangeTheFileOverTheEncryptedSession)
{
    openAndServe({Mail});
    struct Case {
        QStringList arguments;
        QString out;
        std::function<void(SecretServiceApp &)> check;
    };
    const std::vector<Case> cases = {
        {{"ss-store", "Forum", "pässwörd", "site=forum", "user=bob"}, "Forum\nencrypted\n",
         [](SecretServiceApp &t) {
             const auto forum = t.savedNamed("bob");
             ASSERT_TRUE(forum);
             EXPECT_EQ(forum->Common.Credentials.SecretCode, "pässwörd");
             EXPECT_EQ(forum->Service.What, "Forum");
         }},
        {{"ss-lookup", "site=forum"}, "pässwörd\ntext/plain\nencrypted\n", {}},
        {{"ss-edit", "Forum (new)", "other", "site=forum", "--", "site=forum", "user=carl"},
         "Forum (new)\nother\n[('site', 'forum'), ('user', 'carl')]\n",
         [](SecretServiceApp &t) {
             // The account keeps its name; the label is its description.
             const auto forum = t.savedNamed("bob");
             ASSERT_TRUE(forum);
             EXPECT_EQ(forum->Common.Description, "Forum (new)");
             EXPECT_EQ(forum->Common.Credentials.SecretCode, "other");
             ASSERT_EQ(forum->Extras.Fields.size(), 2u);
             EXPECT_EQ(forum->Extras.Fields[1].Name, "secret-service:user");
             EXPECT_EQ(forum->Extras.Fields[1].Value, "carl");
         }},
        {{"ss-delete", "site=forum"}, "0\n",
         [](SecretServiceApp &t) {
             EXPECT_FALSE(t.savedNamed("bob"));
             EXPECT_EQ(t.deletedNames(), std::vector<std::string>{"bob"});
         }},
        {{"kr-set", "example.org", "dora", "first"}, "stored\n",
         [](SecretServiceApp &t) {
             const auto dora = t.savedNamed("dora");
             ASSERT_TRUE(dora);
             EXPECT_EQ(dora->Service.What, "example.org");
             EXPECT_EQ(dora->Common.Credentials.SecretCode, "first");
         }},
        {{"kr-set", "example.org", "dora", "second"}, "stored\n",
         [](SecretServiceApp &t) { EXPECT_EQ(t.savedSecret("dora"), "second"); }},
        {{"kr-get", "example.org", "dora"}, "second\n", {}},
        {{"kr-delete", "example.org", "dora"}, "None\n", [](SecretServiceApp &t) { EXPECT_FALSE(t.savedNamed("dora")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ClientRun run = runPython(bus, c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        waitSaved();
        if (c.check)
            c.check(*this);
    }
    EXPECT_TRUE(savedNamed("anna"));
}

// The file locked (the automatic lock's way): a client's unlock brings up the master
// password dialog, which the user answers or closes.
TEST_F(SecretServiceApp, ALockedFileOpensThroughTheMasterPasswordDialog)
{
    openAndServe({Mail});
    struct Case {
        const char *name;
        bool python;
        QStringList arguments;
        std::optional<QString> password;
        int exitCode;
        QString out;
        const char *client;
    };
    const QString master = QString::fromStdString(Master);
    const std::vector<Case> cases = {
        {"lookup, opened", false, {"lookup", "service", "mail"}, master, 0, "mail pw", "secret-tool"},
        {"lookup, dialog closed", false, {"lookup", "service", "mail"}, std::nullopt, 1, "", "secret-tool"},
        {"store, opened", false, {"store", "--label=New", "service", "new"}, master, 0, "", "secret-tool"},
        {"store, dialog closed", false, {"store", "--label=Newer", "service", "newer"}, std::nullopt, 1, "", "secret-tool"},
        {"secretstorage, opened", true, {"ss-lookup", "service=mail"}, master, 0, "mail pw\ntext/plain\nencrypted\n",
         "python3"},
        {"keyring, dialog closed", true, {"kr-get", "mail", "anna"}, std::nullopt, 3, "locked\n", "python3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (store.isLoaded()) {
            ASSERT_EQ(main->session().lock_File(), LockOutcome::Closed);
        }
        ASSERT_FALSE(store.isLoaded());
        answerPassword(c.password);
        const ClientRun run = c.python ? runPython(bus, c.arguments) : tool(c.arguments, "new secret");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(c.python ? run.out : run.out.trimmed(), c.out);
        EXPECT_FALSE(poll.isActive()) << "no master password dialog came";
        EXPECT_EQ(store.isLoaded(), c.password.has_value());
        // Named as its process names itself (python3.11, say).
        const QStringList asked = T(TextUnlockAsked).split(QStringLiteral("%1"));
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(popUpSays(asked[0] + QString::fromLatin1(c.client)));
        EXPECT_TRUE(popUpSays(asked[1].section(QStringLiteral("%2"), 0, 0) + QStringLiteral("vault.kh")));
    }
    waitSaved();
    EXPECT_TRUE(savedNamed("New"));
    EXPECT_FALSE(savedNamed("Newer"));
}

// Keyhold just started: its master password dialog for the file opened last is up, and
// nothing of the file is known yet.
TEST_F(SecretServiceApp, BeforeTheFirstOpenNothingIsListedAndTheUsersDialogIsTheOneThatOpens)
{
    makeFile({Mail});
    Funzioni::set_LastOpen(path);
    Funzioni::set_SecretService(true);
    start();
    ASSERT_TRUE(secrets->serving());
    ASSERT_TRUE(main->session().inputPassword());
    const QPointer<InputPassword> usersDialog = main->session().inputPassword();

    const ClientRun lookup = tool({"lookup", "service", "mail"});
    EXPECT_EQ(lookup.exitCode, 1);
    EXPECT_TRUE(lookup.out.isEmpty());
    EXPECT_EQ(main->session().inputPassword(), usersDialog.data()) << "still the user's dialog";

    answerPassword(QString::fromStdString(Master));
    const ClientRun stored = tool({"store", "--label=Early", "service", "early"}, "early secret");
    EXPECT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_TRUE(usersDialog.isNull());
    waitSaved();
    EXPECT_TRUE(savedNamed("Early"));
    EXPECT_EQ(tool({"lookup", "service", "mail"}).out.trimmed(), QStringLiteral("mail pw"));
}

// A client that leaves the bus while its unlock waits: the dialog it brought up goes, the
// one the user had up stays, and the file stays closed.
TEST_F(SecretServiceApp, AClientLeavingDuringItsPromptClosesOnlyTheDialogItBroughtUp)
{
    openAndServe({Mail});
    for (const bool usersOwn : {false, true}) {
        SCOPED_TRACE(usersOwn ? "the user's dialog" : "the client's dialog");
        if (store.isLoaded()) {
            ASSERT_EQ(main->session().lock_File(), LockOutcome::Closed);
        }
        if (usersOwn)
            main->session().ask_MasterPassword(path);
        QDBusConnection client = bus.connect(QStringLiteral("leaving"));
        const QDBusMessage unlocked = call(client, Root, QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("Unlock"),
                                           {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(CollectionPath)})});
        ASSERT_EQ(unlocked.type(), QDBusMessage::ReplyMessage) << unlocked.errorMessage().toStdString();
        const QString prompt = qdbus_cast<QDBusObjectPath>(unlocked.arguments().at(1)).path();
        ASSERT_EQ(call(client, prompt, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Prompt"), {QString()})
                      .type(),
                  QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitFor([this] { return main->session().inputPassword() != nullptr; }));
        const QPointer<InputPassword> dialog = main->session().inputPassword();

        client = QDBusConnection(QString());
        bus.disconnect(QStringLiteral("leaving"));
        if (usersOwn) {
            EXPECT_FALSE(waitFor([&] { return dialog.isNull(); }, 300));
            if (dialog)
                dialog->close();
        } else {
            EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(store.isLoaded());
    }
}

// With the question on (from an earlier session), a program reads a password only once
// the user allowed it; turned off in the menu, nobody is asked.
TEST_F(SecretServiceApp, AProgramsFirstReadIsAskedForNamingIt)
{
    Funzioni::set_SecretServiceAsks(true);
    openAndServe({Mail});
    QAction *entry = action("menu_secret_service_ask");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isChecked());
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "allowed" : "denied");
        QString asked;
        onceShown([this] { return secrets->backend().accessQuestions().shown(); },
                  [&asked, allow](QWidget &box) {
                      asked = static_cast<QMessageBox &>(box).text();
                      box.findChild<QPushButton *>(allow ? QStringLiteral("Command_Allow") : QStringLiteral("Command_Deny"))
                          ->click();
                  });
        const ClientRun run = tool({"lookup", "service", "mail"});
        EXPECT_EQ(run.exitCode, allow ? 0 : 1) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), allow ? QStringLiteral("mail pw") : QString());
        EXPECT_EQ(asked, T(TextAccessQuestion).arg(QStringLiteral("secret-tool"), QStringLiteral("Mail")));
    }

    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(Funzioni::get_SecretServiceAsks());
    bool askedAgain = false;
    onceShown([this] { return secrets->backend().accessQuestions().shown(); },
              [&askedAgain](QWidget &box) {
                  askedAgain = true;
                  box.findChild<QPushButton *>(QStringLiteral("Command_Deny"))->click();
              });
    const ClientRun unasked = tool({"lookup", "service", "mail"});
    EXPECT_EQ(unasked.out.trimmed(), QStringLiteral("mail pw")) << unasked.err.toStdString();
    EXPECT_FALSE(askedAgain);
    poll.stop();
}

// What the user does in Keyhold reaches the clients: the editor's check box shows an
// account, a change of its label is told, the file read again after another computer
// changed it brings its new items.
TEST_F(SecretServiceApp, ChangesMadeInKeyholdReachTheClients)
{
    openAndServe({Mail, Hidden});
    KhSecretServiceTest::SignalCatcher created(bus.connect(QStringLiteral("watcher")),
                                               QStringLiteral("org.freedesktop.Secret.Collection"),
                                               QStringLiteral("ItemCreated"));
    EXPECT_EQ(tool({"lookup", "service", "bank"}).exitCode, 1);

    std::vector<QX_KH::AccountSummary> summaries;
    store.get_AccountSummaries(summaries);
    const auto bob = std::find_if(summaries.begin(), summaries.end(), [](const auto &s) { return s.AccountName == "bob"; });
    ASSERT_NE(bob, summaries.end());
    AccountEditor *editor = main->commands().editors().showAccount(0, bob->ID, false);
    ASSERT_TRUE(editor);
    auto *mark = editor->findChild<QCheckBox *>(QStringLiteral("Check_SecretService"));
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(mark->text(), T(1514));
    mark->click();
    EXPECT_TRUE(editor->IsChanged());
    editor->setBoxText(99, QStringLiteral("Savings bank"));
    ASSERT_TRUE(editor->save());
    EXPECT_TRUE(waitFor([&] { return created.caught.size() == 1; }));
    EXPECT_EQ(tool({"lookup", "service", "bank"}).out.trimmed(), QStringLiteral("bank pw"));
    EXPECT_TRUE(tool({"search", "service", "bank"}).out.contains(QStringLiteral("label = Savings bank")));
    main->session().save_File();

    // Another computer adds a shown account to the file; Keyhold reads it again.
    {
        QX_KH::KH other;
        ASSERT_TRUE(other.load_KHFile(path.toStdString(), Master));
        Account added;
        added.Type = QX_KH::Accounts::Misc;
        added.Common.Credentials.AccountName = "carol";
        added.Common.Credentials.SecretCode = "from afar";
        added.Extras.Fields = {{"secret-service:service", "afar"}};
        added.Extras.SecretService = true;
        ASSERT_TRUE(other.set_Account(added));
        ASSERT_TRUE(other.save_KHFile());
    }
    EXPECT_TRUE(waitFor([&] { return created.caught.size() == 2; })) << "the reload was not told";
    EXPECT_EQ(tool({"lookup", "service", "afar"}).out.trimmed(), QStringLiteral("from afar"));
}

// A save that fails after a client's change says so; the account stays in the window,
// the file marked modified.
TEST_F(SecretServiceApp, AFailedSaveIsToldAndTheChangeStaysUnsaved)
{
    openAndServe({Mail});
    ASSERT_TRUE(QFile::remove(path));
    platform.expectError(T(TextGoneSaveAs).arg(QStringLiteral("vault.kh")));
    platform.expectSaveFile(std::nullopt);
    const ClientRun stored = tool({"store", "--label=Lost", "service", "lost"}, "kept");
    EXPECT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_TRUE(waitFor([this] { return popUpSays(T(TextClientChangeUnsaved)); }));
    EXPECT_EQ(platform.pendingExpectations(), 0);
    EXPECT_TRUE(main->session().IsModified());
    EXPECT_EQ(tool({"lookup", "service", "lost"}).out.trimmed(), QStringLiteral("kept"));
}

// Another program owns the name: Keyhold says which and leaves it; it serves once the
// name is free, and lets it go when turned off and when it ends.
TEST_F(SecretServiceApp, TheNameOwnedByAnotherProgramIsToldAndLeftToIt)
{
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    ASSERT_EQ(other.interface()->registerService(BusName).value(), QDBusConnectionInterface::ServiceRegistered);
    QDBusConnectionInterface *daemon = connection.interface();

    // At start-up, with the setting on from an earlier session: said, and the setting kept.
    Funzioni::set_SecretService(true);
    start();
    const QString told = T(TextServiceNameTaken).arg(QStringLiteral("keyhold_tests"));
    EXPECT_FALSE(secrets->serving());
    EXPECT_TRUE(popUpSays(told));
    EXPECT_TRUE(Funzioni::get_SecretService());

    // From the menu: said again, and the entry goes off.
    QAction *entry = action("menu_secret_service");
    ASSERT_TRUE(entry);
    entry->setChecked(false);
    entry->trigger();
    EXPECT_FALSE(secrets->serving());
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(Funzioni::get_SecretService());
    EXPECT_EQ(daemon->serviceOwner(BusName).value(), other.baseService());

    (void)other.interface()->unregisterService(BusName);
    entry->trigger();
    EXPECT_TRUE(secrets->serving());
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(daemon->serviceOwner(BusName).value(), connection.baseService());

    entry->trigger();
    EXPECT_FALSE(secrets->serving());
    EXPECT_FALSE(daemon->isServiceRegistered(BusName).value());
    EXPECT_TRUE(popUpSays(T(TextServiceStopped)));

    entry->trigger();
    ASSERT_TRUE(daemon->isServiceRegistered(BusName).value());
    secrets.reset();
    EXPECT_FALSE(daemon->isServiceRegistered(BusName).value()) << "given up at the end";
}

} // namespace
} // namespace Keyhold::Testing
