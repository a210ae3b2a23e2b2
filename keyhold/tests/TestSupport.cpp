/*
 * Builds what the window tests share: an empty configuration, password files written by the real
 * store, and a main window over a scripted platform. The fixture's constructor only creates the
 * objects; start() shows the window and runs the start-up steps. A test usually writes a file with
 * makePasswordFile(), starts, asks for the master password and answers with typePassword().
 */
#include "TestSupport.h"

#include "app/Funzioni.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace Keyhold::Testing {

void clearSettings()
{
    QFile::remove(Funzioni::get_IniPath());
    QFile::remove(IniAccess::defaultFile());
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    settings.clear();
    // Writes the cleared settings out at once, so that another QSettings object does not read the
    // old values.
    settings.sync();
}

QStringList popUpTexts(const SharedForm &popups)
{
    QStringList texts;
    for (const PopUpNotice *notice : popups.notices())
        texts.append(notice->text());
    return texts;
}

QString makePasswordFile(const QString &folder, const QString &name, const std::string &password,
                         std::initializer_list<AccountSpec> accounts)
{
    const QString path = folder + u'/' + name;
    QX_KH::KH store;
    EXPECT_TRUE(store.create_KHFile(path.toStdString(), password));
    for (const AccountSpec &wanted : accounts) {
        QX_KH::Account account;
        account.Type = static_cast<QX_KH::Accounts>(wanted.kind);
        account.Common.Description = wanted.description;
        account.Common.Credentials.AccountName = wanted.name;
        account.Common.Credentials.SecretCode = wanted.secret;
        // Only kind 0 takes the address; for other kinds wanted.url is ignored.
        if (wanted.kind == 0)
            account.WebSite.WebSiteUrl = wanted.url;
        EXPECT_TRUE(store.set_Account(account));
    }
    EXPECT_TRUE(store.save_KHFile());
    store.close_KHFile();
    return path;
}

MainFixture::MainFixture()
{
    clearSettings();
    // A fixed clock keeps times the same from run to run.
    platform.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    main = std::make_unique<Main>(store, translator, ini, popups, platform);
    main->setLanguageFile(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    main->setEndProgram([this] { ended = true; });
    // Never the session bus of whoever runs the tests: none unless a test gives its own.
    secrets = std::make_unique<SecretServiceHost>(*main, [this] {
        // secretsBus is read when the host asks for its bus, so a test can set it after
        // construction.
        return secretsBus ? secretsBus() : QDBusConnection(QStringLiteral("no bus"));
    });
}

MainFixture::~MainFixture()
{
    // The host refers to the window and has to go first; the window in turn goes before the
    // members it was given.
    secrets.reset();
    main.reset();
    for (PopUpNotice *notice : popups.notices())
        delete notice;
}

void MainFixture::start()
{
    main->show();
    main->Form_Load();
    secrets->Form_Load();
}

int32_t MainFixture::idOf(const std::string &name)
{
    std::vector<QX_KH::AccountSummary> accounts;
    store.get_AccountSummaries(accounts);
    for (const QX_KH::AccountSummary &account : accounts) {
        if (account.AccountName == name)
            return account.ID;
    }
    return 0;
}

void MainFixture::typePassword(const QString &password)
{
    InputPassword *dialog = main->session().inputPassword();
    // A failed ASSERT leaves only this helper, so callers check the outcome themselves, as with
    // isLoaded().
    ASSERT_NE(dialog, nullptr);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"));
    ASSERT_NE(box, nullptr);
    box->setText(password);
    QTest::keyClick(box, Qt::Key_Return);
}

QAction *MainFixture::action(const char *name) const
{
    return main->findChild<QAction *>(QString::fromLatin1(name));
}

QString MainFixture::T(int index) const
{
    return main->translate(index);
}

} // namespace Keyhold::Testing
