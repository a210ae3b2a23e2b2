// Writes a picture of the web-site editor on each of its three tabs into the given folder:
// kh_editors_screenshots <folder>. Runs on the offscreen platform.
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>

// Exits with 2 when no folder is given, with 1 when the store or a picture fails, and with 0 once
// all three pictures are written.
int main(int argc, char **argv)
{
    // Qt chooses its platform while QApplication is constructed, so this must come first; it also
    // replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kh_editors_screenshots <folder>\n");
        return 2;
    }
    Keyhold::FakeHost host;
    QX_KH::Account account{};
    account.Type = QX_KH::Accounts::WebSite;
    account.Common.Description = "Mail of the family";
    account.Common.Credentials.AccountName = "jane.doe";
    account.Common.Credentials.SecretCode = "correct horse battery";
    account.Common.Credentials.Email = "jane@example.org";
    account.Common.Credentials.RemindPhrase = "First pet";
    account.Common.Credentials.RemindAnswer = "Rex";
    account.Common.Notes = "Shared with the family.\nChange every spring.";
    account.WebSite.WebSiteName = "Example mail";
    account.WebSite.WebSiteUrl = "https://mail.example.org";
    if (!host.created || !host.kh.set_Account(account))
        return 1;

    Keyhold::AccountEditors editors(host);
    // The account has to be in the store by now, because the editor gets only its ID and not the
    // struct filled above.
    Keyhold::AccountEditor *editor = editors.showAccount(0, account.Common.ID, false);
    const char *names[] = {"editor-common.png", "editor-kind-fields.png", "editor-advanced.png"};
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int tab = 0; tab < 3; ++tab) {
        editor->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        // QDir does not create the folder, so a missing one makes save() fail here. The names
        // follow the tab order, and moving a tab means moving its name.
        if (!editor->grab().save(folder.filePath(QString::fromLatin1(names[tab]))))
            return 1;
    }
    return 0;
}
