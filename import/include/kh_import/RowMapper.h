// Turns the records of an import CSV into accounts. Foreign forms map their columns to
// the common fields and to the fields of the kind that fits best (an account with an
// address becomes a web site); a column with no place in Keyhold goes into the notes
// as "Column: value", so nothing is lost.
#pragma once

#include "Formats.h"

#include <qx_kh/Records.h>

#include <memory>
#include <string>
#include <vector>

namespace KhCsv {
class AccountCsv;
}

namespace KhImport {

class RowMapper {
public:
    RowMapper();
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
    // error that refuses the whole file (what in message).
    Outcome readRow(const std::vector<std::string>& row, QX_KH::Account& account, std::string& message) const;

private:
    enum class Role;
    Outcome readForeign(const std::vector<std::string>& row, QX_KH::Account& account, std::string& message) const;

    Format format_ = Format::Keyhold;
    std::unique_ptr<KhCsv::AccountCsv> own_;
    std::vector<Role> roles_;
    std::vector<std::string> names_;
};

// Where an account of this kind keeps its address, as a position in accountTexts; -1 for a
// kind with no place for one (its only link names what the account is, not where).
int addressPlace(QX_KH::Accounts kind);

}  // namespace KhImport
