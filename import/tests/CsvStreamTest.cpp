/*
 * Feeds CSV text from memory to CsvStream and checks the fields, the line a record starts on and
 * the error for malformed text. readAll pulls records until the end or the first error, and the
 * tests compare what it returns and what it leaves in error and errorLine.
 */
#include <kh_import/CsvStream.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using KhImport::CsvStream;

// Writes error and errorLine only when the reader fails, so callers set them to empty and 0 first.
// Records read before the failure are still returned.
std::vector<std::pair<size_t, CsvStream::Row>> readAll(const std::string& text, std::string& error, size_t& errorLine)
{
    std::istringstream input(text);
    CsvStream csv(input);
    std::vector<std::pair<size_t, CsvStream::Row>> records;
    CsvStream::Row row;
    size_t line = 0;
    for (;;) {
        const auto result = csv.next(row, line);
        if (result == CsvStream::Result::End)
            break;
        if (result == CsvStream::Result::Error) {
            error = csv.error();
            errorLine = csv.errorLine();
            break;
        }
        records.emplace_back(line, row);
    }
    return records;
}

TEST(CsvStream, ReadsQuotedBareAndMultiLineFieldsWithTheirStartLines)
{
    std::string error;
    size_t errorLine = 0;
    const auto records = readAll("\xEF\xBB\xBFname,note\r\n\"a,b\",\"two\r\nlines \"\"q\"\"\"\n,\nlast,x", error,
                                 errorLine);
    EXPECT_EQ(error, "");
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0].second, (CsvStream::Row{"name", "note"}));
    EXPECT_EQ(records[1].first, 2U);
    EXPECT_EQ(records[1].second, (CsvStream::Row{"a,b", "two\r\nlines \"q\""}));
    EXPECT_EQ(records[2].first, 4U);
    EXPECT_EQ(records[2].second, (CsvStream::Row{"", ""}));
    EXPECT_EQ(records[3].first, 5U);
    EXPECT_EQ(records[3].second, (CsvStream::Row{"last", "x"}));
}

TEST(CsvStream, RefusesMalformedTextAtItsLine)
{
    struct Case {
        std::string text;
        std::string error;
        size_t line;
    };
    const Case cases[] = {
        {"a,b\n\"open,field\nmore\n", "never closed", 2},
        {"a,b\nx\"y,z\n", "quote stands inside", 2},
        {"a,b\n\"x\"y,z\n", "follows a closing quote", 2},
        {"a,b\nx\ry\n", "carriage return", 2},
        {"a,b\nok,ok\nbad,\xC3\x28\n", "not UTF-8", 3},
        {"a,b\n\xED\xA0\x80,x\n", "not UTF-8", 2},     // a surrogate
        {"a\n\xC0\xAF\n", "not UTF-8", 2},              // an overlong slash
        {"a\n" + std::string(CsvStream::MaximumRecordBytes + 1, 'x') + "\n", "longer than 1 MiB", 2},
    };
    for (const auto& c : cases) {
        std::string error;
        size_t errorLine = 0;
        readAll(c.text, error, errorLine);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 40) << " gave " << error;
        EXPECT_EQ(errorLine, c.line) << c.text.substr(0, 40);
    }
}

TEST(CsvStream, ReadsRecordsThatCrossItsBuffer)
{
    std::string text = "name,secret\n";
    for (int i = 0; i < 20000; ++i)
        text += "\"account " + std::to_string(i) + "\",\"p\"\"w\xC3\xA9" + std::to_string(i) + "\"\n";
    std::string error;
    size_t errorLine = 0;
    const auto records = readAll(text, error, errorLine);
    EXPECT_EQ(error, "");
    ASSERT_EQ(records.size(), 20001U);
    // Row i follows the header, so index 12345 holds i = 12344. The literal is split because a hex
    // escape would take the digits after it as its own.
    EXPECT_EQ(records[12345].second[1], "p\"w\xC3\xA9" "12344");
    EXPECT_EQ(records.back().first, 20001U);
}

}  // namespace
