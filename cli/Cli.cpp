/*
 * Turns the words of a command line into one call of a subcommand method and the outcome into an
 * exit status. run takes --allow-costly out of the words, splits the rest into Arguments with the
 * flags that the chosen command knows, and calls its method. Errors travel as exceptions up to
 * run, which alone prints them and picks the status. The subcommands share one password store,
 * made by kh() when it is first asked for, and the streams given to the constructor.
 */
#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"

#include <kh_csv/Fields.h>

#include <cstddef>
#include <vector>

namespace KhCli {

using KhCsv::kindNames;

// The output streams are kept by reference, so they must outlive this object. No store is made
// here; that waits for kh().
Cli::Cli(std::istream& input, int inputFd, std::ostream& out, std::ostream& err)
    : out_(out), err_(err), secrets_(input, inputFd, err)
{
}

// Makes the store on the first call and returns the same one afterwards, so a file that one step
// loads is still open for the next. It is const yet fills kh_, which lets const methods reach the
// store as well; a command that doesn't call it, such as help, makes none.
QX_KH::KH& Cli::kh() const
{
    if (!kh_)
        kh_ = std::make_unique<QX_KH::KH>();
    return *kh_;
}

// Serves both the help command, which writes it to the output, and a call without words, which
// writes it to the error stream. Only the list of kinds is derived, from kindNames(); the command
// and option lines are plain text and have to be kept in step with the branches and flag lists in
// run by hand.
std::string Cli::usage()
{
    return "Usage: kh-cli COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n"
           "  create FILE                    create a new password file\n"
           "  ls FILE [--kind KIND]          list the accounts (ID, kind, account name, description)\n"
           "  search FILE KEY                list the accounts with a text that contains KEY\n"
           "  search FILE --prompt           the same, with KEY read like a password (no echo)\n"
           "  show FILE ID [--show-secret]   show one account with its two-factor secret (yes or no),\n"
           "                                 custom fields and attachments; secrets only with --show-secret\n"
           "  add FILE --kind KIND --name NAME [FIELD OPTIONS] [--generate LENGTH] [--prompt FIELD]...\n"
           "                                 add an account\n"
           "  edit FILE ID [FIELD OPTIONS] [--generate LENGTH] [--prompt FIELD]... [--remove-two-factor]\n"
           "                                 change fields of an account\n"
           "  totp FILE ID [--seconds]       print the account's current two-factor code; with --seconds,\n"
           "                                 then the seconds it stays valid\n"
           "  rm FILE ID                     remove an account\n"
           "  export FILE [--spreadsheet-safe]\n"
           "                                 write every account as CSV, secrets included; with\n"
           "                                 --spreadsheet-safe, texts starting with = + - @ get a '\n"
           "  import FILE CSV [--from FORMAT]  add the accounts of a CSV file: written by export, or\n"
           "                                 by keepassxc, bitwarden or a browser (found from its header);\n"
           "                                 an account already in FILE is skipped and counted\n"
           "  generate [-n COUNT] [-l LENGTH]  print random passwords (1 of 10 characters)\n"
           "  passwd FILE                    change the master password\n"
           "  info FILE                      count accounts per kind, reused and expired secret codes\n"
           "  health FILE [--json] [--breaches LIST]\n"
           "                                 rate every secret code and list its problems (weak,\n"
           "                                 holds-name, reused, expired, expiring, old, breached),\n"
           "                                 worst first; LIST: a sorted HASH:COUNT breached-password file\n"
           "  merge FILE OTHER... [--foreign]  merge other copies of FILE into it, account by account;\n"
           "                                 --foreign: other password files too (their deletions\n"
           "                                 ignored; FILE's accounts change only from a version\n"
           "                                 both files hold)\n"
           "  history FILE ID [--show-secret]  list the account's earlier versions, newest first,\n"
           "                                 with what changed since each\n"
           "  restore FILE ID VERSION        make an earlier version the account's content again\n"
           "  deleted FILE                   list the deleted accounts the file keeps\n"
           "  undelete FILE NUMBER|IDENTIFIER  bring a deleted account back\n"
           "\n"
           "Every command that opens a file takes --allow-costly: open a file whose key derivation\n"
           "is unusually slow (over four times the default memory, or memory times passes); without\n"
           "it such a file is refused before its key is derived.\n"
           "\n"
           "Field options: --description, --notes, --email, --expires YYYY-MM-DD, --mine yes|no,\n"
           "--remind-phrase, --public-key, --key-notes, --first-name, --last-name, --owner-email,\n"
           "--url (the kind's link) and the fields of the kind (--web-site-name, --bank-name, ...).\n"
           "Secrets (secret-code, remind-answer, private-key, outgoing-password, pin) are never\n"
           "taken from the command line: --prompt FIELD asks for them, --generate LENGTH makes a\n"
           "random secret code. --prompt takes any text field, such as cc-number or account-number.\n"
           "--prompt two-factor asks for the two-factor secret: the otpauth://totp/ address that the\n"
           "site gives (as text or in its QR code) or the bare Base32 key; it is kept as an address.\n"
           "The key fields are named as Keyhold's editor captions them.\n"
           "Master passwords: 5 to 128 characters, blanks at either end removed.\n"
           "\n"
           "Kinds: " +
           kindNames() +
           " (any letter case).\n"
           "ID: the number that ls shows; it changes when accounts are added or removed.\n"
           "The master password, prompted fields and a prompted search key are read from the\n"
           "terminal without echo, or line by line from standard input when it is not a terminal.\n"
           "Exit status: 0 success, 1 failure (wrong password, missing account), 2 bad usage.\n";
}

// Runs one command and returns the process's exit status. words[0] is the command, without the
// program's name before it. Once the command is being carried out, exceptions derived from
// std::exception end here as a message and a status instead of reaching the caller.
int Cli::run(std::span<const std::string> words)
{
    // Nothing to run counts as bad usage, so the text goes to the error stream with the Usage
    // status, while an explicit help succeeds.
    if (words.empty()) {
        err_ << usage();
        return static_cast<int>(ExitStatus::Usage);
    }
    const std::string& command = words[0];
    // --allow-costly belongs to the opening of a file, whatever the command.
    std::vector<std::string> kept;
    // Copies the words after the command, leaving out the option wherever it stands: merge a.kh
    // --allow-costly b.kh leaves a.kh and b.kh. Were it left in, Arguments would take b.kh for its
    // value, as it isn't among the flags named below.
    for (size_t i = 1; i < words.size(); ++i) {
        // The "--" is kept together with all that follows, because Arguments needs it to end the
        // options. A later --allow-costly is therefore an ordinary positional word, such as a file
        // of that name.
        if (words[i] == "--") {
            kept.insert(kept.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
            break;
        }
        if (words[i] == "--allow-costly")
            allowCostly_ = true;
        else
            kept.push_back(words[i]);
    }
    // The span points into kept, so kept must not change from here on and has to live until the
    // command returns.
    const std::span<const std::string> rest(kept);
    // The Arguments constructors run inside the try as well, since they throw usage errors for an
    // option without its value.
    try {
        if (command == "help" || command == "--help" || command == "-h") {
            out_ << usage();
        } else if (command == "create") {
            create(Arguments(rest));
        } else if (command == "ls") {
            list(Arguments(rest));
        } else if (command == "search") {
            // The braces name the options that take no value. Here --prompt stands alone, while
            // add and edit don't list it, so that there it takes the next word as its field. An
            // unlisted flag would swallow the word after it, or fail as lacking a value when it
            // comes last.
            search(Arguments(rest, {"prompt"}));
        } else if (command == "show") {
            show(Arguments(rest, {"show-secret"}));
        } else if (command == "add") {
            add(Arguments(rest, {"remove-two-factor"}));
        } else if (command == "edit") {
            edit(Arguments(rest, {"remove-two-factor"}));
        } else if (command == "rm") {
            remove(Arguments(rest));
        } else if (command == "export") {
            exportCsv(Arguments(rest, {"spreadsheet-safe"}));
        } else if (command == "import") {
            importCsv(Arguments(rest));
        } else if (command == "generate") {
            // The empty first list means no flags; the second maps the short names, so -n 3 -l 20
            // arrives as count 3 and length 20.
            generate(Arguments(rest, {}, {{'n', "count"}, {'l', "length"}}));
        } else if (command == "passwd") {
            passwd(Arguments(rest));
        } else if (command == "health") {
            health(Arguments(rest, {"json"}));
        } else if (command == "info") {
            info(Arguments(rest));
        } else if (command == "merge") {
            merge(Arguments(rest, {"foreign"}));
        } else if (command == "history") {
            history(Arguments(rest, {"show-secret"}));
        } else if (command == "restore") {
            restore(Arguments(rest));
        } else if (command == "deleted") {
            deleted(Arguments(rest));
        } else if (command == "undelete") {
            undelete(Arguments(rest));
        } else if (command == "totp") {
            totp(Arguments(rest, {"seconds"}));
        } else {
            // Thrown rather than printed, so that it takes the same way out as a usage error of a
            // subcommand.
            throw usageError("unknown command '" + command + "'; 'kh-cli help' lists the commands");
        }
        // Buffered text may fail only when it is really written, for instance on a full disk.
        // Without the flush before the test, an export cut short could still end with Success.
        out_.flush();
        if (!out_)
            throw failure("cannot write the output");
    } catch (const CliError& error) {
        // A CliError brings its own status, which keeps bad usage apart from failure; the general
        // handler below can't tell them apart, so this one has to come first.
        err_ << "kh-cli: " << error.what() << '\n';
        return static_cast<int>(error.status());
    } catch (const std::exception& error) {
        // Other exceptions, such as those of the standard library, carry no status and count as
        // Failure.
        err_ << "kh-cli: " << error.what() << '\n';
        return static_cast<int>(ExitStatus::Failure);
    }
    // Reached only when the command returned without throwing and its output was flushed without
    // an error.
    return static_cast<int>(ExitStatus::Success);
}

}  // namespace KhCli
