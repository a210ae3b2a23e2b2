// The subcommands of an account's earlier versions and of deleted accounts: history,
// restore, deleted and undelete.
#include "Cli.h"

#include "ArgumentValues.h"
#include "Arguments.h"
#include "CliError.h"
#include "Printable.h"

#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>
#include <qx_kh/Extras.h>
#include <qx_kh/Kinds.h>

#include <algorithm>

namespace KhCli {

using QX_KH::Account;
using QX_KH::AccountPart;
using QX_KH::Accounts;
using QX_KH::DeletedAccount;

namespace {

// How a changed part is named: the label `show` prints for it.
std::string partName(const AccountPart& part, Accounts kind)
{
    using Part = AccountPart::Part;
    switch (part.What) {
    case Part::Text:
        // The first match wins, so the order of the lists matters: a label of the common fields or
        // of the account's own kind is found before one that another kind gives the same text. The
        // list of all kinds comes last, for a text that is no field of this kind.
        for (const auto fields : {KhCsv::commonFields(), KhCsv::kindFields(kind), KhCsv::allKindFields()}) {
            for (const auto& field : fields) {
                if (field.type == KhCsv::FieldType::Text && field.text == part.Text)
                    return std::string(field.label);
            }
        }
        // A text that is in none of the lists gets its name from the store's table, which is
        // indexed by the enumeration's value.
        return std::string(QX_KH::AccountTextNames[static_cast<size_t>(part.Text)]);
    case Part::Kind:
        return "Kind";
    case Part::Expiration:
        return "Expires";
    case Part::Modified:
        return "Modified";
    case Part::Mine:
        return "My account";
    case Part::CustomField:
        return "Field '" + printable(part.Name, false) + "'";
    case Part::TwoFactor:
        return "Two-factor secret";
    case Part::Attachment:
        return "Attachment '" + printable(part.Name, false) + "'";
    case Part::AutoType:
        return "Auto-type sequence";
    case Part::SecretService:
        return "Secret Service";
    }
    // Reached only when What matches none of the cases above; the name is then empty.
    return {};
}

std::string partsText(const std::vector<AccountPart>& parts, Accounts kind)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += ", ";
        text += partName(part, kind);
    }
    return text.empty() ? "no change" : text;
}

// A deleted account named by its number in `deleted`'s list or by its identifier.
const DeletedAccount& chooseDeleted(const std::vector<DeletedAccount>& deleted, const std::string& which)
{
    // Identifiers are compared before numbers, so an identifier made up of digits alone is still
    // found as an identifier.
    for (const auto& account : deleted) {
        if (account.Uid == which)
            return account;
    }
    // At most eight digits are accepted, so the largest number is 99999999 and std::stoul cannot
    // throw for its range. The test for an empty text is needed because find_first_not_of answers
    // npos for it too. The number counts from 1, as the list prints it: 1 is deleted[0], while 0
    // or a number past the end falls through to the failure.
    if (which.find_first_not_of("0123456789") == std::string::npos && !which.empty() && which.size() < 9) {
        const size_t number = std::stoul(which);
        if (number >= 1 && number <= deleted.size())
            return deleted[number - 1];
    }
    throw failure("no deleted account " + which + "; 'kh-cli deleted FILE' lists them");
}

}  // namespace

