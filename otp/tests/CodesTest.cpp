/*
 * Checks the one-time codes from the inside out: hotpCode against the RFC table, then the time
 * functions that turn a clock reading into a counter for it. The published rows fix the values,
 * the table of period edges fixes when they change, and the last test fixes what comes back for
 * bad parameters. Times are passed in as numbers, so no result depends on the clock.
 */
#include <kh_otp/Codes.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using KhOtp::Algorithm;

Botan::secure_vector<uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// RFC 4226 Appendix D: the secret "12345678901234567890", counters 0 to 9, with the
// 31-bit truncated value in decimal (whose last 6 digits are the code).
TEST(Hotp, MatchesRfc4226AppendixD)
{
    const auto secret = bytesOf("12345678901234567890");
    const struct {
        uint64_t counter;
        const char* truncated;
        const char* code;
    } rows[] = {
        {0, "1284755224", "755224"}, {1, "1094287082", "287082"}, {2, "137359152", "359152"},
        {3, "1726969429", "969429"}, {4, "1640338314", "338314"}, {5, "868254676", "254676"},
        {6, "1918287922", "287922"}, {7, "82162583", "162583"},   {8, "673399871", "399871"},
        {9, "645520489", "520489"},
    };
    for (const auto& row : rows) {
        // Called without algorithm and digits, so this also fixes the defaults: SHA-1 and six
        // digits.
        EXPECT_EQ(KhOtp::hotpCode(secret, row.counter), row.code) << row.counter;
        // Seven and eight digits are the same value's last digits, zero-padded.
        const std::string truncated = std::string(8, '0') + row.truncated;
        // For counter 2 the value 137359152 gives 7359152 with seven digits and 37359152 with
        // eight.
        EXPECT_EQ(KhOtp::hotpCode(secret, row.counter, Algorithm::Sha1, 7), truncated.substr(truncated.size() - 7));
        EXPECT_EQ(KhOtp::hotpCode(secret, row.counter, Algorithm::Sha1, 8), truncated.substr(truncated.size() - 8));
    }
}

// Builds the parameters for one column of the table below. The period is left at its default, so
// the expected codes also depend on that default being 30 seconds.
KhOtp::TotpParameters rfc6238(Algorithm algorithm)
{
    // Appendix B's seeds: the same digits repeated to the length of each hash.
    KhOtp::TotpParameters parameters;
    parameters.algorithm = algorithm;
    parameters.digits = 8;
    // The seeds are 20, 32 and 64 bytes long. Using the 20-byte seed for all three would give
    // other codes than the table's.
    switch (algorithm) {
    case Algorithm::Sha1:
        parameters.secret = bytesOf("12345678901234567890");
        break;
    case Algorithm::Sha256:
        parameters.secret = bytesOf("12345678901234567890123456789012");
        break;
    case Algorithm::Sha512:
        parameters.secret = bytesOf("1234567890123456789012345678901234567890123456789012345678901234");
        break;
    }
    return parameters;
}

// RFC 6238 Appendix B, every row: time, the counter T, and the code per algorithm.
TEST(Totp, MatchesRfc6238AppendixB)
{
    // The counter is the time divided by 30, rounded down: 59 gives 1. The second and third rows
    // are two seconds apart but fall into neighbouring periods. The last time does not fit in 32
    // bits, so a narrowed time would fail there.
    const struct {
        int64_t time;
        uint64_t counter;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    } rows[] = {
        {59, 0x1, "94287082", "46119246", "90693936"},
        {1111111109, 0x23523EC, "07081804", "68084774", "25091201"},
        {1111111111, 0x23523ED, "14050471", "67062674", "99943326"},
        {1234567890, 0x273EF07, "89005924", "91819424", "93441116"},
        {2000000000, 0x3F940AA, "69279037", "90698825", "38618901"},
        {20000000000, 0x27BC86AA, "65353130", "77737706", "47863826"},
    };
    const auto sha1 = rfc6238(Algorithm::Sha1);
    const auto sha256 = rfc6238(Algorithm::Sha256);
    const auto sha512 = rfc6238(Algorithm::Sha512);
    for (const auto& row : rows) {
        EXPECT_EQ(KhOtp::totpCounter(30, row.time), row.counter) << row.time;
        EXPECT_EQ(KhOtp::totpCode(sha1, row.time), row.sha1) << row.time;
        EXPECT_EQ(KhOtp::totpCode(sha256, row.time), row.sha256) << row.time;
        EXPECT_EQ(KhOtp::totpCode(sha512, row.time), row.sha512) << row.time;
    }
}

