// The subcommands that only read a file: ls, search, show and info.
#include "Cli.h"

#include "ArgumentValues.h"
#include "Arguments.h"
#include "CliError.h"
#include "Printable.h"

#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>
#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>

#include <unordered_map>

namespace KhCli {

using QX_KH::Account;
using QX_KH::Accounts;

using KhCsv::commonFields;
using KhCsv::dateOf;
using KhCsv::FieldInfo;
using KhCsv::FieldSlot;
using KhCsv::FieldType;
using KhCsv::formatDate;
using KhCsv::kindFields;
using KhCsv::kindName;
using KhCsv::textOf;

namespace {

// Takes the place of a secret's text. Its length is fixed, so the output does not give away how
// long the real text is.
constexpr std::string_view Hidden = "********";

}  // namespace

// One account per line, in four columns parted by tabs. The name and description are made
// printable in single-line mode, so a tab or line break stored in them cannot add a column or a
// line.
void Cli::printLine(int32_t id, Accounts kind, const std::string& name, const std::string& description)
{
    out_ << id << '\t' << kindName(kind) << '\t' << printable(name, false) << '\t' << printable(description, false)
         << '\n';
}

void Cli::printListed(const std::vector<Account>& accounts)
{
    for (const auto& account : accounts)
        printLine(account.Common.ID, account.Type, account.Common.Credentials.AccountName, account.Common.Description);
}

void Cli::printListed(const std::vector<QX_KH::AccountSummary>& summaries)
{
    for (const auto& summary : summaries)
        printLine(summary.ID, summary.Type, summary.AccountName, summary.Description);
}

void Cli::list(const Arguments& args)
{
    args.allowOnly({"kind"});
    args.expectPositionals(1, "ls FILE [--kind KIND]");
    const auto kindText = args.value("kind");
    // Parsed ahead of open(), so that a kind parseKind refuses ends the command before the file is
    // touched. Without --kind the optional stays empty and nd is passed on below.
    const std::optional<Accounts> kind = kindText ? std::optional(parseKind(*kindText)) : std::nullopt;
    open(args.positionals()[0]);
    // A list needs only the names: the other texts of the accounts stay enciphered.
    std::vector<QX_KH::AccountSummary> summaries;
    kh().get_AccountSummaries(summaries, kind.value_or(Accounts::nd));
    printListed(summaries);
}

void Cli::search(const Arguments& args)
{
    args.allowOnly({"prompt"});
    // A key may be a piece of a secret: --prompt reads it like a password, so that it
    // stays out of the shell's history and the process list.
    const bool prompted = args.has("prompt");
    // With --prompt the key must not be an argument as well, so only FILE is expected.
    args.expectPositionals(prompted ? 1 : 2, "search FILE KEY, or search FILE --prompt");
    // The test of prompted comes first because there is no second positional with --prompt. A
    // blank key on the command line is refused before the file is opened.
    if (!prompted && isBlank(args.positionals()[1]))
        throw usageError("the search key is blank");
    open(args.positionals()[0]);
    // Asked for only after open(), so a script that pipes its input gives the key after anything
    // open() reads.
    const Secret key = prompted ? readSecret("Search key: ", "search key") : Secret(args.positionals()[1]);
    // A prompted key gets its first check here; one from the command line has already passed the
    // same test.
    if (isBlank(key.text()))
        throw usageError("the search key is blank");
    std::vector<Account> found;
    kh().find_Accounts(key.text(), found);
    printListed(found);
}

void Cli::show(const Arguments& args)
{
    args.allowOnly({"show-secret"});
    args.expectPositionals(2, "show FILE ID [--show-secret]");
    const int32_t id = parseId(args.positionals()[1]);
    const bool showSecret = args.has("show-secret");
    open(args.positionals()[0]);
    // The lookup reports a miss through the account it returns: an ID other than the one asked for
    // means that there is no such account.
    const Account account = kh().get_Account_ByID(id, Accounts::nd);
    if (account.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));

