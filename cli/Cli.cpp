#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"
#include "Printable.h"

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>
#include <kh_health/BreachList.h>
#include <kh_health/HealthReport.h>
#include <kh_import/CsvImport.h>

#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>
#include <qx_kh/MasterPasswordRule.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

namespace KhCli {

using QX_KH::Account;
using QX_KH::Accounts;

using KhCsv::AccountCsv;
using KhCsv::commonFields;
using KhCsv::Csv;
using KhCsv::dateOf;
using KhCsv::FieldInfo;
using KhCsv::fieldForOption;
using KhCsv::FieldSlot;
using KhCsv::FieldType;
using KhCsv::formatDate;
using KhCsv::kindFields;
using KhCsv::kindFromName;
using KhCsv::kindName;
using KhCsv::kindNames;
using KhCsv::NoExpiration;
using KhCsv::parseDate;
using KhCsv::textOf;

namespace fs = std::filesystem;

namespace {

constexpr int32_t MaximumPasswordLength = 1000;
constexpr int32_t MaximumPasswordCount = 100000;
constexpr std::string_view Hidden = "********";

}  // namespace

// Turns control characters into visible escapes, so that a stored text can neither
// break the line layout nor send commands to the terminal. In multi-line mode a line
// break continues the value on an indented line.
std::string printable(std::string_view text, bool multiLine)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && multiLine) {
            shown += "\n    ";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t' && multiLine) {
            shown += '\t';
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control character in UTF-8.
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[++i]));
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

namespace {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

int32_t parseNumber(const std::string& text, int32_t lowest, int32_t highest, const std::string& what)
{
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < lowest || value > highest)
        throw usageError(what + " must be a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not '" + text + "'");
    return value;
}

int32_t parseId(const std::string& text)
{
    return parseNumber(text, 1, std::numeric_limits<int32_t>::max(), "the account ID");
}

Accounts parseKind(const std::string& text)
{
    if (const auto kind = kindFromName(text))
        return *kind;
    throw usageError("unknown kind '" + text + "'; the kinds are " + kindNames());
}

std::string fullPath(const std::string& file)
{
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    return error ? file : path.lexically_normal().string();
}

// The options that set fields, checked against one kind and applied to an account.
struct FieldChanges {
    struct Change {
        const FieldInfo* field;
        std::string value;
    };
    std::vector<Change> changes;
    std::vector<const FieldInfo*> prompted;
    int32_t generateLength = 0;
};

// Options that add and edit take besides the fields.
constexpr std::string_view GenerateOption = "generate";
constexpr std::string_view PromptOption = "prompt";

bool namesAnyField(std::string_view option)
{
    if (option == "url" || fieldForOption(option, Accounts::nd) != nullptr)
        return true;
    return std::any_of(QX_KH::KindTable.begin(), QX_KH::KindTable.end(),
                       [&](const QX_KH::KindInfo& kind) { return fieldForOption(option, kind.Kind) != nullptr; });
}

const FieldInfo& fieldOfKind(const std::string& option, Accounts kind)
{
    const FieldInfo* field = fieldForOption(option, kind);
    if (field != nullptr)
        return *field;
    if (namesAnyField(option))
        throw usageError("--" + option + " is no field of " + kindName(kind) + " accounts");
    throw usageError("unknown option --" + option);
}

