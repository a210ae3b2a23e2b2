// The subcommands that write a file: create, add, edit, rm and passwd.
#include "Cli.h"

#include "ArgumentValues.h"
#include "Arguments.h"
#include "CliError.h"
#include "TwoFactor.h"

#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>
#include <qx_kh/Kinds.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace KhCli {

using QX_KH::Account;
using QX_KH::Accounts;

using KhCsv::dateOf;
using KhCsv::FieldInfo;
using KhCsv::fieldForOption;
using KhCsv::FieldSlot;
using KhCsv::FieldType;
using KhCsv::kindName;
using KhCsv::kindNames;
using KhCsv::NoExpiration;
using KhCsv::parseDate;
using KhCsv::textOf;

namespace {

// The options that set fields, checked against one kind and applied to an account.
struct FieldChanges {
    // A checked option waiting to be applied. The value has passed the test for its field's type
    // in readFieldChanges, and applyChange relies on that.
    struct Change {
        const FieldInfo* field;
        std::string value;
    };
    std::vector<Change> changes;
    // Fields whose text is asked for later, by readPrompted, in the order of the options.
    std::vector<const FieldInfo*> prompted;
    // 0 means that --generate was not given; a length from the user is at least 1.
    int32_t generateLength = 0;
    bool promptTwoFactor = false;
    bool removeTwoFactor = false;
};

// Options that add and edit take besides the fields.
constexpr std::string_view GenerateOption = "generate";
constexpr std::string_view PromptOption = "prompt";
constexpr std::string_view RemoveTwoFactorOption = "remove-two-factor";
// What --prompt names for the two-factor secret, which is no field of the layout.
constexpr std::string_view TwoFactorField = "two-factor";

// Tells whether the option is a field of at least one kind. This lets edit catch a misspelt option
// before the file is open and the account's kind is known.
bool namesAnyField(std::string_view option)
{
    if (option == "url" || fieldForOption(option, Accounts::nd) != nullptr)
        return true;
    return std::any_of(QX_KH::KindTable.begin(), QX_KH::KindTable.end(),
                       [&](const QX_KH::KindInfo& kind) { return fieldForOption(option, kind.Kind) != nullptr; });
}

// Never returns without a field: an option that belongs to another kind and one that belongs to
// none get different messages. The reference leads to the shared description of the field, whose
// address setOnce compares.
const FieldInfo& fieldOfKind(const std::string& option, Accounts kind)
{
    const FieldInfo* field = fieldForOption(option, kind);
    if (field != nullptr)
        return *field;
    if (namesAnyField(option))
        throw usageError("--" + option + " is no field of " + kindName(kind) + " accounts");
    throw usageError("unknown option --" + option);
}

// The two-factor options of add and edit, checked before the file is opened: at most one
// --prompt two-factor, and not with --remove-two-factor.
void checkTwoFactorOptions(const Arguments& args)
{
    // Counted here because readFieldChanges merely sets a flag for the two-factor secret, so a
    // repeated option would go unnoticed there.
    const auto prompts = std::count_if(args.options().begin(), args.options().end(), [](const auto& option) {
        return option.first == PromptOption && option.second == TwoFactorField;
    });
    if (prompts > 1)
        throw usageError("the field two-factor is given more than once");
    if (prompts > 0 && args.has(RemoveTwoFactorOption))
        throw usageError("--prompt two-factor and --remove-two-factor both set the two-factor secret");
}

// Reads the field options of add and edit; `ignored` are options the caller handles.
FieldChanges readFieldChanges(const Arguments& args, Accounts kind, std::initializer_list<std::string_view> ignored)
{
    FieldChanges result;
    bool promptsSecretCode = false;
    std::vector<const FieldInfo*> set;
    // Compares fields by address, so it also catches a field set in two ways, such as
    // --description TEXT together with --prompt description.
    const auto setOnce = [&](const FieldInfo& field) {
        if (std::find(set.begin(), set.end(), &field) != set.end())
            throw usageError("the field " + std::string(field.option) + " is given more than once");
        set.push_back(&field);
    };
    for (const auto& [option, value] : args.options()) {
        if (std::find(ignored.begin(), ignored.end(), option) != ignored.end())
            continue;
        if (option == GenerateOption) {
            // Works as a test for a repeated option because parseNumber is given 1 as the lowest
            // length, so 0 can only mean not given yet.
            if (result.generateLength != 0)
                throw usageError("option --generate given more than once");
            result.generateLength = parseNumber(value, 1, MaximumPasswordLength, "the length of --generate");
            continue;
        }
        if (option == RemoveTwoFactorOption) {
            result.removeTwoFactor = true;
            continue;
        }
        // Must come before the general --prompt branch: two-factor is no field of the layout, and
        // fieldOfKind would refuse it.
        if (option == PromptOption && value == TwoFactorField) {
            result.promptTwoFactor = true;
            continue;
        }
        if (option == PromptOption) {
            const FieldInfo& field = fieldOfKind(value, kind);
            // What is typed is stored as text without being parsed, so date and flag fields are
            // not open to --prompt.
            if (field.type != FieldType::Text)
                throw usageError("--prompt takes a text field, not " + value);
            setOnce(field);
            promptsSecretCode = promptsSecretCode || field.option == "secret-code";
            result.prompted.push_back(&field);
            continue;
        }
        const FieldInfo& field = fieldOfKind(option, kind);
        // The message names the field to prompt for, and offers --generate as well when the field
        // is the secret code.
        if (field.secret)
            throw usageError("--" + option +
                             " is a secret and is not taken from the command line, where others can read it; "
                             "use --prompt " +
                             std::string(field.option) +
                             (field.option == "secret-code" ? " or --generate LENGTH" : ""));
        // The date is parsed here only to check it. applyChange parses it again and counts on
        // getting a value.
        if (field.type == FieldType::Date && !parseDate(value))
            throw usageError("--" + option + " needs a date as YYYY-MM-DD, not '" + value + "'");
        // With only these two values let through, applyChange can take anything other than yes as
        // no.
        if (field.type == FieldType::Flag && value != "yes" && value != "no")
            throw usageError("--" + option + " takes yes or no, not '" + value + "'");
        setOnce(field);
        result.changes.push_back({&field, value});
    }
    // Checked after the loop because the two options may come in either order.
    if (promptsSecretCode && result.generateLength != 0)
        throw usageError("--generate and --prompt secret-code both set the secret code");
    return result;
}

// The prompted fields in the order given, then the two-factor secret, which takes the
// account's description and name as its label when it is a bare Base32 key.
void readPrompted(Account& account, const FieldChanges& changes,
                  const std::function<Secret(const std::string&, const std::string&)>& readSecret)
{
    // The Secret returned by readSecret lives until the end of this statement, so its text is
    // still there to be copied into the account and is wiped right after.
    for (const FieldInfo* field : changes.prompted)
        textOf(account, *field) = readSecret(std::string(field->label) + ": ", std::string(field->label)).text();
    if (changes.promptTwoFactor) {
        // The label comes from the account as it is by now, with the other changes applied: in
        // edit, --description New together with --prompt two-factor gives a bare key the label
        // New.
        const Secret typed =
            readSecret("Two-factor secret (otpauth:// address or Base32 key): ", "two-factor secret");
        account.Extras.TwoFactor =
            twoFactorAddress(typed.text(), account.Common.Description, account.Common.Credentials.AccountName);
    }
    // checkTwoFactorOptions has ruled out both flags at once, so this cannot clear an address that
    // was just typed.
    if (changes.removeTwoFactor)
        account.Extras.TwoFactor.clear();
}

void applyChange(Account& account, const FieldInfo& field, const std::string& value)
{
    switch (field.type) {
    case FieldType::Text:
        textOf(account, field) = value;
        break;
    case FieldType::Date: {
        // Dereferenced without a test, since readFieldChanges has refused every value that
        // parseDate does not take.
        const double date = *parseDate(value);
        // A date that parses to 0 means no date. The secret code's expiration has its own mark for
        // that, NoExpiration; the other date fields keep the 0, which show leaves out.
        dateOf(account, field) = date == 0 && field.slot == FieldSlot::SecretCodeExpiration ? NoExpiration : date;
        break;
    }
    case FieldType::Flag:
        account.Common.ThisIsMyAccount = value == "yes";
        break;
    }
}

// A random password of the length; a failure rather than an empty secret when the
// system's random source fails.
std::string randomPassword(const QX_KH::KH& kh, int32_t length)
{
    std::string password = kh.get_RandomPassword(length);
    // A failed random source shows as a password of the wrong length. Both callers come here
    // before storeAndSave, so nothing has been stored yet.
    if (password.size() != static_cast<size_t>(length))
        throw failure("the system's random source failed; nothing was changed");
    return password;
}

}  // namespace

