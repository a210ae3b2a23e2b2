/*
 * Drives both readings of the CSV through one loop: CsvStream cuts a record, RowMapper turns it
 * into an account, and a callback from preview or addAll takes it. The first record must be the
 * header, which settles the form before any row is mapped. Reading starts where the stream stands
 * and runs to its end, so between the two calls the caller must clear the stream's state and bring
 * it back to the start. Both calls need the same format argument, or the second may map the
 * columns otherwise.
 */
#include <kh_import/CsvImport.h>

#include <kh_import/CsvStream.h>
#include <kh_import/RowMapper.h>

#include <qx_kh/Kinds.h>

#include <algorithm>

namespace KhImport {

namespace {

// Wipes a deciphered account's secret texts before the record is reused or freed.
void scrub(QX_KH::Account& account)
{
    // The pointers lead into the account itself, so this wipes in place. Filling comes before
    // clear, which only sets the length to zero and leaves the characters in memory.
    for (std::string* text : QX_KH::accountTexts(account)) {
        std::fill(text->begin(), text->end(), '\0');
        text->clear();
    }
}

}  // namespace

bool CsvImport::read(std::istream& input, std::optional<Format> format, Format& found, const AccountSink& onAccount,
                     const SkipSink& onSkip, ImportProblem& problem)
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
        problem = {1, "the file is empty; it needs at least the header line"};
        return false;
    case CsvStream::Result::Record:
        break;
    }
    // A given format skips detection, so its header is checked only by readHeader below.
    const std::optional<Format> detected = format ? format : detectFormat(row);
    if (!detected) {
        problem = {1, "the header is of no known form (" + formatNames() + ")"};
        return false;
    }
    found = *detected;
    RowMapper mapper;
    std::string message;
    if (!mapper.readHeader(found, row, message)) {
        problem = {1, message};
        return false;
    }
    // One account serves all the rows; it is scrubbed after each of them and before each return
    // below.
    QX_KH::Account account;
    for (;;) {
        const CsvStream::Result result = csv.next(row, line);
        if (result == CsvStream::Result::End)
            break;
        if (result == CsvStream::Result::Error) {
            scrub(account);
            return streamFailed();
        }
        switch (mapper.readRow(row, account, message)) {
        case RowMapper::Outcome::Account:
            // When the callback refuses, it has already filled problem, so nothing is set here.
            if (!onAccount(account, line)) {
                scrub(account);
                return false;
            }
            break;
        case RowMapper::Outcome::Skipped:
            onSkip(line, message);
            break;
        case RowMapper::Outcome::Error:
            scrub(account);
            problem = {line, message};
            return false;
        }
        for (auto& field : row)
            std::fill(field.begin(), field.end(), '\0');
        scrub(account);
    }
    for (auto& field : row)
        std::fill(field.begin(), field.end(), '\0');
    scrub(account);
    return true;
}

bool CsvImport::preview(std::istream& input, std::optional<Format> format, ImportPreview& preview,
                        ImportProblem& problem)
{
    preview = ImportPreview{};
    const auto onAccount = [&](QX_KH::Account& account, size_t line) {
        ++preview.accounts;
        const auto kind = static_cast<size_t>(account.Type);
        if (kind < preview.perKind.size())
            ++preview.perKind[kind];
        if (preview.firstRows.size() < PreviewRows) {
            // A kind without a place for an address shows none: its link names the account.
            std::string address;
            // findKind comes first because addressPlace must not be asked about a kind outside its
            // table.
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
        // Counted past the list's limit: 250 skips give a count of 250 and 200 entries.
        ++preview.skippedCount;
        if (preview.skipped.size() < ListedSkips)
            preview.skipped.push_back({line, reason});
    };
    return read(input, format, preview.format, onAccount, onSkip, problem);
}

bool CsvImport::addAll(std::istream& input, std::optional<Format> format, QX_KH::KH& store, size_t& added,
                       ImportProblem& problem)
{
    std::vector<int32_t> ids;
    const auto onAccount = [&](QX_KH::Account& account, size_t line) {
        // The ID found in the account after set_Account is what a rollback deletes by.
        account.Common.ID = 0;
        if (!store.set_Account(account)) {
            problem = {line, "the store refused the account"};
            return false;
        }
        ids.push_back(account.Common.ID);
        return true;
    };
    Format found = Format::Keyhold;
    const bool done = read(input, format, found, onAccount, [](size_t, const std::string&) {}, problem);
    if (!done) {
        // All or nothing: what was added goes again.
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            store.delete_Account(*id, QX_KH::Accounts::nd);
        ids.clear();
    }
    // Set on both paths: after a failure the list is empty and added becomes 0.
    added = ids.size();
    return done;
}

}  // namespace KhImport