// Reads the field options of add and edit; `ignored` are options the caller handles.
FieldChanges readFieldChanges(const Arguments& args, Accounts kind, std::initializer_list<std::string_view> ignored)
{
    FieldChanges result;
    bool promptsSecretCode = false;
    std::vector<const FieldInfo*> set;
    const auto setOnce = [&](const FieldInfo& field) {
        if (std::find(set.begin(), set.end(), &field) != set.end())
            throw usageError("the field " + std::string(field.option) + " is given more than once");
        set.push_back(&field);
    };
    for (const auto& [option, value] : args.options()) {
        if (std::find(ignored.begin(), ignored.end(), option) != ignored.end())
            continue;
        if (option == GenerateOption) {
            if (result.generateLength != 0)
                throw usageError("option --generate given more than once");
            result.generateLength = parseNumber(value, 1, MaximumPasswordLength, "the length of --generate");
            continue;
        }
        if (option == PromptOption) {
            const FieldInfo& field = fieldOfKind(value, kind);
            if (field.type != FieldType::Text)
                throw usageError("--prompt takes a text field, not " + value);
            setOnce(field);
            promptsSecretCode = promptsSecretCode || field.option == "secret-code";
            result.prompted.push_back(&field);
            continue;
        }
        const FieldInfo& field = fieldOfKind(option, kind);
        if (field.secret)
            throw usageError("--" + option +
                             " is a secret and is not taken from the command line, where others can read it; "
                             "use --prompt " +
                             std::string(field.option) +
                             (field.option == "secret-code" ? " or --generate LENGTH" : ""));
        if (field.type == FieldType::Date && !parseDate(value))
            throw usageError("--" + option + " needs a date as YYYY-MM-DD, not '" + value + "'");
        if (field.type == FieldType::Flag && value != "yes" && value != "no")
            throw usageError("--" + option + " takes yes or no, not '" + value + "'");
        setOnce(field);
        result.changes.push_back({&field, value});
    }
    if (promptsSecretCode && result.generateLength != 0)
        throw usageError("--generate and --prompt secret-code both set the secret code");
    return result;
}

void applyChange(Account& account, const FieldInfo& field, const std::string& value)
{
    switch (field.type) {
    case FieldType::Text:
        textOf(account, field) = value;
        break;
    case FieldType::Date: {
        const double date = *parseDate(value);
        dateOf(account, field) = date == 0 && field.slot == FieldSlot::SecretCodeExpiration ? NoExpiration : date;
        break;
    }
    case FieldType::Flag:
        account.Common.ThisIsMyAccount = value == "yes";
        break;
    }
}

// Every account of the loaded file in the alphabetical kind order, one kind at a time
// so that only one kind's copies are held at once, then the accounts of a kind that has
// no name (which no kind list holds) in stored order.
template <typename F>
void forEachAccount(QX_KH::KH& kh, F&& visit)
{
    const int32_t highest = kh.get_AccountNewID() - 1;
    std::vector<bool> seen(static_cast<size_t>(std::max(highest, 0)) + 1, false);
    size_t seenCount = 0;
    std::vector<Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        kh.get_Accounts(accounts, kind);
        for (const auto& account : accounts) {
            const auto id = static_cast<size_t>(account.Common.ID);
            if (id < seen.size() && !seen[id]) {
                seen[id] = true;
                ++seenCount;
            }
            visit(account);
        }
    }
    accounts.clear();
    accounts.shrink_to_fit();
    if (seenCount == static_cast<size_t>(std::max(highest, 0)))
        return;
    for (int32_t id = 1; id <= highest; ++id) {
        if (seen[static_cast<size_t>(id)])
            continue;
        const Account account = kh.get_Account_ByID(id, Accounts::nd);
        if (account.Common.ID == id)
            visit(account);
    }
}

// A random password of the length; a failure rather than an empty secret when the
// system's random source fails.
std::string randomPassword(const QX_KH::KH& kh, int32_t length)
{
    std::string password = kh.get_RandomPassword(length);
    if (password.size() != static_cast<size_t>(length))
        throw failure("the system's random source failed; nothing was changed");
    return password;
}

std::string masterPasswordRefusal(QX_KH::MasterPasswordVerdict verdict)
{
    using QX_KH::MasterPasswordVerdict;
    switch (verdict) {
    case MasterPasswordVerdict::Acceptable:
        break;
    case MasterPasswordVerdict::Empty:
        return "the master password is empty";
    case MasterPasswordVerdict::TooShort:
        return "the master password must have at least " + std::to_string(QX_KH::MasterPasswordMinimum) +
               " characters (blanks at either end do not count)";
    case MasterPasswordVerdict::TooLong:
        return "the master password must have at most " + std::to_string(QX_KH::MasterPasswordMaximum) +
               " characters, so that Keyhold's master password window can take it too";
    case MasterPasswordVerdict::NotText:
        return "the master password is not UTF-8 text, which Keyhold's master password window cannot take";
    }
    return {};
}

}  // namespace

