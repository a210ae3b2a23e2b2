// Accounts as CSV records: a "Type" column with the kind's plural name, then every
// field of the account (the common fields, then the texts of all thirteen kind
// records) under its path in the account record. The identifier and the account's
// date are left out: the store gives both anew whenever it stores an account.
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
    // own, a date or flag that does not read, or a blank account name.
    bool readRow(const Csv::Row& row, QX_KH::Account& account, std::string& error) const;

private:
    std::vector<const FieldInfo*> columns_;  // nullptr for the "Type" column
};

}  // namespace KhCsv
