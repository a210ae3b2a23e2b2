// The editor's Extras tab on real widgets: custom fields, the two-factor secret (typed, or
// read from QR pictures that qrencode makes at test time) and attachments, through to the
// stored account; every bad input says why and leaves the extras as they were.
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/AttachmentsSection.h"
#include "editors/ExtrasPage.h"
#include "editors/FieldsSection.h"
#include "editors/KindLayout.h"
#include "editors/TwoFactorSection.h"

#include <kh_common/QtPrinters.h>
#include <qx_kh/Extras.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

constexpr int WebSite = 0;
// Already in the form the tab stores (upper-case secret, then issuer, algorithm, digits, period),
// so tests can compare the stored address with it directly.
const std::string ShopAddress =
    "otpauth://totp/Shop:carol?secret=JBFHX9CSUMMI2IFV&issuer=Shop&algorithm=SHA1&digits=6&period=30";
// RFC 6238's SHA-1 secret, eight digits: 94287082 at 59 seconds.
const std::string RfcAddress = "otpauth://totp/RFC?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8";

// Opens a web site editor on its Extras tab for each test and wraps the tab's buttons, whose
// dialogs are answered from the host's script. Answers are queued before the click that needs
// them. The ASSERT lines in these helpers leave the helper, not the test that called it.
class ExtrasPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.created);
        ASSERT_TRUE(folder.isValid());
        // These two texts take a number, so the tests can check what is filled in. Others come
        // back as T and their number.
        host.texts[1418] = QStringLiteral("%1 s");
        host.texts[1440] = QStringLiteral("over %1");
        show(editors.showNew(WebSite));
        // Set by the program, so the window isn't marked changed. The name lets a save succeed,
        // and both texts later label a bare two-factor secret.
        editor->setBoxText(0, QStringLiteral("alice"));
        editor->setBoxText(99, QStringLiteral("Example Shop"));
    }
    void TearDown() override
    {
        // Runs before the closing question is scripted, so an answer left over from the test is
        // reported here and not used up by the close.
        host.scripted.verifyAndClear();
        // The pointer is null when a save has already closed and deleted the window. A window
        // still changed will ask, and No discards it.
        if (editor && editor->IsChanged())
            host.scripted.expectQuestion(QString(), false);
        editors.closeAll();
        flushDeletes();
    }

    // Points editor and page at the given window. It has to follow each showNew or showAccount, as
    // the helpers below act on these two members. Bringing the page to the front matters too,
    // since the two-factor code ticks only there.
    void show(AccountEditor *shown)
    {
        ASSERT_NE(shown, nullptr);
        editor = shown;
        page = editor->findChild<ExtrasPage *>();
        ASSERT_NE(page, nullptr);
        editor->tabs()->setCurrentWidget(page);
    }
    void click(const char *name)
    {
        auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // click() on a disabled button does nothing, which would otherwise show up later as a
        // puzzling unused answer.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // Queues the name and then the value, in the order the tab asks. A name that gets refused must
    // not use this helper, because the second answer would be left over.
    void addField(const QString &name, const QString &value)
    {
        host.scripted.expectInput(QStringLiteral("T1423"), name).expectInput(QStringLiteral("T1424"), value);
        click("Extras_AddField");
    }
    void enterSecret(const std::string &text)
    {
        host.scripted.expectInput(QStringLiteral("T1413"), QString::fromStdString(text));
        click("Extras_EnterSecret");
    }
    QString cell(const QTableWidget *table, int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QString lastPopUp() const { return host.popUps.empty() ? QString() : host.popUps.back().message; }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. The file is
    // closed, and so written out, when it goes out of scope on return.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }
    QString qrPicture(const QString &text, const QString &name)
    {
        QProcess qrencode;
        // Draws each QR module 6 pixels wide, and the picture lands in the test's own folder.
        qrencode.start(QStringLiteral(KH_QRENCODE), {"-s", "6", "-o", folder.filePath(name), text});
        // Waits until the program has ended, so the picture is complete before a scan opens it.
        EXPECT_TRUE(qrencode.waitForFinished(20000));
        EXPECT_EQ(qrencode.exitCode(), 0) << qrencode.readAllStandardError().toStdString();
        return folder.filePath(name);
    }
    // Scans the picture and waits for its reading.
    void scan(const QString &path)
    {
        host.scripted.expectOpenFile(path);
        // The spy has to exist before the click, or a quick reading could be over before anyone
        // listens.
        QSignalSpy read(&page->twoFactor(), &TwoFactorSection::scanFinished);
        click("Extras_ScanPicture");
        // The click returns with the scan still running. Its result arrives through the event
        // loop, which read.wait below keeps turning.
        ASSERT_TRUE(page->twoFactor().scanning());
        EXPECT_EQ(page->twoFactor().nameLabel()->text(), "T1449");
        ASSERT_TRUE(read.wait(20000));
        EXPECT_FALSE(page->twoFactor().scanning());
    }
    // Takes the account through the file and back. The save closes the editor, so page is stale
    // afterwards and show() has to run before the tab is used again. It expects the database to
    // hold exactly one account.
    QX_KH::Account saveAndReload()
    {
        EXPECT_TRUE(editor->save());
        flushDeletes();
        EXPECT_TRUE(host.kh.save_KHFile());
        host.kh.close_KHFile();
        EXPECT_TRUE(host.kh.load_KHFile(host.path, "master password"));
        const std::vector<QX_KH::Account> accounts = allAccounts(host);
        EXPECT_EQ(accounts.size(), 1u);
        // An empty account keeps a failed reload from reading past the list; the size check has
        // already reported it.
        return accounts.empty() ? QX_KH::Account() : accounts.front();
    }

    // The host is declared before the editors built from it, so it is destroyed after them.
    FakeHost host;
    AccountEditors editors{host};
    // Turns null by itself once the window is deleted, which TearDown relies on. page is a plain
    // pointer and has no such guard.
    QPointer<AccountEditor> editor;
    ExtrasPage *page = nullptr;
    QTemporaryDir folder;
};

// Follows three fields through the tab: one plain, one protected, one removed again, and then the
// two that remain through the file.
TEST_F(ExtrasPageTest, CustomFieldsAreAddedProtectedShownCopiedRenamedAndStored)
{
    ASSERT_EQ(editor->tabs()->tabText(editor->tabs()->indexOf(page)), "T1400");
    addField(QStringLiteral("PIN"), QStringLiteral("1234"));
    EXPECT_TRUE(editor->windowTitle().endsWith(u'*'));
    addField(QStringLiteral(" Recovery code "), QStringLiteral("r3c0very"));
    addField(QStringLiteral("Temporary"), QStringLiteral("x"));
    QTableWidget *table = page->fields().table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(table, 1, 0), "Recovery code") << "blanks at the ends go";

    // The mark protects the value: masked with the editor's mask, eight of it whatever its length.
    table->item(1, 2)->setCheckState(Qt::Checked);
    // Lets anything the tick queued run before the extras and the cell are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->extras().Fields[1].Protected);
    EXPECT_EQ(cell(table, 1, 1), "########");
    // The buttons act on the selected row, so each click is preceded by a selection.
    table->selectRow(1);
    click("Extras_ShowField");
    EXPECT_EQ(cell(table, 1, 1), "r3c0very");
    table->selectRow(0);
    EXPECT_EQ(cell(table, 1, 1), "########") << "moving on masks it again";

    // A protected value goes through the main window's watch, a plain one as plain text.
    table->selectRow(1);
    click("Extras_CopyField");
    EXPECT_EQ(host.copiedSecrets, QStringList{"r3c0very"});
    EXPECT_EQ(host.copiedFor, "alice");
    table->selectRow(0);
    click("Extras_CopyField");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1234");
    // Still one: the plain value went straight to the clipboard and not through the host.
    EXPECT_EQ(host.copiedSecrets.size(), 1);

    // Row 0 is still selected from the copy above, so "PIN" is the field renamed.
    host.scripted.expectInput(QStringLiteral("T1423"), QStringLiteral("Door PIN"));
    click("Extras_RenameField");
    // A protected value is typed unseen.
    host.scripted.expectPassword(QStringLiteral("T1424"), QStringLiteral("n3w"));
    // Takes the row as an argument and doesn't depend on the selection. Row 1 is protected, hence
    // the password dialog.
    page->fields().editFieldValue(1);
    table->selectRow(2);
    click("Extras_RemoveField");

    const QX_KH::Account stored = saveAndReload();
    ASSERT_EQ(stored.Extras.Fields.size(), 2u);
    EXPECT_EQ(stored.Extras.Fields[0].Name, "Door PIN");
    EXPECT_EQ(stored.Extras.Fields[0].Value, "1234");
    EXPECT_FALSE(stored.Extras.Fields[0].Protected);
    EXPECT_EQ(stored.Extras.Fields[1].Name, "Recovery code");
    EXPECT_EQ(stored.Extras.Fields[1].Value, "n3w");
    EXPECT_TRUE(stored.Extras.Fields[1].Protected);

    // After the reload the protected value starts masked again although it was shown earlier, and
    // filling the tab leaves the window unchanged.
    show(editors.showAccount(WebSite, stored.Common.ID, false));
    EXPECT_EQ(cell(page->fields().table(), 0, 1), "1234");
    EXPECT_EQ(cell(page->fields().table(), 1, 1), "########");
    EXPECT_FALSE(editor->IsChanged());
}