Cli::Cli(std::istream& input, int inputFd, std::ostream& out, std::ostream& err)
    : out_(out), err_(err), secrets_(input, inputFd, err)
{
}

std::string Cli::usage()
{
    return "Usage: kh-cli COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n"
           "  create FILE                    create a new password file\n"
           "  ls FILE [--kind KIND]          list the accounts (ID, kind, account name, description)\n"
           "  search FILE KEY                list the accounts with a text that contains KEY\n"
           "  show FILE ID [--show-secret]   show one account; secrets only with --show-secret\n"
           "  add FILE --kind KIND --name NAME [FIELD OPTIONS] [--generate LENGTH] [--prompt FIELD]...\n"
           "                                 add an account\n"
           "  edit FILE ID [FIELD OPTIONS] [--generate LENGTH] [--prompt FIELD]...\n"
           "                                 change fields of an account\n"
           "  rm FILE ID                     remove an account\n"
           "  export FILE [--spreadsheet-safe]\n"
           "                                 write every account as CSV, secrets included; with\n"
           "                                 --spreadsheet-safe, texts starting with = + - @ get a '\n"
           "  import FILE CSV [--from FORMAT]  add the accounts of a CSV file: written by export, or\n"
           "                                 by keepassxc, bitwarden or a browser (found from its header)\n"
           "  generate [-n COUNT] [-l LENGTH]  print random passwords (1 of 10 characters)\n"
           "  passwd FILE                    change the master password\n"
           "  info FILE                      count accounts per kind, reused and expired secret codes\n"
           "  health FILE [--json] [--breaches LIST]\n"
           "                                 rate every secret code and list its problems (weak,\n"
           "                                 holds-name, reused, expired, expiring, old, breached),\n"
           "                                 worst first; LIST: a sorted HASH:COUNT breached-password file\n"
           "  merge FILE OTHER...            merge the accounts of other password files into FILE\n"
           "\n"
           "Field options: --description, --notes, --email, --expires YYYY-MM-DD, --mine yes|no,\n"
           "--remind-phrase, --public-key, --key-notes, --first-name, --last-name, --owner-email,\n"
           "--url (the kind's link) and the fields of the kind (--web-site-name, --bank-name, ...).\n"
           "Secrets (secret-code, remind-answer, private-key, outgoing-password, pin) are never\n"
           "taken from the command line: --prompt FIELD asks for them, --generate LENGTH makes a\n"
           "random secret code. --prompt takes any text field, such as cc-number or account-number.\n"
           "The key fields are named as Keyhold's editor captions them.\n"
           "Master passwords: 5 to 128 characters, blanks at either end removed.\n"
           "\n"
           "Kinds: " +
           kindNames() +
           " (any letter case).\n"
           "ID: the number that ls shows; it changes when accounts are added or removed.\n"
           "The master password and prompted fields are read from the terminal without echo, or\n"
           "line by line from standard input when it is not a terminal.\n"
           "Exit status: 0 success, 1 failure (wrong password, missing account), 2 bad usage.\n";
}