void Cli::history(const Arguments& args)
{
    args.allowOnly({"show-secret"});
    args.expectPositionals(2, "history FILE ID [--show-secret]");
    const int32_t id = parseId(args.positionals()[1]);
    const bool showSecret = args.has("show-secret");
    open(args.positionals()[0]);
    const Account current = kh().get_Account_ByID(id, Accounts::nd);
    // The lookup's success is judged by the ID of the account it returns: any other ID means that
    // there is no such account.
    if (current.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    std::vector<Account> versions;
    kh().get_AccountHistory(id, versions);
    if (versions.empty()) {
        out_ << "Account " << id << " has no earlier versions\n";
        return;
    }
    // Each version with what the next one (the current content for the first) changed.
    for (size_t i = 0; i < versions.size(); ++i) {
        // The versions run from the newest to the oldest, and each row compares a version with its
        // direct successor. With three versions, row 1 compares versions[0] with the current
        // content, row 2 compares versions[1] with versions[0], and row 3 compares versions[2]
        // with versions[1]. The number printed is the VERSION that restore takes.
        const Account& newer = i == 0 ? current : versions[i - 1];
        const Account& version = versions[i];
        out_ << (i + 1) << '\t' << KhCsv::formatDate(version.Common.AccountDate) << '\t'
             << printable(version.Common.Credentials.AccountName, false) << '\t'
             << printable(version.Common.Description, false) << "\tchanged since: "
             << partsText(QX_KH::changedParts(newer, version), version.Type) << '\n';
        // The code gets a line of its own, indented by a tab, so the columns of the version rows
        // are the same with and without --show-secret.
        if (showSecret)
            out_ << "\tSecret code: " << printable(version.Common.Credentials.SecretCode, true) << '\n';
    }
}

void Cli::restore(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(3, "restore FILE ID VERSION");
    const std::string& file = args.positionals()[0];
    const int32_t id = parseId(args.positionals()[1]);
    const int32_t version = parseId(args.positionals()[2]);
    open(file);
    // The history list counts from 1 and the store from 0, so VERSION 1 is passed as index 0. Each
    // result but Restored throws, so save below is reached only after a version was put back, and
    // in the other cases nothing is written.
    switch (kh().restore_AccountVersion(id, version - 1)) {
    case QX_KH::RestoreResult::Restored:
        break;
    case QX_KH::RestoreResult::NoAccount:
        throw failure("no account with ID " + std::to_string(id));
    case QX_KH::RestoreResult::NoVersion:
        throw failure("account " + std::to_string(id) + " has no version " + std::to_string(version) +
                      "; 'kh-cli history FILE ID' lists them");
    case QX_KH::RestoreResult::OtherKind:
        throw failure("version " + std::to_string(version) + " of account " + std::to_string(id) +
                      " is of another kind; nothing restored");
    case QX_KH::RestoreResult::Failed:
        throw failure("version " + std::to_string(version) + " could not be stored; the file is unchanged");
    }
    save(file);
    out_ << "Restored version " << version << " of account " << id
         << "; the content it replaced is now version 1\n";
}

void Cli::deleted(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(1, "deleted FILE");
    open(args.positionals()[0]);
    std::vector<DeletedAccount> deleted;
    kh().get_DeletedAccounts(deleted);
    for (size_t i = 0; i < deleted.size(); ++i) {
        // The first column, the number, and the last, the identifier, are the two ways to name an
        // account to undelete. The number is only a position in this list and can shift when the
        // list changes; the identifier does not depend on the position.
        const Account& account = deleted[i].Account;
        out_ << (i + 1) << '\t' << KhCsv::formatDate(deleted[i].When) << '\t' << KhCsv::kindName(account.Type) << '\t'
             << printable(account.Common.Credentials.AccountName, false) << '\t'
             << printable(account.Common.Description, false) << '\t' << deleted[i].Uid << '\n';
    }
}

void Cli::undelete(const Arguments& args)
{
    args.allowOnly({});
    args.expectPositionals(2, "undelete FILE NUMBER|IDENTIFIER");
    const std::string& file = args.positionals()[0];
    open(file);
    std::vector<DeletedAccount> deleted;
    // This is the same list, in the store's order, that the deleted subcommand numbers, so a
    // number read there fits here as long as the file has not changed in between.
    kh().get_DeletedAccounts(deleted);
    // The reference points into the vector above, which must stay alive and unchanged until the
    // name has been printed at the end.
    const DeletedAccount& chosen = chooseDeleted(deleted, args.positionals()[1]);
    const int32_t id = kh().undelete_Account(chosen.Uid);
    // Zero is the answer for a failure. It has to be caught before save, so that the file on disk
    // stays as it was.
    if (id == 0)
        throw failure("the deleted account could not be brought back; the file is unchanged");
    save(file);
    // The save renumbers the accounts: the ID is the one it has now.
    const int32_t renumbered = kh().get_RenumberedID(id);
    out_ << "Brought back " << printable(chosen.Account.Common.Credentials.AccountName, false) << " as account "
         << (renumbered != 0 ? renumbered : id) << '\n';
}

}  // namespace KhCli
