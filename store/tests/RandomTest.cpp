// Random passwords and the waiting aid.
#include <qx_kh/KH.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>

using QX_KH::KH;

namespace {

// A character's position here is also its index in the counts of the uniformity test, so the
// length must stay equal to that array's 62 elements.
constexpr std::string_view Alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

TEST(RandomPasswords, LengthsAndAlphabet)
{
    const KH kh;
    const std::string password = kh.get_RandomPassword();
    EXPECT_EQ(password.size(), 10u);
    EXPECT_EQ(password.find_first_not_of(Alphabet), std::string::npos) << password;
    EXPECT_EQ(kh.get_RandomPassword(1).size(), 1u);
    EXPECT_EQ(kh.get_RandomPassword(0), "");
    EXPECT_EQ(kh.get_RandomPassword(-5), "");
    // With 62 possible characters in 32 places, two equal results by chance are practically
    // impossible.
    EXPECT_NE(kh.get_RandomPassword(32), kh.get_RandomPassword(32));
}

TEST(RandomPasswords, Trains)
{
    const KH kh;
    // Starts with more entries than the three requested, so the size check fails if new passwords
    // are merely appended or old ones left over.
    std::vector<std::string> passwords{"old", "old", "old", "old", "old"};
    kh.get_TrainPasswords(3, 8, passwords);
    ASSERT_EQ(passwords.size(), 3u);
    for (const auto& password : passwords) {
        EXPECT_EQ(password.size(), 8u);
        EXPECT_EQ(password.find_first_not_of(Alphabet), std::string::npos);
    }
    kh.get_TrainPasswords(0, 8, passwords);
    EXPECT_TRUE(passwords.empty());
    // The zero count has just emptied the vector; without refilling it, the negative count would
    // pass even if the call did nothing.
    passwords.assign(2, "old");
    kh.get_TrainPasswords(-3, 8, passwords);
    EXPECT_TRUE(passwords.empty());
}

// Every character equally likely: a chi-square test over 62,000 draws. A generator
// that took a byte modulo 62 without rejection would score about 400.
TEST(RandomPasswords, CharactersAreUniform)
{
    const KH kh;
    constexpr int PerCharacter = 1000;
    const std::string draws = kh.get_RandomPassword(static_cast<int32_t>(Alphabet.size()) * PerCharacter);
    std::array<int, 62> counts{};
    for (const char c : draws) {
        const auto position = Alphabet.find(c);
        // Must stop the test here, since npos as an index would write outside counts.
        ASSERT_NE(position, std::string_view::npos);
        ++counts[position];
    }
    double chiSquare = 0;
    // A character drawn 1030 times instead of 1000 adds 30 * 30 / 1000 = 0.9 to the sum.
    for (const int count : counts)
        chiSquare += static_cast<double>((count - PerCharacter) * (count - PerCharacter)) / PerCharacter;
    // 61 degrees of freedom; 110 is beyond the 99.99th percentile.
    EXPECT_LT(chiSquare, 110.0);
}

TEST(WaitAndDoEvents, RunsThePumpUntilTheTimeIsUp)
{
    KH kh;
    int pumped = 0;
    kh.setEventPump([&] { ++pumped; });

    kh.WaitAndDoEventsMill(0);
    kh.WaitAndDoEventsMill(-10);
    EXPECT_EQ(pumped, 0) << "no wait, no events";

    for (const int32_t wait : {20, 500}) {
        pumped = 0;
        const auto start = std::chrono::steady_clock::now();
        // The half-second case goes through the default argument, which checks that default as
        // well.
        if (wait == 500)
            kh.WaitAndDoEventsMill();
        else
            kh.WaitAndDoEventsMill(wait);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(wait));
        EXPECT_GE(pumped, 1) << "events are handled while waiting";
    }

    // pumped is reset for each wait, so it now holds the count of the last one; 500 must therefore
    // stay last in the list.
    EXPECT_GT(pumped, 1) << "and again and again during half a second";

    // Replaces the counting pump: an exception thrown by a handler must not escape from the wait.
    kh.setEventPump([] { throw std::runtime_error("handler failed"); });
    EXPECT_NO_THROW(kh.WaitAndDoEventsMill(5));
}