int Cli::run(std::span<const std::string> words)
{
    if (words.empty()) {
        err_ << usage();
        return static_cast<int>(ExitStatus::Usage);
    }
    const std::string& command = words[0];
    const auto rest = words.subspan(1);
    try {
        if (command == "help" || command == "--help" || command == "-h") {
            out_ << usage();
        } else if (command == "create") {
            create(Arguments(rest));
        } else if (command == "ls") {
            list(Arguments(rest));
        } else if (command == "search") {
            search(Arguments(rest));
        } else if (command == "show") {
            show(Arguments(rest, {"show-secret"}));
        } else if (command == "add") {
            add(Arguments(rest));
        } else if (command == "edit") {
            edit(Arguments(rest));
        } else if (command == "rm") {
            remove(Arguments(rest));
        } else if (command == "export") {
            exportCsv(Arguments(rest, {"spreadsheet-safe"}));
        } else if (command == "import") {
            importCsv(Arguments(rest));
        } else if (command == "generate") {
            generate(Arguments(rest, {}, {{'n', "count"}, {'l', "length"}}));
        } else if (command == "passwd") {
            passwd(Arguments(rest));
        } else if (command == "health") {
            health(Arguments(rest, {"json"}));
        } else if (command == "info") {
            info(Arguments(rest));
        } else if (command == "merge") {
            merge(Arguments(rest));
        } else {
            throw usageError("unknown command '" + command + "'; 'kh-cli help' lists the commands");
        }
        out_.flush();
        if (!out_)
            throw failure("cannot write the output");
    } catch (const CliError& error) {
        err_ << "kh-cli: " << error.what() << '\n';
        return static_cast<int>(error.status());
    } catch (const std::exception& error) {
        err_ << "kh-cli: " << error.what() << '\n';
        return static_cast<int>(ExitStatus::Failure);
    }
    return static_cast<int>(ExitStatus::Success);
}

Secret Cli::readSecret(const std::string& prompt, const std::string& what)
{
    Secret secret;
    if (!secrets_.read(prompt, secret))
        throw failure("no " + what + " given");
    return secret;
}

Secret Cli::readNewMasterPassword(const std::string& prompt)
{
    const Secret typed = readSecret(prompt, "master password");
    const Secret repeated = readSecret("Repeat the master password: ", "repeated master password");
    // The same rule as the main program's window, so that a file made here opens there.
    const QX_KH::MasterPasswordCheck check = QX_KH::checkMasterPassword(typed.text());
    if (check.verdict != QX_KH::MasterPasswordVerdict::Acceptable)
        throw failure(masterPasswordRefusal(check.verdict));
    if (QX_KH::trimMasterPassword(repeated.text()) != check.password)
        throw failure("the two master passwords differ");
    return Secret(std::string(check.password));
}

QX_KH::LoadResult Cli::withEarlierBlanks(const Secret& typed,
                                         const std::function<QX_KH::LoadResult(const std::string&)>& attempt)
{
    // Blanks at either end are no part of a master password, as in the main program;
    // a file made by an earlier kh-cli may still have them in its password.
    const Secret usual{std::string(QX_KH::trimMasterPassword(typed.text()))};
    const QX_KH::LoadResult result = attempt(usual.text());
    if (result == QX_KH::LoadResult::WrongPassword && usual.text().size() != typed.text().size())
        return attempt(typed.text());
    return result;
}

std::string Cli::open(const std::string& file, const std::string& prompt)
{
    std::error_code error;
    const auto status = fs::status(file, error);
    if (!fs::exists(status))
        throw failure(file + ": no such file");
    if (fs::is_directory(status))
        throw failure(file + " is a folder, not a password file");
    const std::string path = fullPath(file);
    const Secret password = readSecret(prompt, "master password");
    const QX_KH::LoadResult loaded = withEarlierBlanks(password, [&](const std::string& text) {
        kh_.load_KHFile(path, text);
        return kh_.get_LastLoadResult();
    });
    if (loaded != QX_KH::LoadResult::Opened) {
        switch (loaded) {
        case QX_KH::LoadResult::Damaged:
            throw failure(file + ": the file is damaged or was changed by another program");
        case QX_KH::LoadResult::Unreadable:
            throw failure("cannot read " + file);
        default:
            throw failure("wrong master password for " + file);
        }
    }
    return path;
}

void Cli::checkUnchanged(const std::string& file) const
{
    // The store took the file's stamp just before it read it: a change made while it
    // read is noticed too.
    if (QX_KH::DiskStamp::of(kh_.get_FullFileName()) != kh_.get_LoadedStamp())
        throw failure(file + " changed on disk after kh-cli read it (another program or a synchronisation "
                             "service wrote it); nothing was written: run the command again");
}

