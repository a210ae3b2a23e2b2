// Turns the records of an import CSV into accounts. Foreign forms map their columns to
// the common fields and to the fields of the kind that fits best (an account with an
// address becomes a web site), the two-factor secret to the account's, and a column with
// no place among them to a custom field (README, "What an import keeps"); notes too long
// for their field go whole into an attachment.
#pragma once

#include "Formats.h"
#include "ImportTexts.h"

#include <qx_kh/Records.h>

#include <memory>
#include <string>
#include <vector>

namespace KhCsv {
class AccountCsv;
}

namespace KhImport {

namespace detail {
class ForeignMapper;
}

class RowMapper {
public:
    explicit RowMapper(ImportTexts texts = {});
    ~RowMapper();
    RowMapper(const RowMapper&) = delete;
    RowMapper& operator=(const RowMapper&) = delete;

    // The longest text an account may take from a row: its enciphered form must fit
    // the file's 16-bit length.
    static constexpr size_t MaximumTextBytes = 49000;

    // False, with the reason in error, for a header that the form cannot read.
    bool readHeader(Format format, const std::vector<std::string>& header, std::string& error);

    enum class Outcome { Account, Skipped, Error };
    // One record under the header: an account, a row to skip (why in message) or an
    // error that refuses the whole file (what in message). Bitwarden's records may have
    // fewer fields than its header, as Bitwarden reads them: the missing ones are empty.
    Outcome readRow(const std::vector<std::string>& row, QX_KH::Account& account, std::string& message) const;

private:
    bool attachLongNotes(QX_KH::Account& account, std::string& message) const;

    ImportTexts texts_;
    Format format_ = Format::Keyhold;
    size_t columns_ = 0;
    std::unique_ptr<KhCsv::AccountCsv> own_;
    std::unique_ptr<detail::ForeignMapper> foreign_;
};

// Where an account of this kind keeps its address, as a position in accountTexts; -1 for a
// kind with no place for one (its only link names what the account is, not where).
int addressPlace(QX_KH::Accounts kind);

}  // namespace KhImport
