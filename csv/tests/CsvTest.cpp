/*
 * Checks CSV reading on accepted and refused texts, and that what formatRow writes is read back
 * unchanged. The first two tests run through tables of cases, with the text attached as a trace so
 * that a failure names its case.
 */
#include <kh_csv/Csv.h>

#include <gtest/gtest.h>

namespace KhCsv {
namespace {

using Rows = std::vector<Csv::Row>;

TEST(CsvTest, ReadsWhatSpreadsheetsWrite)
{
    const struct {
        const char* text;
        Rows rows;
        std::vector<size_t> lines;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"\xEF\xBB\xBF\"a\",b\n", {{"a", "b"}}, {1}},
        {"\"x, \"\"y\"\"\",\"\"\n", {{"x, \"y\"", ""}}, {1}},
        {"\"two\r\nlines\",z\nnext\n", {{"two\r\nlines", "z"}, {"next"}}, {1, 3}},
        {",\n\n", {{"", ""}, {""}}, {1, 2}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rows rows;
        std::vector<size_t> lines;
        size_t errorLine = 99;
        ASSERT_TRUE(Csv::parse(c.text, rows, lines, errorLine));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(CsvTest, RefusesStrayQuotesAndUnendedFieldsNamingTheLine)
{
    const struct {
        const char* text;
        size_t line;
    } cases[] = {
        {"a\nb\"c\n", 2},
        {"a\n\"ab\"c\n", 2},
        {"a\n\"open\nstill open", 2},
        {"a\rb\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rows rows;
        std::vector<size_t> lines;
        size_t errorLine = 0;
        EXPECT_FALSE(Csv::parse(c.text, rows, lines, errorLine));
        EXPECT_EQ(errorLine, c.line);
    }
}

TEST(CsvTest, FormattedRowsReadBackUnchanged)
{
    const Csv::Row row{"plain", "", "with, comma", "\"quoted\"", "multi\r\nline\n", " spaced "};
    EXPECT_EQ(Csv::formatRow({"a", "b\"c"}), "\"a\",\"b\"\"c\"\r\n");
    Rows rows;
    std::vector<size_t> lines;
    size_t errorLine = 0;
    ASSERT_TRUE(Csv::parse(Csv::formatRow(row) + Csv::formatRow(row), rows, lines, errorLine));
    EXPECT_EQ(rows, (Rows{row, row}));
    EXPECT_EQ(lines, (std::vector<size_t>{1, 4}));
}

}  // namespace
}  // namespace KhCsv