void Cli::save(const std::string& file)
{
    checkUnchanged(file);
    if (kh_.save_KHFile())
        return;
    // The store reloads the file after writing it: a store that is no longer loaded wrote
    // the new file and could not read it back.
    if (!kh_.isLoaded())
        throw failure("the file " + file + " changed, but reading it back failed; check it with kh-cli ls");
    throw failure("cannot save " + file + "; the file is unchanged");
}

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

void Cli::create(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "create FILE");
    const std::string& file = args.positionals()[0];
    const std::string path = fullPath(file);
    // Claim the name first, so that no file that appears meanwhile is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw failure(file + " already exists");
        throw failure("cannot create " + file + ": " + std::strerror(errno));
    }
    ::close(fd);
    try {
        const Secret password = readNewMasterPassword("New master password: ");
        if (!kh_.create_KHFile(path, password.text()))
            throw failure("cannot create " + file);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    out_ << "Created " << file << '\n';
}

void Cli::list(const Arguments& args)
{
    args.allowOnly({"kind"});
    args.expectPositionals(1, "ls FILE [--kind KIND]");
    const auto kindText = args.value("kind");
    const std::optional<Accounts> kind = kindText ? std::optional(parseKind(*kindText)) : std::nullopt;
    open(args.positionals()[0]);
    // A list needs only the names: the other texts of the accounts stay enciphered.
    std::vector<QX_KH::AccountSummary> summaries;
    kh_.get_AccountSummaries(summaries, kind.value_or(Accounts::nd));
    printListed(summaries);
}

void Cli::search(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(2, "search FILE KEY");
    const std::string& key = args.positionals()[1];
    if (isBlank(key))
        throw usageError("the search key is blank");
    open(args.positionals()[0]);
    std::vector<Account> found;
    kh_.find_Accounts(key, found);
    printListed(found);
}

void Cli::show(const Arguments& args)
{
    args.allowOnly({"show-secret"});
    args.expectPositionals(2, "show FILE ID [--show-secret]");
    const int32_t id = parseId(args.positionals()[1]);
    const bool showSecret = args.has("show-secret");
    open(args.positionals()[0]);
    const Account account = kh_.get_Account_ByID(id, Accounts::nd);
    if (account.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));

    const auto line = [&](std::string_view label, std::string_view value) {
        out_ << label << ": " << printable(value, true) << '\n';
    };
    const auto field = [&](const FieldInfo& info) {
        switch (info.type) {
        case FieldType::Text: {
            const std::string& text = textOf(account, info);
            if (info.slot == FieldSlot::Text && info.text == QX_KH::KindTextCount + 1)
                line(info.label, text);
            else if (!text.empty())
                line(info.label, info.secret && !showSecret ? Hidden : std::string_view(text));
            break;
        }
        case FieldType::Date: {
            const double date = dateOf(account, info);
            if (info.slot == FieldSlot::SecretCodeExpiration ? QX_KH::is_ValidDate(date) : date != 0)
                line(info.label, formatDate(date));
            break;
        }
        case FieldType::Flag:
            line(info.label, account.Common.ThisIsMyAccount ? "yes" : "no");
            break;
        }
    };
    line("ID", std::to_string(id));
    line("Kind", kindName(account.Type));
    for (const auto& info : commonFields()) {
        field(info);
        // The kind's own fields right after the credentials proper.
        if (info.slot == FieldSlot::SecretCodeExpiration) {
            for (const auto& own : kindFields(account.Type))
                field(own);
        }
    }
}

