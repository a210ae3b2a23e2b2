// The subcommands that move accounts between a file and CSV: export and import.
#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_import/CsvImport.h>
#include <qx_kh/Kinds.h>

#include <algorithm>
#include <fstream>

namespace KhCli {

using QX_KH::Account;
using QX_KH::Accounts;

using KhCsv::AccountCsv;
using KhCsv::Csv;

namespace {

// Every account of the loaded file in the alphabetical kind order, one kind at a time
// so that only one kind's copies are held at once, then the accounts of a kind that has
// no name (which no kind list holds) in stored order.
template <typename F>
void forEachAccount(QX_KH::KH& kh, F&& visit)
{
    // The ID before the next new one bounds the IDs that the second pass has to try.
    const int32_t highest = kh.get_AccountNewID() - 1;
    // One element more than the highest ID, so that an ID is its own index: a highest ID of 5
    // gives indexes 0 to 5.
    std::vector<bool> seen(static_cast<size_t>(std::max(highest, 0)) + 1, false);
    size_t seenCount = 0;
    std::vector<Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        kh.get_Accounts(accounts, kind);
        for (const auto& account : accounts) {
            const auto id = static_cast<size_t>(account.Common.ID);
            // An ID outside the range is still visited, just not marked. A negative one becomes a
            // huge size_t and fails the same test.
            if (id < seen.size() && !seen[id]) {
                seen[id] = true;
                ++seenCount;
            }
            visit(account);
        }
    }
    // The last kind's copies are let go before the second pass; clear() alone would keep the
    // buffer.
    accounts.clear();
    accounts.shrink_to_fit();
    // When as many IDs were seen as can exist, nothing is left to look up. With a highest ID of 5
    // and only 4 seen, the loop below tries the missing one.
    if (seenCount == static_cast<size_t>(std::max(highest, 0)))
        return;
    for (int32_t id = 1; id <= highest; ++id) {
        if (seen[static_cast<size_t>(id)])
            continue;
        const Account account = kh.get_Account_ByID(id, Accounts::nd);
        // An unseen ID may simply be unused, for example after rm; the lookup then returns an
        // account with another ID, which is skipped.
        if (account.Common.ID == id)
            visit(account);
    }
}

}  // namespace

void Cli::exportCsv(const Arguments& args)
{
    args.allowOnly({"spreadsheet-safe"});
    args.expectPositionals(1, "export FILE [--spreadsheet-safe]");
    const bool spreadsheetSafe = args.has("spreadsheet-safe");
    open(args.positionals()[0]);
    // Goes to err_, so that out_ carries nothing but CSV and can be redirected to a file.
    err_ << "kh-cli: warning: the CSV holds every secret in the clear; keep it out of shared folders and delete it "
            "when done"
         << (spreadsheetSafe ? "" : " (--spreadsheet-safe keeps spreadsheets from running texts as formulas)")
         << '\n';
    out_ << Csv::formatRow(AccountCsv::header());
    forEachAccount(kh(), [&](const Account& account) {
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
    // Stays empty without --from. The second pass then takes the format from the preview, so both
    // passes read the CSV the same way.
    std::optional<KhImport::Format> format;
    if (const auto name = args.value("from")) {
        format = KhImport::formatFromName(*name);
        if (!format)
            throw usageError("unknown format '" + *name + "'; the formats are " + KhImport::formatNames());
    }
    // Each pass gets a new stream that starts at the beginning of the CSV.
    const auto openCsv = [&] {
        std::ifstream csv(csvFile, std::ios::binary);
        if (!csv)
            throw failure("cannot read " + csvFile);
        return csv;
    };
    // Builds the failure and leaves the throwing to the caller. Its "nothing was imported" holds
    // because both uses come before save().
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
    // The list of skipped lines can be shorter than their count: 25 skipped with 20 listed gives
    // "5 more lines skipped".
    if (preview.skippedCount > preview.skipped.size())
        err_ << "kh-cli: " << (preview.skippedCount - preview.skipped.size()) << " more lines skipped\n";

    open(file);
    KhImport::ImportCounts counts;
    std::ifstream csv = openCsv();
    // The CSV is read a second time and may have changed since the preview, so this pass can fail
    // too. The accounts are added only to the loaded store, and a failure leaves before save(),
    // with the file on disk as it was.
    if (!KhImport::CsvImport::addAll(csv, preview.format, kh(), counts, problem))
        throw refuse(problem);
    save(file);
    out_ << "Imported " << counts.added << (counts.added == 1 ? " account" : " accounts");
    if (counts.duplicates > 0)
        out_ << ", skipped " << counts.duplicates << " already in the file";
    out_ << '\n';
}

}  // namespace KhCli