// The code and the seconds left change together, at the period's edges.
TEST(Totp, CodeAndSecondsLeftTurnOverAtThePeriodsEdges)
{
    const auto secret = bytesOf("12345678901234567890");
    // Seconds left are the period minus the time's remainder: at 59 with period 30 that is 30 - 29
    // = 1, and at 60 it is 30 again. So a valid period gives 1 up to the whole period, never 0.
    // The negative times expect the same result as time 0.
    const struct {
        int period;
        int64_t time;
        int secondsLeft;
        uint64_t counter;
    } rows[] = {
        {30, 0, 30, 0},          {30, 1, 29, 0},           {30, 29, 1, 0},          {30, 30, 30, 1},
        {30, 59, 1, 1},          {30, 60, 30, 2},          {60, 59, 1, 0},          {60, 60, 60, 1},
        {1, 0, 1, 0},            {1, 1234, 1, 1234},       {86400, 86399, 1, 0},    {86400, 86400, 86400, 1},
        {30, 1111111109, 1, 0x23523EC}, {30, 1111111110, 30, 0x23523ED},
        {30, 20000000000, 10, 0x27BC86AA},
        // Before 1970 counts as 1970.
        {30, -1, 30, 0},         {30, -100000, 30, 0},
    };
    for (const auto& row : rows) {
        KhOtp::TotpParameters parameters;
        parameters.secret = secret;
        parameters.period = row.period;
        EXPECT_EQ(KhOtp::secondsLeft(row.period, row.time), row.secondsLeft) << row.period << " " << row.time;
        EXPECT_EQ(KhOtp::totpCounter(row.period, row.time), row.counter) << row.period << " " << row.time;
        // Compared with hotpCode at the expected counter, so a code that turns over a second early
        // or late fails even though the row lists no code.
        EXPECT_EQ(KhOtp::totpCode(parameters, row.time), KhOtp::hotpCode(secret, row.counter))
            << row.period << " " << row.time;
    }
}

TEST(Totp, NothingForParametersOutOfRange)
{
    const auto secret = bytesOf("12345678901234567890");
    // Bad input gives an empty code: here no secret, one digit below and above the range of 6 to
    // 8, and an algorithm value that none of the tests' enumerators has.
    EXPECT_EQ(KhOtp::hotpCode({}, 1), "");
    EXPECT_EQ(KhOtp::hotpCode(secret, 1, Algorithm::Sha1, 5), "");
    EXPECT_EQ(KhOtp::hotpCode(secret, 1, Algorithm::Sha1, 9), "");
    EXPECT_EQ(KhOtp::hotpCode(secret, 1, static_cast<Algorithm>(7)), "");
    // 86401 is one second past the longest period. Zero seconds left can only mean a refused
    // period, while counter 0 is also the answer for a valid period's first seconds.
    for (const int period : {0, -30, 86401}) {
        KhOtp::TotpParameters parameters;
        parameters.secret = secret;
        parameters.period = period;
        EXPECT_EQ(KhOtp::totpCode(parameters, 59), "") << period;
        EXPECT_EQ(KhOtp::secondsLeft(period, 59), 0) << period;
        EXPECT_EQ(KhOtp::totpCounter(period, 59), 0u) << period;
    }
}

}  // namespace