void Cli::create(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "create FILE");
    const std::string& file = args.positionals()[0];
    const std::string path = fullPath(file);
    // Claim the name first, so that no file that appears meanwhile is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes open() fail with EEXIST when the name is taken, so testing for the file and
    // claiming it are one step.
    if (fd < 0) {
        if (errno == EEXIST)
            throw failure(file + " already exists");
        throw failure("cannot create " + file + ": " + std::strerror(errno));
    }
    ::close(fd);
    // From here on an empty file of our own holds the name. Any exception, be it differing
    // passwords or a failed creation, has to remove it, or the next create would report that the
    // file already exists.
    try {
        const Secret password = readNewMasterPassword("New master password: ");
        if (!kh().create_KHFile(path, password.text()))
            throw failure("cannot create " + file);
    } catch (...) {
        ::unlink(path.c_str());
        // Passes the original exception on, so that the user sees the real reason.
        throw;
    }
    out_ << "Created " << file << '\n';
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
    // Refused here because readFieldChanges accepts the option for edit's sake and would raise no
    // objection.
    if (args.has(RemoveTwoFactorOption))
        throw usageError("--remove-two-factor is for edit: a new account has no two-factor secret");
    checkTwoFactorOptions(args);
    // The kind is known from the command line, so all options are checked before the file is
    // opened. Only kind is ignored: name is a field like the others and reaches the account
    // through the changes.
    const FieldChanges changes = readFieldChanges(args, kind, {"kind"});

    const std::string& file = args.positionals()[0];
    open(file);
    Account account;
    account.Type = kind;
    // The starting value for a new account; an expiration among the options replaces it in the
    // loop below.
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    for (const auto& change : changes.changes)
        applyChange(account, *change.field, change.value);
    readPrompted(account, changes, [this](const std::string& prompt, const std::string& what) {
        return readSecret(prompt, what);
    });
    // Cannot overwrite a typed secret code, as --generate together with --prompt secret-code has
    // been refused.
    if (changes.generateLength > 0)
        account.Common.Credentials.SecretCode = randomPassword(kh(), changes.generateLength);
    storeAndSave(account, file, "Added");
}