// Blank names give T1426 and a name already taken gives T1427. Only the name dialog is scripted,
// so a value dialog after a refused name would find no answer.
TEST_F(ExtrasPageTest, FieldNamesThatCannotStandAreRefusedBeforeTheValueIsAskedFor)
{
    addField(QStringLiteral("PIN"), QStringLiteral("1234"));
    addField(QStringLiteral("Other"), QStringLiteral("5"));
    // A copy taken before the attempts. Comparing the whole extras with it also catches a
    // half-added field.
    const QX_KH::AccountExtras before = editor->extras();
    const struct {
        QString name;
        const char *message;
    } refused[] = {{QStringLiteral("   "), "T1426"}, {QString(), "T1426"}, {QStringLiteral("PIN"), "T1427"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        host.scripted.expectInput(QStringLiteral("T1423"), c.name);
        click("Extras_AddField");
        // Checks the script inside the loop, so an unused answer is pinned to the case that left
        // it.
        host.scripted.verifyAndClear();
        EXPECT_EQ(lastPopUp(), c.message);
        EXPECT_TRUE(QX_KH::sameExtras(editor->extras(), before));
    }
    // Renaming keeps the same rule: row 1 can't take the name of row 0, and it keeps its old one.
    page->fields().table()->selectRow(1);
    host.scripted.expectInput(QStringLiteral("T1423"), QStringLiteral("PIN"));
    click("Extras_RenameField");
    EXPECT_EQ(lastPopUp(), "T1427");
    EXPECT_TRUE(QX_KH::sameExtras(editor->extras(), before));
    EXPECT_EQ(cell(page->fields().table(), 1, 0), "Other");
}

// Whatever form is entered, one canonical address is stored: blanks go, the secret turns upper
// case, the parameters take a fixed order, and a missing algorithm, digit count or period becomes
// SHA1, 6 or 30. A missing issuer is taken from the label, as "Site" in "Site:bob"; a label
// without one, such as "RFC", gets none.
TEST_F(ExtrasPageTest, TwoFactorSecretsAreKeptAsTheirCanonicalAddressWithTheCurrentCode)
{
    const struct {
        std::string typed;
        std::string kept;
    } entries[] = {
        // A bare secret takes the account's description and name as its label.
        {"jbsw y3dp ehpk 3pxp",
         "otpauth://totp/Example%20Shop:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example%20Shop&algorithm=SHA1&digits=6"
         "&period=30"},
        {"  OTPAUTH://TOTP/Site:bob?secret=jbakq3syrdoz7pza&digits=8&algorithm=sha256  ",
         "otpauth://totp/Site:bob?secret=JBFHX9CSUMMI2IFV&issuer=Site&algorithm=SHA256&digits=8&period=30"},
        {RfcAddress, "otpauth://totp/RFC?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&algorithm=SHA1&digits=8&period=30"},
    };
    // Each entry replaces the one before it, so the RFC secret is in place for the code checks
    // below.
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.typed);
        enterSecret(entry.typed);
        EXPECT_EQ(editor->extras().TwoFactor, entry.kept);
    }
    EXPECT_TRUE(editor->windowTitle().endsWith(u'*'));
    EXPECT_EQ(page->twoFactor().nameLabel()->text(), "RFC");

    // The clock is set and the code refreshed by hand, so nothing waits for a real tick. At 59
    // seconds the period of 30 is 29 seconds old, which leaves 1.
    host.scripted.setNow(QDateTime::fromSecsSinceEpoch(59));
    page->twoFactor().refreshCode();
    EXPECT_EQ(page->twoFactor().codeLabel()->text(), "9428 7082");
    EXPECT_EQ(page->twoFactor().secondsLabel()->text(), "1 s");
    // 1111111111 is one second past a multiple of 30, so 29 seconds are left.
    host.scripted.setNow(QDateTime::fromSecsSinceEpoch(1111111111));
    page->twoFactor().refreshCode();
    EXPECT_EQ(page->twoFactor().codeLabel()->text(), "1405 0471");
    EXPECT_EQ(page->twoFactor().secondsLabel()->text(), "29 s");
    click("Extras_CopyCode");
    // The label groups the digits in fours for reading, and the copy drops the gap. Codes reach
    // the host by another way than protected field values.
    EXPECT_EQ(host.copiedCodes, QStringList{"14050471"});
    EXPECT_TRUE(host.copiedSecrets.isEmpty());

    // The code ticks only while the page shows it.
    EXPECT_TRUE(page->twoFactor().isTicking());
    // Leaving the tab stops the ticking and coming back starts it again, without the secret being
    // touched.
    editor->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(page->twoFactor().isTicking());
    editor->tabs()->setCurrentWidget(page);
    EXPECT_TRUE(page->twoFactor().isTicking());

    const QX_KH::Account stored = saveAndReload();
    EXPECT_EQ(stored.Extras.TwoFactor, entries[2].kept);
    show(editors.showAccount(WebSite, stored.Common.ID, false));
    // The scripted clock still stands at the same second, so the code is there as soon as the
    // account is shown, with no refresh.
    EXPECT_EQ(page->twoFactor().codeLabel()->text(), "1405 0471");
    // The secret it has, entered again, changes nothing.
    enterSecret(RfcAddress);
    // The address typed lacks the algorithm and period that the stored one has, so the two are
    // compared in canonical form.
    EXPECT_FALSE(editor->IsChanged());
    click("Extras_RemoveTwoFactor");
    EXPECT_EQ(editor->extras().TwoFactor, "");
    EXPECT_EQ(page->twoFactor().nameLabel()->text(), "T1417");
    // Removing the secret hides the code and stops its ticking, and the name label says there is
    // none.
    EXPECT_FALSE(page->twoFactor().codeLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->twoFactor().isTicking());
}

