// One record of a foreign export as an account: its columns mapped by ForeignColumns, the
// kind chosen by KindChoice, custom fields gathered by FieldGatherer.
#pragma once

#include "ForeignColumns.h"

#include <kh_import/CustomFields.h>
#include <kh_import/ImportTexts.h>

#include <qx_kh/Records.h>

#include <optional>
#include <string>
#include <vector>

namespace KhImport::detail {

class ForeignMapper {
public:
    ForeignMapper(Format format, const std::vector<std::string>& header, const ImportTexts& texts);

    // False, with the reason in error, for a header that the form cannot read.
    bool checkHeader(std::string& error) const;
    // The account of a record (a missing field at its end reads as empty); false, with
    // the reason in message, for a record with nothing to make an account of.
    bool map(const std::vector<std::string>& row, QX_KH::Account& account, std::string& message) const;

private:
    // What the columns with a place among the account's own fields hold.
    struct Core {
        std::string title;
        std::string userName;
        std::string notes;
        std::string group;  // the group or folder, for the kind
        std::string type;
        std::vector<std::string> addresses;
        std::optional<double> modified;
    };
    void readCore(const std::vector<std::string>& row, QX_KH::Account& account, Core& core) const;
    void readFields(const std::vector<std::string>& row, Core& core, QX_KH::Account& account,
                    FieldGatherer& fields) const;
    void readField(const ColumnInfo& column, const std::string& name, const std::string& value, Core& core,
                   QX_KH::Account& account, FieldGatherer& fields) const;

    std::vector<std::string> names_;
    std::vector<const ColumnInfo*> columns_;  // nullptr for a column that no table names
    const ImportTexts& texts_;
};

}  // namespace KhImport::detail
