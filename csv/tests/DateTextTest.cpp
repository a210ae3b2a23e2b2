/*
 * Checks date formatting and parsing against fixed day counts, including times before day zero and
 * a count too large for the calendar.
 */
#include <kh_csv/DateText.h>

#include <gtest/gtest.h>

namespace KhCsv {
namespace {

TEST(DateTextTest, FormatsTheDayCountOfTheStore)
{
    const struct {
        double date;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "1899-12-31"},
        {2, "1900-01-01"},
        {25569, "1970-01-01"},
        {36526.5, "2000-01-01 12:00:00"},
        {45658 + (13 * 3600 + 14 * 60 + 15) / 86400.0, "2025-01-01 13:14:15"},
        {-0.5, "1899-12-29 12:00:00"},
        {1e9, "1000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate(c.date), c.text) << c.date;
        const auto back = parseDate(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // Compares texts and not doubles, because formatting rounds to whole seconds and the
        // number read back may differ in its last bits.
        EXPECT_EQ(formatDate(*back), c.text);
    }
}

TEST(DateTextTest, ReadsShortFormsAndRefusesWhatIsNoDate)
{
    EXPECT_EQ(parseDate("2000-01-01T06:00"), 36526.25);
    EXPECT_EQ(parseDate("2000-02-29"), 36585.0);
    // Among these, 2001 is no leap year, 24:00 is past the last hour, and single digits, trailing
    // characters and a leading space are refused too.
    for (const char* text : {"2001-02-29", "2000-13-01", "2000-1-1", "01/02/2000", "2000-01-01 24:00",
                             "2000-01-01 10:00:00x", "tomorrow", " 2000-01-01"})
        EXPECT_FALSE(parseDate(text).has_value()) << text;
}

}  // namespace
}  // namespace KhCsv
