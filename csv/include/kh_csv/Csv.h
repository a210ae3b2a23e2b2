// Comma-separated values as RFC 4180 has them: fields in double quotes with inner
// quotes doubled, records ended by CR LF. The reader also takes bare fields, lone LF
// line ends and a UTF-8 byte order mark, as spreadsheets write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KhCsv {

class Csv {
public:
    using Row = std::vector<std::string>;

    // One record, every field quoted, ended by CR LF.
    static std::string formatRow(const Row& fields);

    // The field with a leading ' when it begins with a character that makes a spreadsheet
    // read it as a formula (=, +, -, @, a tab or a carriage return); as it is otherwise.
    static std::string spreadsheetSafe(std::string field);

    // The records of a whole text and the 1-based line on which each one starts. A
    // malformed text (a stray quote, a quoted field that never ends) gives false, with
    // the line where it went wrong in errorLine. A blank last line is no record.
    static bool parse(std::string_view text, std::vector<Row>& rows, std::vector<size_t>& rowLines,
                      size_t& errorLine);
};

}  // namespace KhCsv
