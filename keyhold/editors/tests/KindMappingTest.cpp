/*
 * Checks the link between editor boxes and account fields in both directions: text typed into
 * boxes must reach the right fields of the stored account, and text stored in fields must appear
 * in the right boxes. The expected pairs come from two tables, one by kind and one shared by all
 * kinds, which join a box index to a function that returns a reference to a field. The tests take
 * the list of kinds from kindLayouts() but judge each window by these tables. One host and one
 * AccountEditors serve all rounds of a test, so a round has to clear up before the next.
 */
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/KindLayout.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Keyhold {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

using Field = std::string &(*)(Account &);
// A lambda without captures converts to the plain function pointer Field, so it can stand in a
// constant table. As it returns a reference, one entry serves to read a field and to write it:
// FIELD(Pin.What) gives a function that returns a.Pin.What.
#define FIELD(path) [](Account &a) -> std::string & { return a.path; }

// Which box edits which field, written from the kinds' descriptions on their own, so that
// a slip in the editors' layout table cannot hide itself.
struct MappedBox {
    // A box index has a meaning only together with its kind: 14 is Pin.What for Pin but
    // Bank.BankName for Bank.
    Accounts kind;
    int box;
    Field field;
    bool severalLines;
};

// The rows of a kind need not be in box order, as DialUp shows with 17 before 16. A kind that has
// a box from 14 to 98 without a row here fails the window check in the first test.
const MappedBox specificBoxes[] = {
    {Accounts::WebSite, 14, FIELD(WebSite.WebSiteName), false},
    {Accounts::WebSite, 15, FIELD(WebSite.WebSiteUrl), false},
    {Accounts::DialUp, 14, FIELD(DialUp.ProviderName), false},
    {Accounts::DialUp, 17, FIELD(DialUp.ConnectionType), false},
    {Accounts::DialUp, 16, FIELD(DialUp.ConnectionParameters_DNSPrimary), false},
    {Accounts::DialUp, 18, FIELD(DialUp.ConnectionParameters_Parameters), true},
    {Accounts::DialUp, 19, FIELD(DialUp.ConnectionParameters_DNSSecondary), false},
    {Accounts::DialUp, 15, FIELD(DialUp.PhoneNumber), false},
    {Accounts::DialUp, 21, FIELD(DialUp.ConnectionParameters_Pop3), false},
    {Accounts::DialUp, 20, FIELD(DialUp.ConnectionParameters_Smtp), false},
    {Accounts::DialUp, 23, FIELD(DialUp.ConnectionParameters_News), false},
    {Accounts::DialUp, 22, FIELD(DialUp.ConnectionParameters_Proxy), false},
    {Accounts::DialUp, 25, FIELD(DialUp.ConnectionParameters_Port), false},
    {Accounts::DialUp, 24, FIELD(DialUp.ConnectionParameters_IPConfiguration), false},
    {Accounts::File, 15, FIELD(File.FullFileName), true},
    {Accounts::File, 14, FIELD(File.FileName), true},
    {Accounts::ComputerLogOn, 14, FIELD(ComputerLogOn.ComputerName), true},
    {Accounts::ComputerLogOn, 15, FIELD(ComputerLogOn.ComputerIP), true},
    {Accounts::ComputerLogOn, 17, FIELD(ComputerLogOn.ComputerPath), true},
    {Accounts::ComputerLogOn, 16, FIELD(ComputerLogOn.ComputerDomain), true},
    {Accounts::MailBox, 14, FIELD(MailBox.Name), false},
    {Accounts::MailBox, 15, FIELD(MailBox.WebEmail), false},
    {Accounts::MailBox, 17, FIELD(MailBox.Pop3), false},
    {Accounts::MailBox, 16, FIELD(MailBox.Smtp), false},
    {Accounts::MailBox, 18, FIELD(MailBox.OutgoingUserName), false},
    {Accounts::MailBox, 19, FIELD(MailBox.OutgoingPassword), false},
    {Accounts::Pin, 14, FIELD(Pin.What), true},
    {Accounts::Serial, 14, FIELD(Serial.SoftwareName), true},
    {Accounts::Serial, 15, FIELD(Serial.SoftwareVersion), false},
    {Accounts::Messenger, 14, FIELD(Messenger.MessengerType), false},
    {Accounts::Messenger, 15, FIELD(Messenger.MessengerServer), false},
    {Accounts::Messenger, 16, FIELD(Messenger.AccountAlias), false},
    {Accounts::Service, 14, FIELD(Service.What), true},
    {Accounts::Misc, 14, FIELD(Misc.What), true},
    {Accounts::Bank, 14, FIELD(Bank.BankName), true},
    {Accounts::Bank, 15, FIELD(Bank.BankWebSite), false},
    {Accounts::Bank, 18, FIELD(Bank.AccountNumber), false},
    {Accounts::Bank, 16, FIELD(Bank.BankIdentificationCodes), false},
    {Accounts::Bank, 17, FIELD(Bank.BankLocation), true},
    {Accounts::CreditCard, 14, FIELD(CreditCard.BankName), false},
    {Accounts::CreditCard, 15, FIELD(CreditCard.BankWebSite), false},
    {Accounts::CreditCard, 17, FIELD(CreditCard.BankLocation), false},
    {Accounts::CreditCard, 16, FIELD(CreditCard.BankIdentificationCodes), false},
    {Accounts::CreditCard, 18, FIELD(CreditCard.AccountNumber), false},
    {Accounts::CreditCard, 19, FIELD(CreditCard.Pin), false},
    {Accounts::CreditCard, 21, FIELD(CreditCard.CC_CompanyOwner), false},
    {Accounts::CreditCard, 22, FIELD(CreditCard.CC_Number), false},
    {Accounts::CreditCard, 20, FIELD(CreditCard.CC_Expiration), false},
    {Accounts::CreditCard, 23, FIELD(CreditCard.CC_Owner), true},
    {Accounts::Forum, 14, FIELD(Forum.WebSiteName), true},
    {Accounts::Forum, 15, FIELD(Forum.WebSiteUrl), true},
};

// The common frame's boxes, the same in every kind; the two key boxes are crossed.
struct CommonMappedBox {
    int box;
    Field field;
};

// These indexes lie outside the range from 14 to 98 that the first test scans for boxes of a
// single kind. Description has 99, which is why that scan stops short of it.
const CommonMappedBox commonBoxes[] = {
    {99, FIELD(Common.Description)},
    {0, FIELD(Common.Credentials.AccountName)},
    {1, FIELD(Common.Credentials.SecretCode)},
    {11, FIELD(Common.Notes)},
    {2, FIELD(Common.Credentials.RemindPhrase)},
    {3, FIELD(Common.Credentials.RemindAnswer)},
    {4, FIELD(Common.Credentials.Email)},
    {7, FIELD(Common.Credentials.KeyNotes)},
    {8, FIELD(Common.Credentials.OwnerFirstName)},
    {9, FIELD(Common.Credentials.OwnerLastName)},
    {10, FIELD(Common.Credentials.OwnerEmail)},
    {5, FIELD(Common.Credentials.PublicKey)},
    {6, FIELD(Common.Credentials.PrivateKey)},
};

#undef FIELD

// Every text field of an account, each kind's and the common ones, to check that a box
// wrote its own field and no other.
std::vector<Field> everyTextField()
{
    std::vector<Field> fields;
    for (const MappedBox &b : specificBoxes)
        fields.push_back(b.field);
    for (const CommonMappedBox &b : commonBoxes)
        fields.push_back(b.field);
    return fields;
}

// Kind 3 and box 14 give "k3-box14". Both numbers are needed: the box tells crossed boxes apart,
// and the kind shows up text left from an earlier round.
QString textFor(int kind, int box)
{
    return QStringLiteral("k%1-box%2").arg(kind).arg(box);
}

class KindMappingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.created); }
    // Closes the editors and carries out their pending deletion while the host they work with
    // still exists.
    void TearDown() override
    {
        editors.closeAll();
        flushDeletes();
    }

    // Returns copies in table order, or an empty vector for a kind without rows.
    std::vector<MappedBox> boxesOf(Accounts kind) const
    {
        std::vector<MappedBox> boxes;
        for (const MappedBox &b : specificBoxes)
            if (b.kind == kind)
                boxes.push_back(b);
        return boxes;
    }

    // Must come before editors, which is built from it and is destroyed first.
    FakeHost host;
    AccountEditors editors{host};
};