void Cli::storeAndSave(Account& account, const std::string& file, std::string_view done)
{
    // Changes only the loaded store; the file on disk follows with save().
    if (!kh().set_Account(account))
        throw failure("cannot store the account: a text is too long for the file");
    // Read only after set_Account, because add hands over an account that has not been given an
    // ID.
    const int32_t id = account.Common.ID;
    int32_t other = 0;
    const bool reused = kh().exists_Password(account.Common.Credentials.SecretCode, other, id);
    save(file);
    out_ << done << " account " << id << '\n';
    // A shared secret code is worth a note but does not stop the command: by now the account is
    // saved.
    if (reused)
        err_ << "kh-cli: note: account " << other << " has the same secret code\n";
}

void Cli::edit(const Arguments& args)
{
    args.expectPositionals(2, "edit FILE ID [FIELD OPTIONS]");
    const int32_t id = parseId(args.positionals()[1]);
    // The kind decides which fields an account has. It gets its own message, since the check of
    // the options below would not explain why it is refused.
    if (args.has("kind"))
        throw usageError("the kind of an account cannot be changed");
    if (args.options().empty())
        throw usageError("nothing to change; give field options such as --description TEXT");
    // Check what can be checked before the kind is known.
    for (const auto& [option, value] : args.options()) {
        // These options are handled apart from the fields, so namesAnyField would not know them.
        if (option == GenerateOption || option == RemoveTwoFactorOption ||
            (option == PromptOption && value == TwoFactorField))
            continue;
        // For --prompt the field's name is the value, otherwise it is the option itself. A field
        // of some other kind passes here and is refused by readFieldChanges once the account's
        // kind is known.
        if (!namesAnyField(option == PromptOption ? value : option))
            throw usageError("unknown " + (option == PromptOption ? "field " + value : "option --" + option));
    }
    checkTwoFactorOptions(args);
    const auto name = args.value("name");
    if (name && isBlank(*name))
        throw usageError("the account name is blank");

    const std::string& file = args.positionals()[0];
    open(file);
    Account account = kh().get_Account_ByID(id, Accounts::nd);
    if (account.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    // Needs the stored account's kind, so it has to wait until the file is open. A refusal here
    // still leaves the file as it was.
    const FieldChanges changes = readFieldChanges(args, account.Type, {});
    for (const auto& change : changes.changes)
        applyChange(account, *change.field, change.value);
    readPrompted(account, changes, [this](const std::string& prompt, const std::string& what) {
        return readSecret(prompt, what);
    });
    if (changes.generateLength > 0)
        account.Common.Credentials.SecretCode = randomPassword(kh(), changes.generateLength);
    // The earlier check sees only --name. This one also covers a name typed at a prompt, and an
    // account already stored with a blank name, which cannot be edited without giving it one.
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
    // Looked up first, so that an unknown ID is reported as a failure instead of being announced
    // as removed.
    if (kh().get_Account_ByID(id, Accounts::nd).Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    // Takes the account out of the loaded store; the file keeps it until save() has run.
    kh().delete_Account(id, Accounts::nd);
    save(file);
    out_ << "Removed account " << id << '\n';
}

void Cli::passwd(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "passwd FILE");
    const std::string& file = args.positionals()[0];
    // Has its own prompt, so that the current password is not confused with the new one asked for
    // next.
    const std::string path = open(file, "Current master password: ");
    const Secret password = readNewMasterPassword("New master password: ");
    // The store re-enciphers every account under the new password and a fresh salt and
    // replaces the file all or nothing (through a link, its target).
    checkUnchanged(file);
    // Writes the file itself, so no save() follows. Whether the store is still loaded after a
    // failure tells the two cases apart: if it is, the write failed and the old file stands; if
    // not, the new file was written but did not read back.
    if (!kh().change_MasterPassword(password.text())) {
        if (kh().isLoaded())
            throw failure("cannot write the new " + file + "; the file is unchanged");
        throw failure(file + " was written under the new password but could not be read back");
    }
    out_ << "Changed the master password of " << file << '\n';
}

}  // namespace KhCli
