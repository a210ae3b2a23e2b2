/*
 * Runs checkMasterPassword over a table of typed texts, comparing both the verdict and the
 * password handed back, then checks trimMasterPassword on its own. The first refuses texts that
 * are too short, too long or not valid UTF-8, while the second strips outer blanks without judging
 * length. Limits apply to characters left after trimming, not to bytes.
 */
#include <qx_kh/MasterPasswordRule.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using QX_KH::checkMasterPassword;
using QX_KH::MasterPasswordVerdict;
using Verdict = MasterPasswordVerdict;

// Appends piece whole each time, so with a one-character piece count is a number of characters,
// however many bytes each one takes.
std::string times(std::string_view piece, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(MasterPasswordRule, AcceptsFiveToOneHundredTwentyEightCharactersWithoutOuterBlanks)
{
    struct Case {
        const char* what;
        std::string typed;
        Verdict verdict;
        // The trimmed text expected back; empty for every verdict except Acceptable.
        std::string password;
    };
    const std::string euro128 = times("\u20AC", 128);  // 3 bytes each
    const std::string emoji5 = times("\U0001F511", 5);  // 4 bytes each
    // Inner blanks count towards the length: "  ab d  " trims to the four characters "ab d" and is
    // too short, while "ab de" has five and passes.
    const Case cases[] = {
        {"empty", "", Verdict::Empty, ""},
        {"only blanks", " \t \u3000\u00A0 ", Verdict::Empty, ""},
        {"4 characters", "abcd", Verdict::TooShort, ""},
        {"4 characters inside blanks", "  ab d  ", Verdict::TooShort, ""},
        {"5 characters", "abcde", Verdict::Acceptable, "abcde"},
        {"5 inside blanks and tabs", " \tab de\r\n ", Verdict::Acceptable, "ab de"},
        {"ideographic and no-break spaces at the ends", "\u3000abcde\u00A0", Verdict::Acceptable, "abcde"},
        {"4 accented letters of 8 bytes", "\u00E0\u00E8\u00EC\u00F2", Verdict::TooShort, ""},
        {"5 emoji of 20 bytes", emoji5, Verdict::Acceptable, emoji5},
        {"128 characters", times("x", 128), Verdict::Acceptable, times("x", 128)},
        {"128 inside blanks", "  " + times("x", 128) + "  ", Verdict::Acceptable, times("x", 128)},
        {"129 characters", times("x", 129), Verdict::TooLong, ""},
        {"128 euro signs of 384 bytes", euro128, Verdict::Acceptable, euro128},
        {"129 euro signs", euro128 + "\u20AC", Verdict::TooLong, ""},
        {"a stray continuation byte", "abcde\x80", Verdict::NotText, ""},
        {"an overlong slash", "abcde\xC0\xAF", Verdict::NotText, ""},
        {"a cut sequence at the end", "abcde\xE2\x82", Verdict::NotText, ""},
        {"a surrogate", "abcde\xED\xA0\x80", Verdict::NotText, ""},
    };
    for (const Case& c : cases) {
        const auto check = checkMasterPassword(c.typed);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.password, c.password) << c.what;
    }
}

TEST(MasterPasswordRule, TrimmingForAnOpenKeepsShortAndLongTexts)
{
    EXPECT_EQ(QX_KH::trimMasterPassword("  abc \t"), "abc");
    EXPECT_EQ(QX_KH::trimMasterPassword(" " + times("y", 200) + " "), times("y", 200));
    // Malformed UTF-8 comes back unchanged, with even its outer blanks kept.
    EXPECT_EQ(QX_KH::trimMasterPassword(" \xFF "), " \xFF ");
}

}  // namespace