TEST_F(KindMappingTest, EachBoxWritesItsOwnFieldAndNoOther)
{
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        const int kind = static_cast<int>(layout.kind);
        const std::vector<MappedBox> boxes = boxesOf(layout.kind);
        AccountEditor *editor = editors.showNew(kind);
        ASSERT_NE(editor, nullptr);

        // The window has exactly the described boxes on its "Specific" tab.
        for (int index = 14; index < 99; ++index) {
            const auto described =
                std::find_if(boxes.begin(), boxes.end(), [index](const MappedBox &b) { return b.box == index; });
            QWidget *box = editor->textBox(index);
            // Fails both for a box without a row and for a row without a box. It also protects the
            // use of described below: once past it, a box that exists means that the search found
            // a row and did not stop at the end.
            ASSERT_EQ(box != nullptr, described != boxes.end()) << "Texts(" << index << ")";
            if (box) {
                // The cast gives null for a widget of another class, so a result other than null
                // means a QPlainTextEdit, the box for several lines.
                EXPECT_EQ(qobject_cast<QPlainTextEdit *>(box) != nullptr, described->severalLines)
                    << "Texts(" << index << ")";
            }
        }

        // All boxes are filled before the one save, so two boxes that write the same field leave
        // at least one wrong text behind.
        for (const MappedBox &b : boxes)
            editor->setBoxText(b.box, textFor(kind, b.box));
        for (const CommonMappedBox &b : commonBoxes)
            editor->setBoxText(b.box, textFor(kind, b.box));
        ASSERT_TRUE(editor->save());
        flushDeletes();

        std::vector<Account> stored = allAccounts(host);
        // A second account would mean a double save or a leftover, since each round deletes its
        // own at the end.
        ASSERT_EQ(stored.size(), 1u);
        Account &account = stored.front();
        std::vector<Field> written;
        for (const MappedBox &b : boxes) {
            EXPECT_EQ(QString::fromStdString(b.field(account)), textFor(kind, b.box)) << "Texts(" << b.box << ")";
            written.push_back(b.field);
        }
        for (const CommonMappedBox &b : commonBoxes) {
            EXPECT_EQ(QString::fromStdString(b.field(account)), textFor(kind, b.box)) << "Texts(" << b.box << ")";
            written.push_back(b.field);
        }
        for (Field field : everyTextField()) {
            // Compares function pointers, not texts. The entries in written are copies from the
            // same tables, so a field is skipped exactly when its box was filled in this round. In
            // a round for Pin, for example, Pin.What and the common fields are skipped, and
            // Bank.BankName must be empty.
            if (std::find(written.begin(), written.end(), field) == written.end()) {
                EXPECT_EQ(field(account), "") << "a field of another kind was written";
            }
        }
        // Without this the next kind would find two accounts and stop at the size check.
        host.kh.delete_Account(account.Common.ID, account.Type, true);
    }
}