void Cli::add(const Arguments& args)
{
    args.expectPositionals(1, "add FILE --kind KIND --name NAME [FIELD OPTIONS]");
    const auto kindText = args.value("kind");
    if (!kindText)
        throw usageError("add needs --kind KIND; the kinds are " + kindNames());
    const Accounts kind = parseKind(*kindText);
    const auto name = args.value("name");
    if (!name)
        throw usageError("add needs --name NAME, the account name");
    if (isBlank(*name))
        throw usageError("the account name is blank");
    const FieldChanges changes = readFieldChanges(args, kind, {"kind"});

    const std::string& file = args.positionals()[0];
    open(file);
    Account account;
    account.Type = kind;
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    for (const auto& change : changes.changes)
        applyChange(account, *change.field, change.value);
    for (const FieldInfo* field : changes.prompted)
        textOf(account, *field) = readSecret(std::string(field->label) + ": ", std::string(field->label)).text();
    if (changes.generateLength > 0)
        account.Common.Credentials.SecretCode = randomPassword(kh_, changes.generateLength);
    storeAndSave(account, file, "Added");
}

void Cli::storeAndSave(Account& account, const std::string& file, std::string_view done)
{
    if (!kh_.set_Account(account))
        throw failure("cannot store the account: a text is too long for the file");
    const int32_t id = account.Common.ID;
    int32_t other = 0;
    const bool reused = kh_.exists_Password(account.Common.Credentials.SecretCode, other, id);
    save(file);
    out_ << done << " account " << id << '\n';
    if (reused)
        err_ << "kh-cli: note: account " << other << " has the same secret code\n";
}

