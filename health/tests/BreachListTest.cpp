/*
 * Writes lists of some 5000 lines to a temporary file and checks BreachList against them: hashes
 * that are present, hashes that are absent, and files with one bad line put in. The fixture
 * removes the file after each test, and each case opens a new BreachList on it.
 */
#include <kh_health/BreachList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace {

using KhHealth::BreachList;
namespace fs = std::filesystem;

class BreachListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = (fs::temp_directory_path() / ("kh-breach-" + std::to_string(::getpid()) + ".txt")).string();
    }
    void TearDown() override { fs::remove(path_); }

    // Writes the lines in the map's order, which is the sorted order BreachList needs. A damage
    // text goes in as an extra line before the entry at index damageAt, so no entry is lost.
    void write(const std::map<std::string, uint64_t>& lines, const std::string& end = "\r\n",
               const std::string& damage = {}, size_t damageAt = 0)
    {
        std::ofstream out(path_, std::ios::binary);
        size_t i = 0;
        for (const auto& [hash, count] : lines) {
            if (!damage.empty() && i++ == damageAt)
                out << damage << end;
            out << hash << ':' << count << end;
        }
    }

    // Random hashes around the ones that matter, sorted as the published files are.
    std::map<std::string, uint64_t> list(const std::vector<std::pair<std::string, uint64_t>>& wanted)
    {
        std::mt19937_64 random(7);
        std::map<std::string, uint64_t> lines(wanted.begin(), wanted.end());
        while (lines.size() < 5000) {
            char hash[41];
            for (size_t i = 0; i < 40; ++i)
                hash[i] = "0123456789ABCDEF"[random() % 16];
            // emplace leaves an existing hash as it is, so a wanted count is not replaced. Counts
            // run from 1 to 1000, as 0 would read as not found.
            lines.emplace(std::string(hash, 40), random() % 1000 + 1);
        }
        return lines;
    }

    std::string path_;
};

TEST_F(BreachListTest, Sha1OfKnownTexts)
{
    EXPECT_EQ(BreachList::sha1Hex("password"), "5B471832015FA1C0345C6DCA049587F81D97175B");
    EXPECT_EQ(BreachList::sha1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST_F(BreachListTest, FindsEverySecretInTheListAndNoOther)
{
    const std::vector<std::pair<std::string, uint64_t>> wanted = {
        {BreachList::sha1Hex("password"), 9545824},
        {BreachList::sha1Hex("letmein"), 42},
        {"0000000000000000000000000000000000000000", 1},  // the very first line
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 2},  // the very last line
    };
    for (const std::string end : {"\r\n", "\n"}) {
        write(list(wanted), end);
        BreachList breaches;
        ASSERT_TRUE(breaches.open(path_)) << breaches.error();
        EXPECT_EQ(breaches.count("password"), 9545824u);
        EXPECT_EQ(breaches.count("letmein"), 42u);
        // An optional without a value differs from 0u, so a search that fails on a line fails the
        // test instead of passing as absent.
        EXPECT_EQ(breaches.count("not-in-the-list-Zq9"), 0u);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(breaches.count("absent " + std::to_string(i)), 0u) << breaches.error();
    }
}

TEST_F(BreachListTest, RefusesAFileNotSortedOrNotOfTheForm)
{
    const auto lines = list({{BreachList::sha1Hex("password"), 3}});
    struct Case {
        std::string damage;
        size_t at;
        std::string why;
    };
    // The first is caught by open(), which reads the first line. The others leave the first and
    // last lines good, so open() accepts them and the searches must find them.
    const Case cases[] = {
        {"5B471832015FA1C0345C6DCA049587F81D97175B 3", 0, "not of the form"},   // first line
        {"5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD:3", 2500, "not of the form"},  // short hash near the middle
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE:1", 2500, "not sorted"},      // out of order near the middle
    };
    for (const auto& c : cases) {
        write(lines, "\r\n", c.damage, c.at);
        BreachList breaches;
        // A search can finish without being refused, so the listed hashes are tried in turn until
        // one is.
        bool refused = !breaches.open(path_);
        // A bad line in the middle is met by the searches that pass it.
        for (auto line = lines.begin(); !refused && line != lines.end(); ++line)
            refused = !breaches.countHash(line->first).has_value();
        EXPECT_TRUE(refused) << c.damage;
        EXPECT_NE(breaches.error().find(c.why), std::string::npos) << breaches.error();
    }
}

}  // namespace