// The account goes straight into the store without an editor's save. A mistake made alike in
// reading and writing would cancel out in a round trip through the editor, but not here.
TEST_F(KindMappingTest, EachFieldFillsItsOwnBox)
{
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        const int kind = static_cast<int>(layout.kind);
        Account account{};
        account.Type = layout.kind;
        for (const MappedBox &b : boxesOf(layout.kind))
            b.field(account) = textFor(kind, b.box).toStdString();
        for (const CommonMappedBox &b : commonBoxes)
            b.field(account) = textFor(kind, b.box).toStdString();
        ASSERT_TRUE(host.kh.set_Account(account));

        // Accounts of earlier rounds stay in the store here, so the editor is opened by kind and
        // ID, and the ID is read after set_Account.
        AccountEditor *editor = editors.showAccount(kind, account.Common.ID, false);
        ASSERT_NE(editor, nullptr);
        for (const MappedBox &b : boxesOf(layout.kind))
            EXPECT_EQ(editor->boxText(b.box), textFor(kind, b.box)) << "Texts(" << b.box << ")";
        for (const CommonMappedBox &b : commonBoxes)
            EXPECT_EQ(editor->boxText(b.box), textFor(kind, b.box)) << "Texts(" << b.box << ")";
        editor->close();
        // Carries out any deletion that closing left pending, so the next kind does not start with
        // this editor still waiting to go.
        flushDeletes();
    }
}

} // namespace
} // namespace Keyhold