    const auto line = [&](std::string_view label, std::string_view value) {
        out_ << label << ": " << printable(value, true) << '\n';
    };
    const auto field = [&](const FieldInfo& info) {
        switch (info.type) {
        case FieldType::Text: {
            const std::string& text = textOf(account, info);
            // This one text is printed even when it is empty, and without regard to the secret
            // flag. Other texts are left out when empty, and a secret one is masked unless
            // --show-secret is given.
            if (info.slot == FieldSlot::Text && info.text == QX_KH::KindTextCount + 1)
                line(info.label, text);
            else if (!text.empty())
                line(info.label, info.secret && !showSecret ? Hidden : std::string_view(text));
            break;
        }
        case FieldType::Date: {
            const double date = dateOf(account, info);
            // An expiration can hold NoExpiration, which add and edit store in place of 0, so
            // comparing it with 0 would not tell whether one is set. For the other dates 0 means
            // unset.
            if (info.slot == FieldSlot::SecretCodeExpiration ? QX_KH::is_ValidDate(date) : date != 0)
                line(info.label, formatDate(date));
            break;
        }
        case FieldType::Flag:
            // Reads ThisIsMyAccount whatever info describes, just as applyChange writes it. A
            // second field of type Flag would need a way to tell the two apart, here and there.
            line(info.label, account.Common.ThisIsMyAccount ? "yes" : "no");
            break;
        }
    };
    line("ID", std::to_string(id));
    line("Kind", kindName(account.Type));
    // The kind's own fields are printed from inside this loop, so they appear only because
    // commonFields() holds the SecretCodeExpiration slot.
    for (const auto& info : commonFields()) {
        field(info);
        // The kind's own fields right after the credentials proper.
        if (info.slot == FieldSlot::SecretCodeExpiration) {
            for (const auto& own : kindFields(account.Type))
                field(own);
        }
    }
    showExtras(account.Extras, showSecret);
}

void Cli::showExtras(const QX_KH::AccountExtras& extras, bool showSecret)
{
    const bool twoFactor = !extras.TwoFactor.empty();
    out_ << "Two-factor: " << (twoFactor ? "yes" : "no") << '\n';
    // The address contains the secret itself, so without --show-secret only its presence is told.
    if (twoFactor && showSecret)
        out_ << "Two-factor address: " << printable(extras.TwoFactor, false) << '\n';
    for (const auto& custom : extras.Fields) {
        // A protected value is masked even when it is empty, unlike the secret texts in show,
        // which are left out then.
        const bool hidden = custom.Protected && !showSecret;
        out_ << "Field " << printable(custom.Name, false) << (custom.Protected ? " (protected)" : "") << ": "
             << (hidden ? std::string(Hidden) : printable(custom.Value, true)) << '\n';
    }
    for (const auto& attachment : extras.Attachments)
        out_ << "Attachment " << printable(attachment.Name, false) << ": " << attachment.Data.size() << " bytes\n";
}

void Cli::info(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "info FILE");
    const std::string path = open(args.positionals()[0]);
    out_ << "File: " << printable(path, false) << '\n';
    out_ << "Accounts: " << kh().get_PasswordsCount() << '\n';
    for (const auto kind : QX_KH::KindWalkOrder)
        out_ << "  " << kindName(kind) << ": " << kh().get_PasswordsCountSingle(kind) << '\n';

    const double now = QX_KH::nowDate();
    // Maps each secret code to the number of accounts that use it.
    std::unordered_map<std::string, int> uses;
    int expired = 0;
    std::vector<Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        kh().get_Accounts(accounts, kind);
        for (auto& account : accounts) {
            const double expiration = account.Common.Credentials.SecretCodeExpiration;
            if (QX_KH::is_ValidDate(expiration) && expiration < now)
                ++expired;
            // Accounts without a code are passed over, or they would all count as sharing the
            // empty one. The code can be moved out because the vector holds copies that are not
            // used again.
            if (!account.Common.Credentials.SecretCode.empty())
                ++uses[std::move(account.Common.Credentials.SecretCode)];
        }
    }
    int reused = 0;
    for (const auto& [code, count] : uses) {
        // Counts accounts, not codes: codes used 3, 1 and 2 times give 3 + 2 = 5.
        if (count > 1)
            reused += count;
    }
    out_ << "Reused secret codes: " << reused << '\n';
    out_ << "Expired secret codes: " << expired << '\n';
}

}  // namespace KhCli