// Starts with a good secret in place, so each refusal can be shown to leave it as it was.
TEST_F(ExtrasPageTest, BadTwoFactorInputSaysWhyAndKeepsTheSecretThatWasThere)
{
    enterSecret(ShopAddress);
    const QX_KH::AccountExtras before = editor->extras();
    // Each row breaks one thing: the type, the Base32 alphabet (it has no digit 1), the digit
    // count (5 and 9 lie just outside 6 to 8), the algorithm, the period, a missing or empty
    // secret, the address itself, a bad percent escape, and the length.
    const struct {
        std::string typed;
        const char *message;
    } refused[] = {
        {"otpauth://hotp/Shop:carol?secret=JBFHX9CSUMMI2IFV&counter=4", "T1429"},
        {"not base32!", "T1430"},
        {"JBSWY3DPEHPK3PX1", "T1430"},
        {"otpauth://totp/Shop?secret=JBFHX9CSUMMI2IFV&digits=9", "T1432"},
        {"otpauth://totp/Shop?secret=JBFHX9CSUMMI2IFV&digits=5", "T1432"},
        {"otpauth://totp/Shop?secret=JBFHX9CSUMMI2IFV&algorithm=MD5", "T1433"},
        {"otpauth://totp/Shop?secret=JBFHX9CSUMMI2IFV&period=0", "T1434"},
        {"otpauth://totp/Shop?issuer=Shop", "T1431"},
        {"otpauth://totp/Shop?secret=", "T1431"},
        {"otpauth://example.org/", "T1428"},
        {"otpauth://totp/%ZZ?secret=JBFHX9CSUMMI2IFV", "T1435"},
        {"otpauth://totp/x?secret=" + std::string(5000, 'A'), "T1435"},
    };
    for (const auto &c : refused) {
        // Cut to 80 characters, because the last row's secret alone has 5000.
        SCOPED_TRACE(c.typed.substr(0, 80));
        enterSecret(c.typed);
        EXPECT_EQ(lastPopUp(), c.message);
        EXPECT_TRUE(QX_KH::sameExtras(editor->extras(), before));
    }
    // A cancelled or blank answer is no input at all.
    const auto popUps = host.popUps.size();
    enterSecret("   ");
    // No value stands for a cancelled dialog. Like the blank answer above, it brings no pop-up and
    // keeps the secret.
    host.scripted.expectInput(QStringLiteral("T1413"), std::nullopt);
    click("Extras_EnterSecret");
    EXPECT_EQ(host.popUps.size(), popUps);
    EXPECT_EQ(editor->extras().TwoFactor, ShopAddress);
}

