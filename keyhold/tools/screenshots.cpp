// Takes the pictures of the main window and the master password dialog shown in the
// README, drawn offscreen from a sample password file: keyhold_screenshots <folder>.
#include "Funzioni.h"
#include "IniAccess.h"
#include "InputPassword.h"
#include "Main.h"

#include <kh_common/QtPlatform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyhold_screenshots <folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // A sample file with a few made-up accounts.
    const QString sample = config.path() + QStringLiteral("/Personal.kh");
    {
        QX_KH::KH maker;
        maker.create_KHFile(sample.toStdString(), "sample master password");
        const struct {
            QX_KH::Accounts kind;
            const char *description;
            const char *name;
        } accounts[] = {
            {QX_KH::Accounts::Bank, "Savings account", "j.doe"},
            {QX_KH::Accounts::CreditCard, "Travel card", "John Doe"},
            {QX_KH::Accounts::WebSite, "Photo album", "jdoe"},
            {QX_KH::Accounts::MailBox, "Home mail", "john@example.org"},
            {QX_KH::Accounts::Forum, "Cycling forum", "rider42"},
            {QX_KH::Accounts::ComputerLogOn, "Office desktop", "jdoe"},
            {QX_KH::Accounts::Pin, "Phone", "SIM card"},
        };
        for (const auto &a : accounts) {
            QX_KH::Account account;
            account.Type = a.kind;
            account.Common.Description = a.description;
            account.Common.Credentials.AccountName = a.name;
            account.Common.Credentials.SecretCode = "not shown";
            maker.set_Account(account);
        }
        maker.save_KHFile();
    }

    QX_KH::KH store;
    QX_Language::Main translator;
    Keyhold::IniAccess ini;
    Keyhold::SharedForm popups;
    Keyhold::QtPlatform platform;
    Keyhold::Main window(store, translator, ini, popups, platform);
    window.setEndProgram([] {});
    window.show();
    window.Form_Load();

    window.ask_MasterPassword(sample);
    Keyhold::InputPassword *dialog = window.inputPassword();
    if (!dialog)
        return 1;
    dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->setText(QStringLiteral("sample master"));
    QApplication::processEvents();
    dialog->grab().save(out + QStringLiteral("/master-password.png"));

    dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->setText(QStringLiteral("sample master password"));
    dialog->confirm();
    window.ListAccounts(99);
    QApplication::processEvents();
    window.grab().save(out + QStringLiteral("/main-window.png"));
    return store.isLoaded() ? 0 : 1;
}
