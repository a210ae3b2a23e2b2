/*
 * Reads an export record by record and either counts what it would bring or adds it to a store.
 * preview and addAll both run read, which settles the format from the first record, has a
 * RowMapper turn each later record into an account, and hands the outcome to the caller's
 * callbacks. KnownAccounts is filled from the existing store first, if one is given, so that the
 * callbacks can tell duplicates. One row and one account are reused for all records and wiped
 * between them. read stops at the first error, when earlier accounts may already have been handed
 * over; addAll therefore undoes its additions.
 */
#include <kh_import/CsvImport.h>

#include <kh_import/CsvStream.h>
#include <kh_import/KnownAccounts.h>
#include <kh_import/RowMapper.h>

#include <kh_csv/ExtrasCheck.h>

#include <qx_kh/Kinds.h>

#include <algorithm>

namespace KhImport {

namespace {

void wipeRow(CsvStream::Row& row)
{
    for (auto& field : row)
        KhCsv::wipe(field);
}

const char* const NoRandomKey = "the system's random generator gave no key for comparing accounts";

}  // namespace

// Returns false once the stream, the header, a record or onAccount fails. For the first three the
// reason is put in problem here, but an onAccount that returns false must set problem itself.
bool CsvImport::read(std::istream& input, std::optional<Format> format, const ImportTexts& texts, Format& found,
                     const AccountSink& onAccount, const SkipSink& onSkip, ImportProblem& problem)
{
    CsvStream csv(input);
    CsvStream::Row row;
    size_t line = 0;
    const auto streamFailed = [&] {
        problem = {csv.errorLine(), csv.error()};
        return false;
    };
    switch (csv.next(row, line)) {
    case CsvStream::Result::Error:
        return streamFailed();
    case CsvStream::Result::End:
        // Only Bitwarden writes an empty file (for an empty vault); the others write a header.
        found = format.value_or(Format::Bitwarden);
        return true;
    case CsvStream::Result::Record:
        break;
    }
    // A format given by the caller is taken without looking at the header's form; readHeader still
    // refuses a header it cannot read.
    const std::optional<Format> detected = format ? format : detectFormat(row);
    if (!detected) {
        problem = {1, "the header is of no known form (" + formatNames() + ")"};
        return false;
    }
    found = *detected;
    RowMapper mapper(texts);
    std::string message;
    if (!mapper.readHeader(found, row, message)) {
        problem = {1, message};
        return false;
    }
    if (found == Format::Keyhold)
        csv.setMaximumRecordBytes(CsvStream::MaximumOwnRecordBytes);
    QX_KH::Account account;
    bool done = true;
    for (;;) {
        // Both are wiped before the next record is read, because next clears the row and would
        // drop the old strings with their text still in memory.
        wipeRow(row);
        KhCsv::wipeAccount(account);
        const CsvStream::Result result = csv.next(row, line);
        if (result == CsvStream::Result::End)
            break;
        if (result == CsvStream::Result::Error) {
            done = streamFailed();
            break;
        }
        const RowMapper::Outcome outcome = mapper.readRow(row, account, message);
        if (outcome == RowMapper::Outcome::Error) {
            problem = {line, message};
            done = false;
            break;
        }
        if (outcome == RowMapper::Outcome::Skipped)
            onSkip(line, message);
        else if (!onAccount(account, line)) {
            done = false;
            break;
        }
    }
    wipeRow(row);
    KhCsv::wipeAccount(account);
    return done;
}

bool CsvImport::preview(std::istream& input, std::optional<Format> format, ImportPreview& preview,
                        ImportProblem& problem, QX_KH::KH* existing, const ImportTexts& texts)
{
    preview = ImportPreview{};
    KnownAccounts known;
    if (!known.ready()) {
        problem = {0, NoRandomKey};
        return false;
    }
    if (existing != nullptr)
        known.addFile(*existing);
    const auto onAccount = [&](QX_KH::Account& account, size_t line) {
        if (!known.insert(account)) {
            ++preview.duplicates;
            return true;
        }
        ++preview.accounts;
        // The kind serves as an index, so one beyond the end of perKind is counted in accounts but
        // not by kind.
        const auto kind = static_cast<size_t>(account.Type);
        if (kind < preview.perKind.size())
            ++preview.perKind[kind];
        if (preview.firstRows.size() < PreviewRows) {
            // A kind without a place for an address shows none: its link names the account.
            std::string address;
            if (QX_KH::findKind(account.Type) != nullptr) {
                if (const int place = addressPlace(account.Type); place >= 0)
                    address = *QX_KH::accountTexts(account)[static_cast<size_t>(place)];
            }
            preview.firstRows.push_back(
                {line, account.Type, account.Common.Credentials.AccountName, account.Common.Description, address});
        }
        return true;
    };
    const auto onSkip = [&](size_t line, const std::string& reason) {
        // The count takes in every skipped row, while the list stops at ListedSkips entries.
        ++preview.skippedCount;
        if (preview.skipped.size() < ListedSkips)
            preview.skipped.push_back({line, reason});
    };
    return read(input, format, texts, preview.format, onAccount, onSkip, problem);
}

bool CsvImport::addAll(std::istream& input, std::optional<Format> format, QX_KH::KH& store, ImportCounts& counts,
                       ImportProblem& problem, const ImportTexts& texts)
{
    // The counts stay at zero unless the whole file goes in; they are filled at the very end.
    counts = ImportCounts{};
    KnownAccounts known;
    if (!known.ready()) {
        problem = {0, NoRandomKey};
        return false;
    }
    known.addFile(store);
    std::vector<int32_t> ids;
    size_t duplicates = 0;
    const auto onAccount = [&](QX_KH::Account& account, size_t line) {
        if (!known.insert(account)) {
            ++duplicates;
            return true;
        }
        // The ID is cleared before the store call and read back after it, since the rollback below
        // deletes by ID.
        account.Common.ID = 0;
        if (!store.set_Account(account)) {
            problem = {line, "the store refused the account"};
            return false;
        }
        ids.push_back(account.Common.ID);
        return true;
    };
    Format found = Format::Keyhold;
    const bool done = read(input, format, texts, found, onAccount, [](size_t, const std::string&) {}, problem);
    if (!done) {
        // All or nothing: what was added goes again.
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            store.delete_Account(*id, QX_KH::Accounts::nd);
        return false;
    }
    counts = {ids.size(), duplicates};
    return true;
}

}  // namespace KhImport