// Another program may have stored what the tab would refuse.
TEST_F(ExtrasPageTest, AStoredAddressThatCannotBeUsedSaysWhyAndCanBeRemoved)
{
    QX_KH::Account account{};
    account.Common.Credentials.AccountName = "bob";
    account.Extras.TwoFactor = "otpauth://hotp/Shop?secret=JBFHX9CSUMMI2IFV&counter=7";
    // Stored directly in the database, past the checks the tab makes on typed input.
    ASSERT_TRUE(host.kh.set_Account(account));
    show(editors.showAccount(WebSite, account.Common.ID, false));
    // The reason stands where the name would be, with the same text a typed counter-based address
    // gets. No code is shown and nothing ticks, but Remove still works.
    EXPECT_EQ(page->twoFactor().nameLabel()->text(), "T1429");
    EXPECT_FALSE(page->twoFactor().codeLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->twoFactor().isTicking());
    click("Extras_RemoveTwoFactor");
    EXPECT_EQ(editor->extras().TwoFactor, "");
    EXPECT_EQ(page->twoFactor().nameLabel()->text(), "T1417");
}

// Separates the ways a picture can fail: a QR code holding something else, an address of the wrong
// type, no QR code at all, a file that is no picture, and a file that can't be opened.
TEST_F(ExtrasPageTest, PicturesGiveTheirQrAddressOrSayWhatTheyHold)
{
    QImage blank(240, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(folder.filePath(QStringLiteral("blank.png"))));
    // The good picture comes last, so the rows before it can expect the secret to be still empty.
    const struct {
        QString path;
        const char *message; // nullptr: the address is taken
    } pictures[] = {
        {qrPicture(QStringLiteral("https://example.org/"), QStringLiteral("web.png")), "T1437"},
        {qrPicture(QStringLiteral("otpauth://hotp/Shop?secret=JBFHX9CSUMMI2IFV&counter=1"), QStringLiteral("hotp.png")),
         "T1429"},
        {folder.filePath(QStringLiteral("blank.png")), "T1436"},
        {write(QStringLiteral("text.png"), "not a picture at all"), "T1438"},
        {folder.filePath(QStringLiteral("missing.png")), "T1441"},
        {qrPicture(QString::fromStdString(ShopAddress), QStringLiteral("shop.png")), nullptr},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.path.toStdString());
        const auto popUps = host.popUps.size();
        scan(picture.path);
        if (picture.message) {
            EXPECT_EQ(lastPopUp(), picture.message);
            EXPECT_EQ(editor->extras().TwoFactor, "");
        } else {
            // Success is silent: the pop-up count stays where it was before this scan.
            EXPECT_EQ(host.popUps.size(), popUps);
            EXPECT_EQ(editor->extras().TwoFactor, ShopAddress);
            EXPECT_EQ(page->twoFactor().nameLabel()->text(), "Shop: carol");
        }
    }
    // Looks at the last request; the title and filter don't depend on the picture chosen.
    const FileDialogRequest &asked = host.scripted.fileRequests().back();
    EXPECT_EQ(asked.title, "T1415");
    EXPECT_EQ(asked.filter, "T1416|*.png;*.jpg;*.jpeg");
    EXPECT_EQ(saveAndReload().Extras.TwoFactor, ShopAddress);
}

