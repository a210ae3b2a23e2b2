// Accounts as CSV records: a "Type" column with the kind's plural name, then every
// field of the account (the common fields, then the texts of all thirteen kind
// records) under its path in the account record, then its extras: custom fields and
// attachments as JSON (ExtrasCsv.h), the two-factor address, the auto-type sequence and
// yes or no for the Secret Service. The identifier and the account's date are left out:
// the store gives both anew whenever it stores an account.
#pragma once

#include "Csv.h"

#include <qx_kh/Records.h>

#include <string>
#include <vector>

namespace KhCsv {

struct FieldInfo;

class AccountCsv {
public:
    static Csv::Row header();
    static Csv::Row toRow(const QX_KH::Account& account);

    // Takes the header record of a CSV text: its columns, in any order, and any subset
    // that holds "Type". False, with the reason in error, for an unknown or repeated
    // column.
    bool readHeader(const Csv::Row& names, std::string& error);
    // One record under that header. False, with the reason in error, for a wrong number
    // of fields, an unknown kind, a text in a column of another kind than the record's
    // own, a date or flag that does not read, a blank account name, or extras that do not
    // read or break their bounds (ExtrasCheck.h).
    bool readRow(const Csv::Row& row, QX_KH::Account& account, std::string& error) const;

private:
    struct Column {
        const FieldInfo* field = nullptr;  // with extra < 0 and no field: the "Type" column
        int extra = -1;                    // the extras column, as a position in its table
    };
    std::vector<Column> columns_;
};

}  // namespace KhCsv
