// Takes the pictures of the main window, the master password dialog, the password
// health report, the import preview, the change master password dialog, an editor's
// History tab, the recently deleted accounts, the main window with a two-factor code and
// the editor's Extras tab shown in the README, and of the thirteen editors in every
// language of the language file, drawn offscreen from a sample password file:
// keyhold_screenshots <folder> [scale factor].
#include "accounts/AccountCommands.h"
#include "app/Funzioni.h"
#include "app/IniAccess.h"
#include "app/Main.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"
#include "windows/DeletedWindow.h"
#include "list/AccountList.h"
#include "windows/FileWindows.h"
#include "windows/HealthWindow.h"
#include "windows/ImportPreview.h"
#include "windows/MasterPasswordChangeWindow.h"

#include <kh_common/QtPlatform.h>
#include <kh_common/SharedForm.h>
#include <kh_import/CsvImport.h>
#include <qx_kh/Dates.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/ExtrasPage.h"
#include "editors/HistoryPage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace {

// One picture of the thirteen editors in a language: each kind's own tab, then the
// common and the advanced tab of the first: editors-<locale>.png.
void saveEditors(Keyhold::Main &window, const QString &language, const QString &out)
{
    // The language is set before any editor is opened, so that the editors come up with its texts.
    // It stays in force after the function returns.
    window.choose_Language(language);
    std::vector<QPixmap> tiles;
    for (int kind = 0; kind < 13; ++kind) {
        // A kind that yields no editor is left out, and the sheet closes up without a gap.
        Keyhold::AccountEditor *editor = window.commands().editors().showNew(kind);
        if (!editor)
            continue;
        // Kind 0 gives three tiles, tabs 1, 0 and 2, and every other kind gives tab 1 only. With
        // all thirteen editors that makes 3 + 12 = 15 tiles.
        for (int tab : kind == 0 ? std::vector<int>{1, 0, 2} : std::vector<int>{1}) {
            editor->tabs()->setCurrentIndex(tab);
            // Pending layout and paint events are handled first, so that the picture shows the tab
            // just chosen.
            QApplication::processEvents();
            tiles.push_back(editor->grab());
        }
        editor->close();
    }
    constexpr int Columns = 4;
    constexpr int Gap = 8;
    // tiles.front() below needs at least one tile.
    if (tiles.empty())
        return;
    // Laid out in the windows' own units; at a scale factor every pixel of the tiles stays.
    int width = 0;
    int height = 0;
    // Every cell gets the largest width and the largest height found, so no tile overlaps its
    // neighbour, whatever its own size.
    for (const QPixmap &tile : tiles) {
        width = std::max(width, qRound(tile.deviceIndependentSize().width()));
        height = std::max(height, qRound(tile.deviceIndependentSize().height()));
    }
    const qreal ratio = tiles.front().devicePixelRatio();
    // Division rounded up: 15 tiles give (15 + 3) / 4 = 4 rows, the last one with 3 tiles.
    const int rows = (static_cast<int>(tiles.size()) + Columns - 1) / Columns;
    // The size is worked out in window units and then multiplied into pixels. With tiles 400 wide
    // the sheet is 4 * 408 + 8 = 1640 units across, which is 3280 pixels at a ratio of 2.
    QImage sheet(QSize(Columns * (width + Gap) + Gap, rows * (height + Gap) + Gap) * ratio, QImage::Format_RGB32);
    // This has to come before the painter is made: with the ratio set, the painter takes its
    // coordinates in window units and the tiles keep their full resolution.
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(0xd0, 0xd4, 0xdc));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Tiles fill the sheet row by row: tile 5 goes to column 1, row 1.
        const int column = static_cast<int>(i) % Columns;
        const int row = static_cast<int>(i) / Columns;
        painter.drawPixmap(Gap + column * (width + Gap), Gap + row * (height + Gap), tiles[i]);
    }
    // The painter finishes with the sheet before it is saved.
    painter.end();
    // Text 1100 of the language just chosen tells the files apart; two languages with the same
    // text there would write to the same file.
    sheet.save(out + QStringLiteral("/editors-%1.png").arg(window.translate(1100)));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads these variables when the application is created, so they are set before it. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2)
        qputenv("QT_SCALE_FACTOR", argv[2]);
    // One temporary folder takes the settings, the sample password file and the CSV file, and is
    // removed with all of them when main() returns.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // Checked after QApplication has removed the options it knows from argc and argv. A usage
    // error returns 2, a picture that cannot be prepared returns 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyhold_screenshots <folder> [scale factor]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // A sample file with a few made-up accounts.
    const QString sample = config.path() + QStringLiteral("/Personal.kh");
    {
        // The block ends the maker's life before the store below opens the same file.
        QX_KH::KH maker;
        maker.create_KHFile(sample.toStdString(), "sample master password");
        // The values are picked to give the health report something to show: "summer2019" is used
        // twice, one code expired 3 days ago and another expires in 12 days, and one account was
        // last changed 500 days ago.
        const struct {
            QX_KH::Accounts kind;
            const char *description;
            const char *name;
            const char *secret;  // made up for the health report's picture
            double expiresIn;    // days from today; 0: no date
            double changedAgo;   // days before today
        } accounts[] = {
            {QX_KH::Accounts::Bank, "Savings account", "j.doe", "Vu7#kq!Lr29@xWm4", -3, 40},
            {QX_KH::Accounts::CreditCard, "Travel card", "John Doe", "4711", 0, 20},
            {QX_KH::Accounts::WebSite, "Photo album", "jdoe", "summer2019", 0, 500},
            {QX_KH::Accounts::MailBox, "Home mail", "john@example.org", "Gm8!Pw2#Jx6$Lt4&", 12, 30},
            {QX_KH::Accounts::Forum, "Cycling forum", "rider42", "summer2019", 0, 90},
            {QX_KH::Accounts::ComputerLogOn, "Office desktop", "jdoe", "jdoe-office-1", 0, 10},
            {QX_KH::Accounts::Pin, "Phone", "SIM card", "correct horse battery staple", 0, 5},
        };
        // Read once, so that all the dates are counted from the same moment.
        const double today = QX_KH::nowDate();
        for (const auto &a : accounts) {
            QX_KH::Account account;
            account.Type = a.kind;
            account.Common.Description = a.description;
            account.Common.Credentials.AccountName = a.name;
            account.Common.Credentials.SecretCode = a.secret;
            // An expiresIn of 0 is stored as the date 2, which stands for no date, and anything
            // else as an offset: -3 gives today - 3. An expiry of exactly today therefore cannot
            // be written in the table.
            account.Common.Credentials.SecretCodeExpiration = a.expiresIn != 0 ? today + a.expiresIn : 2;
            account.Common.Modified = today - a.changedAgo;
            // RFC 4648's example key, which documentation everywhere uses: no real secret.
            if (a.kind == QX_KH::Accounts::MailBox) {
                account.Extras.TwoFactor = "otpauth://totp/Home%20mail:john@example.org?secret=JBFHX9CSUMMI2IFV"
                                           "&issuer=Home%20mail&algorithm=SHA1&digits=6&period=30";
                account.Extras.Fields = {{"Customer number", "40-1177-23", false}, {"Backup PIN", "9137", true}};
                account.Extras.Attachments = {{"recovery-codes.txt", "1111-2222\n3333-4444\n5555-6666\n"}};
            }
            maker.set_Account(account);
        }
        // An account changed twice, for its History tab, and one deleted.
        QX_KH::Account shop;
        shop.Type = QX_KH::Accounts::WebSite;
        shop.Common.Description = "Online shop";
        shop.Common.Credentials.AccountName = "jdoe@example.org";
        shop.Common.Credentials.SecretCode = "made-up-first";
        shop.WebSite.WebSiteUrl = "https://shop.example";
        // The same object is stored three times, so the shop stays one account with two earlier
        // states: first the secret code changes, then the notes and the address.
        maker.set_Account(shop);
        shop.Common.Credentials.SecretCode = "Qm4!vR8#zT2@";
        maker.set_Account(shop);
        shop.Common.Notes = "Customer number 1234";
        shop.WebSite.WebSiteUrl = "https://shop.example/account";
        maker.set_Account(shop);
        QX_KH::Account old;
        old.Type = QX_KH::Accounts::Forum;
        old.Common.Description = "Old photo forum";
        old.Common.Credentials.AccountName = "jd-1999";
        maker.set_Account(old);
        // The ID used here is the one set_Account() has put into the object, so the account has to
        // be stored before it can be deleted.
        maker.delete_Account(old.Common.ID, old.Type);
        // Saved last, so that the earlier states and the deletion are in the file too.
        maker.save_KHFile();
    }

    // The window is built on references to these five objects, so they are declared before it and
    // destroyed after it.
    QX_KH::KH store;
    QX_Language::Main translator;
    Keyhold::IniAccess ini;
    Keyhold::SharedForm popups;
    Keyhold::QtPlatform platform;
    Keyhold::Main window(store, translator, ini, popups, platform);
    // Ending the program does nothing here, so the run goes on to its last picture.
    window.setEndProgram([] {});
    window.show();
    window.Form_Load();

    window.session().ask_MasterPassword(sample);
    Keyhold::InputPassword *dialog = window.session().inputPassword();
    if (!dialog)
        return 1;
    // Only part of the password is filled in for the picture and nothing is confirmed yet; the
    // full one replaces it below.
    dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->setText(QStringLiteral("sample master"));
    QApplication::processEvents();
    dialog->grab().save(out + QStringLiteral("/master-password.png"));

    dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->setText(QStringLiteral("sample master password"));
    dialog->confirm();
    window.ListAccounts(99);
    QApplication::processEvents();
    window.grab().save(out + QStringLiteral("/main-window.png"));
    // Everything from here on reads the opened sample, so the run stops if the password was not
    // accepted.
    if (!store.isLoaded())
        return 1;

    // The lambda is called on the spot and returns its list by value, and the loop keeps that list
    // alive. The sample has one mailbox account; with a second one, its pictures would overwrite
    // the first one's.
    for (const QX_KH::AccountSummary &summary : [&] {
             std::vector<QX_KH::AccountSummary> all;
             store.get_AccountSummaries(all, QX_KH::Accounts::MailBox);
             return all;
         }()) {
        const int kind = static_cast<int>(QX_KH::Accounts::MailBox);
        window.list().select_Account(summary.ID, kind);
        QApplication::processEvents();
        window.grab().save(out + QStringLiteral("/two-factor.png"));
        Keyhold::AccountEditor *editor = window.commands().editors().showAccount(kind, summary.ID, false);
        // The tab is found by its type rather than by a number, so the order of the tabs does not
        // matter.
        editor->tabs()->setCurrentWidget(editor->findChild<Keyhold::ExtrasPage *>());
        QApplication::processEvents();
        editor->grab().save(out + QStringLiteral("/editor-extras.png"));
        editor->close();
    }

    Keyhold::HealthWindow *health = window.fileWindows().show_Health();
    QApplication::processEvents();
    health->grab().save(out + QStringLiteral("/health-report.png"));
    health->close();

    const QString csvPath = config.path() + QStringLiteral("/passwords.csv");
    {
        // The block closes the file, and so writes out its buffer, before the stream below reads
        // it.
        QFile csv(csvPath);
        csv.open(QIODevice::WriteOnly);
        csv.write("name,url,username,password,note\n"
                  "bank.example,https://bank.example/login,j.doe,made-up-1,\n"
                  "mail.example,https://mail.example,john@example.org,made-up-2,\n"
                  "shop.example,https://shop.example,jdoe,made-up-3,Order number 1234\n"
                  ",,,,\n"
                  "news.example,https://news.example,reader7,made-up-4,\n"
                  ",,,made-up-5,\n");
    }
    std::ifstream input(csvPath.toStdString(), std::ios::binary);
    KhImport::ImportPreview preview;
    KhImport::ImportProblem problem;
    if (!KhImport::CsvImport::preview(input, std::nullopt, preview, problem))
        return 1;
    // The preview has the window as its parent but lives on the stack. That works because it is
    // declared after the window and so destroyed first, which takes it off the parent's list of
    // children.
    Keyhold::ImportPreview importPreview(preview, csvPath, [&window](int index) { return window.translate(index); },
                                         &window);
    // show() returns at once, so the picture can be taken without anyone answering the dialog.
    importPreview.show();
    QApplication::processEvents();
    importPreview.grab().save(out + QStringLiteral("/import-preview.png"));
    importPreview.close();

    // The dialog is filled in but never confirmed, so the sample keeps its master password.
    auto *change = window.fileWindows().change_MasterPassword(Keyhold::storeMasterPasswordChangeSteps(store));
    change->show();
    for (const char *box : {"Text_current", "Text_new", "Text_again"})
        change->findChild<QLineEdit *>(QString::fromLatin1(box))->setText(QStringLiteral("made up: not shown"));
    QApplication::processEvents();
    change->grab().save(out + QStringLiteral("/change-master-password.png"));
    change->close();

    std::vector<QX_KH::Account> sites;
    store.get_Accounts(sites, QX_KH::Accounts::WebSite);
    for (const QX_KH::Account &site : sites) {
        // IDs are given out when an account is stored, so the shop is recognised by its
        // description, which must match the one set above.
        if (site.Common.Description != "Online shop")
            continue;
        Keyhold::AccountEditor *editor = window.commands().editors().showAccount(0, site.Common.ID, false);
        editor->tabs()->setCurrentWidget(editor->historyPage());
        QApplication::processEvents();
        editor->grab().save(out + QStringLiteral("/history.png"));
        editor->close();
    }
    Keyhold::DeletedWindow *deleted = window.fileWindows().show_Deleted();
    QApplication::processEvents();
    deleted->grab().save(out + QStringLiteral("/recently-deleted.png"));
    deleted->close();

    // Languages are numbered from 1 to the count, inclusive. This comes last because each pass
    // leaves the window in another language, which would change the pictures above.
    for (int id = 1; id <= translator.get_NumberOfLanguages(); ++id)
        saveEditors(window, QString::fromStdString(translator.get_LanguageName(id)), out);
    return 0;
}