// A reading finishes after the window has moved on to another account. Applying it then would give
// that account a secret meant for someone else.
TEST_F(ExtrasPageTest, APictureReadForAnAccountThatIsNoLongerShownIsDropped)
{
    const int32_t other = addAccount(host, WebSite, "other", "pw");
    host.scripted.expectOpenFile(qrPicture(QString::fromStdString(ShopAddress), QStringLiteral("shop.png")));
    // Watches the section that started the scan, which has to report the end even though its
    // result is dropped.
    QSignalSpy read(&page->twoFactor(), &TwoFactorSection::scanFinished);
    click("Extras_ScanPicture");
    // Switches accounts right after the click, before the test waits on the event loop that brings
    // the result.
    show(editors.showAccount(WebSite, other, false));
    ASSERT_TRUE(read.wait(20000));
    EXPECT_EQ(editor->extras().TwoFactor, "");
    EXPECT_FALSE(editor->IsChanged());
    EXPECT_TRUE(host.popUps.empty());
}

TEST_F(ExtrasPageTest, AttachmentsAreBoundedReadSavedRemovedAndStored)
{
    // The length is given because the text contains a zero byte, where a plain C string would end:
    // 11 bytes up to the line break, the zero, then 12 more make 24. The zero and 0xff show that
    // contents are treated as bytes and not as text.
    const QByteArray bytes("first line\n\0second\xff line", 24);
    const QString notes = write(QStringLiteral("notes.txt"), bytes);
    // Adds the same file twice to get two attachments with one name.
    for (int i = 0; i < 2; ++i) {
        host.scripted.expectOpenFile(notes);
        click("Extras_AddAttachment");
    }
    QTableWidget *table = page->attachments().table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, 0), "notes.txt");
    EXPECT_EQ(cell(table, 1, 0), "notes (2).txt") << "a second of one name is numbered";
    EXPECT_EQ(host.scripted.fileRequests().back().filter, "T1444|*");

    const QX_KH::AccountExtras before = editor->extras();
    // One byte over the limit, the smallest size that has to be refused.
    const QString tooBig =
        write(QStringLiteral("big.bin"), QByteArray(static_cast<qsizetype>(QX_KH::MaxAttachmentBytes) + 1, 'x'));
    // Built from the constant and the current locale, so the expected message follows both: the
    // prefix comes from the text set in SetUp, the size is formatted with one decimal.
    const QString overLimit = QStringLiteral("over ") + QLocale().formattedDataSize(QX_KH::MaxAttachmentBytes, 1,
                                                                                    QLocale::DataSizeTraditionalFormat);
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {tooBig, overLimit},
        // No size to check first: the read itself is bounded.
        {QStringLiteral("/dev/zero"), overLimit},
        {folder.filePath(QStringLiteral("missing.txt")), QStringLiteral("T1441")},
        {folder.path(), QStringLiteral("T1441")},
    };
    // A folder is refused with the same message as a missing file, and no refusal leaves a partial
    // attachment behind.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        host.scripted.expectOpenFile(c.path);
        click("Extras_AddAttachment");
        EXPECT_EQ(lastPopUp(), c.message);
        EXPECT_TRUE(QX_KH::sameExtras(editor->extras(), before));
    }

    table->selectRow(0);
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    host.scripted.expectSaveFile(saved);
    click("Extras_SaveAttachment");
    EXPECT_EQ(host.scripted.fileRequests().back().proposedName, "notes.txt");
    QFile back(saved);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Compares the exported bytes with the originals, so a text conversion on the way out would
    // fail here.
    EXPECT_EQ(back.readAll(), bytes);
    // The target's folder doesn't exist, so the write fails and is reported. Row 0 is still
    // selected.
    host.scripted.expectSaveFile(folder.filePath(QStringLiteral("no such folder/saved.txt")));
    click("Extras_SaveAttachment");
    EXPECT_EQ(lastPopUp(), "T1442");

    // Removes the numbered copy, so the one stored has to be the original name.
    table->selectRow(1);
    click("Extras_RemoveAttachment");
    const QX_KH::Account stored = saveAndReload();
    ASSERT_EQ(stored.Extras.Attachments.size(), 1u);
    EXPECT_EQ(stored.Extras.Attachments[0].Name, "notes.txt");
    // toStdString keeps the zero byte, so the full 24 bytes are compared.
    EXPECT_EQ(stored.Extras.Attachments[0].Data, bytes.toStdString());
}