void Cli::edit(const Arguments& args)
{
    args.expectPositionals(2, "edit FILE ID [FIELD OPTIONS]");
    const int32_t id = parseId(args.positionals()[1]);
    if (args.has("kind"))
        throw usageError("the kind of an account cannot be changed");
    if (args.options().empty())
        throw usageError("nothing to change; give field options such as --description TEXT");
    // Check what can be checked before the kind is known.
    for (const auto& [option, value] : args.options()) {
        if (option == GenerateOption)
            continue;
        if (!namesAnyField(option == PromptOption ? value : option))
            throw usageError("unknown " + (option == PromptOption ? "field " + value : "option --" + option));
    }
    const auto name = args.value("name");
    if (name && isBlank(*name))
        throw usageError("the account name is blank");

    const std::string& file = args.positionals()[0];
    open(file);
    Account account = kh_.get_Account_ByID(id, Accounts::nd);
    if (account.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    const FieldChanges changes = readFieldChanges(args, account.Type, {});
    for (const auto& change : changes.changes)
        applyChange(account, *change.field, change.value);
    for (const FieldInfo* field : changes.prompted)
        textOf(account, *field) = readSecret(std::string(field->label) + ": ", std::string(field->label)).text();
    if (changes.generateLength > 0)
        account.Common.Credentials.SecretCode = randomPassword(kh_, changes.generateLength);
    if (isBlank(account.Common.Credentials.AccountName))
        throw usageError("the account name is blank");
    storeAndSave(account, file, "Changed");
}

void Cli::remove(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(2, "rm FILE ID");
    const int32_t id = parseId(args.positionals()[1]);
    const std::string& file = args.positionals()[0];
    open(file);
    if (kh_.get_Account_ByID(id, Accounts::nd).Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    kh_.delete_Account(id, Accounts::nd);
    save(file);
    out_ << "Removed account " << id << '\n';
}

void Cli::exportCsv(const Arguments& args)
{
    args.allowOnly({"spreadsheet-safe"});
    args.expectPositionals(1, "export FILE [--spreadsheet-safe]");
    const bool spreadsheetSafe = args.has("spreadsheet-safe");
    open(args.positionals()[0]);
    err_ << "kh-cli: warning: the CSV holds every secret in the clear; keep it out of shared folders and delete it "
            "when done"
         << (spreadsheetSafe ? "" : " (--spreadsheet-safe keeps spreadsheets from running texts as formulas)")
         << '\n';
    out_ << Csv::formatRow(AccountCsv::header());
    forEachAccount(kh_, [&](const Account& account) {
        Csv::Row row = AccountCsv::toRow(account);
        if (spreadsheetSafe) {
            for (auto& field : row)
                field = Csv::spreadsheetSafe(std::move(field));
        }
        out_ << Csv::formatRow(row);
    });
}

void Cli::importCsv(const Arguments& args)
{
    args.allowOnly({"from"});
    args.expectPositionals(2, "import FILE CSV [--from FORMAT]");
    const std::string& file = args.positionals()[0];
    const std::string& csvFile = args.positionals()[1];
    std::optional<KhImport::Format> format;
    if (const auto name = args.value("from")) {
        format = KhImport::formatFromName(*name);
        if (!format)
            throw usageError("unknown format '" + *name + "'; the formats are " + KhImport::formatNames());
    }
    const auto openCsv = [&] {
        std::ifstream csv(csvFile, std::ios::binary);
        if (!csv)
            throw failure("cannot read " + csvFile);
        return csv;
    };
    const auto refuse = [&](const KhImport::ImportProblem& problem) {
        return failure(csvFile + ", line " + std::to_string(problem.line) + ": " + problem.message +
                       "; nothing was imported");
    };

    // The whole CSV is read and checked before the password file is touched.
    KhImport::ImportPreview preview;
    KhImport::ImportProblem problem;
    {
        std::ifstream csv = openCsv();
        if (!KhImport::CsvImport::preview(csv, format, preview, problem))
            throw refuse(problem);
    }
    for (const auto& skipped : preview.skipped)
        err_ << "kh-cli: " << csvFile << ", line " << skipped.line << " skipped: " << skipped.reason << '\n';
    if (preview.skippedCount > preview.skipped.size())
        err_ << "kh-cli: " << (preview.skippedCount - preview.skipped.size()) << " more lines skipped\n";

    open(file);
    size_t added = 0;
    std::ifstream csv = openCsv();
    if (!KhImport::CsvImport::addAll(csv, preview.format, kh_, added, problem))
        throw refuse(problem);
    save(file);
    out_ << "Imported " << added << (added == 1 ? " account\n" : " accounts\n");
}

void Cli::generate(const Arguments& args)
{
    args.allowOnly({"count", "length"});
    args.expectPositionals(0, "generate [-n COUNT] [-l LENGTH]");
    const auto count = args.value("count");
    const auto length = args.value("length");
    const int32_t many = count ? parseNumber(*count, 1, MaximumPasswordCount, "COUNT") : 1;
    const int32_t size = length ? parseNumber(*length, 1, MaximumPasswordLength, "LENGTH") : 10;
    std::vector<std::string> passwords;
    kh_.get_TrainPasswords(many, size, passwords);
    if (passwords.size() != static_cast<size_t>(many) ||
        std::any_of(passwords.begin(), passwords.end(),
                    [&](const std::string& password) { return password.size() != static_cast<size_t>(size); }))
        throw failure("the system's random source failed");
    for (const auto& password : passwords)
        out_ << password << '\n';
}

void Cli::passwd(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "passwd FILE");
    const std::string& file = args.positionals()[0];
    const std::string path = open(file, "Current master password: ");
    const Secret password = readNewMasterPassword("New master password: ");
    // The store re-enciphers every account under the new password and a fresh salt and
    // replaces the file all or nothing (through a link, its target).
    checkUnchanged(file);
    if (!kh_.change_MasterPassword(password.text())) {
        if (kh_.isLoaded())
            throw failure("cannot write the new " + file + "; the file is unchanged");
        throw failure(file + " was written under the new password but could not be read back");
    }
    out_ << "Changed the master password of " << file << '\n';
}

void Cli::info(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "info FILE");
    const std::string path = open(args.positionals()[0]);
    out_ << "File: " << printable(path, false) << '\n';
    out_ << "Accounts: " << kh_.get_PasswordsCount() << '\n';
    for (const auto kind : QX_KH::KindWalkOrder)
        out_ << "  " << kindName(kind) << ": " << kh_.get_PasswordsCountSingle(kind) << '\n';

    const double now = QX_KH::nowDate();
    std::unordered_map<std::string, int> uses;
    int expired = 0;
    std::vector<Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        kh_.get_Accounts(accounts, kind);
        for (auto& account : accounts) {
            const double expiration = account.Common.Credentials.SecretCodeExpiration;
            if (QX_KH::is_ValidDate(expiration) && expiration < now)
                ++expired;
            if (!account.Common.Credentials.SecretCode.empty())
                ++uses[std::move(account.Common.Credentials.SecretCode)];
        }
    }
    int reused = 0;
    for (const auto& [code, count] : uses) {
        if (count > 1)
            reused += count;
    }
    out_ << "Reused secret codes: " << reused << '\n';
    out_ << "Expired secret codes: " << expired << '\n';
}

