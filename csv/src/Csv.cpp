/*
 * Writes rows of text fields as CSV records and splits CSV text back into rows. Records made by
 * formatRow can be strung together and handed to parse, which walks the text once with a single
 * index and keeps a line counter beside it. Neither of them calls spreadsheetSafe, so its
 * apostrophe appears only where a caller applies it to a field before formatting.
 */
#include <kh_csv/Csv.h>

namespace KhCsv {

std::string Csv::formatRow(const Row& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        for (const char c : fields[i]) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += "\r\n";
    return line;
}

// On failure errorLine holds a line counted from 1, and rows keeps the records completed before
// the bad one; on success errorLine is 0.
bool Csv::parse(std::string_view text, std::vector<Row>& rows, std::vector<size_t>& rowLines, size_t& errorLine)
{
    rows.clear();
    rowLines.clear();
    errorLine = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    size_t line = 1;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        Row row;
        // Taken before the fields are read, because line breaks inside quotes move the counter on.
        const size_t rowLine = line;
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) {
                        // The counter has run on to the end of the text by now, so the start of
                        // the record is reported instead.
                        errorLine = rowLine;
                        return false;
                    }
                    const char c = text[i++];
                    if (c == '"') {
                        // A doubled quote stands for one: "b""c" yields b"c.
                        if (i < n && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++line;
                    field += c;
                }
                // After the closing quote only a separator or the end of the record may come.
                if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    errorLine = line;
                    return false;
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    if (text[i] == '"') {
                        errorLine = line;
                        return false;
                    }
                    field += text[i++];
                }
            }
            row.push_back(std::move(field));
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n') {
            ++i;
            ++line;
        } else if (i < n) {
            // A lone CR inside a bare field.
            errorLine = line;
            return false;
        }
        rows.push_back(std::move(row));
        rowLines.push_back(rowLine);
    }
    return true;
}

std::string Csv::spreadsheetSafe(std::string field)
{
    // Only the first character counts: =1+1 becomes '=1+1, and -5 becomes '-5.
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
        field.insert(field.begin(), '\'');
    return field;
}

}  // namespace KhCsv