// An attachment's name comes from the stored file and may hold anything. The proposal keeps just
// the last path part, "pass", a control character and "wd", and drops the control character, which
// gives "passwd".
TEST_F(ExtrasPageTest, AnAttachmentsNameFromTheFileIsProposedWithoutFoldersOrControls)
{
    QX_KH::Account account{};
    account.Common.Credentials.AccountName = "bob";
    account.Extras.Attachments = {{"../../etc/pass\x07wd", "data"}};
    ASSERT_TRUE(host.kh.set_Account(account));
    show(editors.showAccount(WebSite, account.Common.ID, false));
    page->attachments().table()->selectRow(0);
    // The dialog is cancelled, since the request records the proposed name before any file is
    // written.
    host.scripted.expectSaveFile(std::nullopt);
    click("Extras_SaveAttachment");
    EXPECT_EQ(host.scripted.fileRequests().back().proposedName, "passwd");
}

TEST_F(ExtrasPageTest, EveryKindHasTheTabAndStoresItsExtras)
{
    // Closes the web site window that SetUp opened, so the loop opens a fresh one for this kind as
    // for the others.
    editors.closeAll();
    flushDeletes();
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        const int kind = static_cast<int>(layout.kind);
        show(editors.showNew(kind));
        // Every kind gets a name here, so none of them is refused for lacking one.
        editor->setBoxText(0, QStringLiteral("name %1").arg(kind));
        addField(QStringLiteral("kind"), QString::number(kind));
        ASSERT_TRUE(editor->save());
        flushDeletes();
    }
    const std::vector<QX_KH::Account> accounts = allAccounts(host);
    // Accounts pile up over the loop, one for each kind.
    ASSERT_EQ(accounts.size(), kindLayouts().size());
    for (const QX_KH::Account &account : accounts) {
        ASSERT_EQ(account.Extras.Fields.size(), 1u);
        // The field holds the kind number typed into it, so comparing it with the account's own
        // type pairs extras and account whatever order the list has.
        EXPECT_EQ(account.Extras.Fields[0].Value, std::to_string(static_cast<int>(account.Type)));
    }
}

} // namespace
} // namespace Keyhold