namespace {

// A text as a JSON string, quotes included.
std::string jsonText(std::string_view text)
{
    std::string quoted = "\"";
    char escape[8];
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string problemList(const KhHealth::Finding& finding, std::string_view separator, bool quoted)
{
    std::string list;
    for (const auto problem : KhHealth::AllProblems) {
        if (!finding.has(problem))
            continue;
        if (!list.empty())
            list += separator;
        list += quoted ? jsonText(KhHealth::problemKey(problem)) : std::string(KhHealth::problemKey(problem));
    }
    return list;
}

}  // namespace

void Cli::health(const Arguments& args)
{
    args.allowOnly({"json", "breaches"});
    args.expectPositionals(1, "health FILE [--json] [--breaches LIST]");
    KhHealth::BreachList breaches;
    const auto breachFile = args.value("breaches");
    if (breachFile && !breaches.open(*breachFile))
        throw failure(breaches.error());
    open(args.positionals()[0]);
    const double now = QX_KH::nowDate();
    const KhHealth::HealthReport report = KhHealth::checkHealth(kh_, now, breachFile ? &breaches : nullptr);
    if (!report.breachError.empty())
        throw failure(report.breachError);

    if (args.has("json")) {
        out_ << "{\"accounts\": [";
        for (size_t i = 0; i < report.findings.size(); ++i) {
            const auto& f = report.findings[i];
            out_ << (i == 0 ? "\n" : ",\n") << "  {\"id\": " << f.id << ", \"kind\": " << jsonText(kindName(f.kind))
                 << ", \"name\": " << jsonText(f.accountName) << ", \"description\": " << jsonText(f.description)
                 << ", \"score\": " << f.strength.score << ", \"rating\": " << jsonText(KhHealth::ratingWord(f.strength.score))
                 << ", \"guesses_log10\": " << std::round(f.strength.guessesLog10 * 10) / 10
                 << ", \"problems\": [" << problemList(f, ", ", true) << "], \"reused_with\": [";
            for (size_t k = 0; k < f.reusedWith.size(); ++k)
                out_ << (k == 0 ? "" : ", ") << f.reusedWith[k];
            out_ << "], \"expires\": " << jsonText(f.expiration > 0 ? formatDate(f.expiration) : "")
                 << ", \"modified\": " << jsonText(f.modified > 0 ? formatDate(f.modified) : "")
                 << ", \"breach_count\": " << f.breachCount << '}';
        }
        out_ << "\n], \"summary\": {\"accounts\": " << report.findings.size();
        for (const auto problem : KhHealth::AllProblems)
            out_ << ", " << jsonText(KhHealth::problemKey(problem)) << ": " << report.count(problem);
        out_ << "}}\n";
        return;
    }
    for (const auto& f : report.findings) {
        std::string problems = problemList(f, ",", false);
        if (!f.reusedWith.empty()) {
            problems += " (same as";
            for (const int32_t other : f.reusedWith)
                problems += " " + std::to_string(other);
            problems += ")";
        }
        out_ << f.id << '\t' << kindName(f.kind) << '\t' << printable(f.accountName, false) << '\t'
             << KhHealth::ratingWord(f.strength.score) << '\t' << (problems.empty() ? "-" : problems) << '\n';
    }
    out_ << "Checked " << report.findings.size() << " secret codes:";
    for (const auto problem : KhHealth::AllProblems)
        out_ << ' ' << KhHealth::problemKey(problem) << ' ' << report.count(problem);
    out_ << '\n';
}

}  // namespace KhCli
