/*
 * Builds a store in a temporary folder, fills it with one account per row and compares
 * checkHealth's problem bits with those the row expects. The store and the breach list both live
 * in that folder, which is removed after each test. A separate test checks estimateStrength
 * without a store.
 */
#include <kh_health/BreachList.h>
#include <kh_health/HealthReport.h>

#include <qx_kh/Dates.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using KhHealth::Problem;
using QX_KH::Account;
using QX_KH::Accounts;
namespace fs = std::filesystem;

constexpr double Today = 46000;  // 2025-12-08

// Joins the flags into one mask, in the same form as Finding::problems.
unsigned problems(std::initializer_list<Problem> list)
{
    unsigned bits = 0;
    for (const Problem p : list)
        bits |= static_cast<unsigned>(p);
    return bits;
}

struct Row {
    std::string name;
    Accounts kind;
    std::string site;  // the kind record's name field
    std::string link;
    std::string secret;
    // 2 stands for no expiration, since checkHealth takes account only of values above 2.
    double expiration;
    double modified;
    // The exact mask: a problem too many fails the test as much as a missing one.
    unsigned expected;
};

class HealthReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("kh-health-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        ASSERT_TRUE(store_.create_KHFile((folder_ / "a.kh").string(), "correct horse"));
    }
    void TearDown() override
    {
        // The store's file is in the folder, so it is closed before the folder is deleted.
        store_.close_KHFile();
        fs::remove_all(folder_);
    }

    void add(const Row& row)
    {
        Account account;
        account.Type = row.kind;
        // These pointers lead into account, so writing through them fills the record that
        // set_Account gets.
        auto texts = QX_KH::accountTexts(account);
        const QX_KH::KindInfo* kind = QX_KH::findKind(row.kind);
        *texts[size_t(kind->FirstText)] = row.site;
        if (kind->LinkText >= 0 && !row.link.empty())
            *texts[size_t(kind->LinkText)] = row.link;
        account.Common.Credentials.AccountName = row.name;
        account.Common.Credentials.SecretCode = row.secret;
        account.Common.Credentials.SecretCodeExpiration = row.expiration;
        account.Common.Modified = row.modified;
        ASSERT_TRUE(store_.set_Account(account));
    }

    fs::path folder_;
    QX_KH::KH store_;
};

// One account per problem, each with a strong secret code of its own unless the
// problem is about the secret code.
const std::vector<Row> Fixture = {
    {"healthy", Accounts::WebSite, "Quiet", "https://quiet.example", "Vu7#kq!Lr29@xWm4", 2, Today - 10, 0},
    {"weakling", Accounts::Pin, "door", "", "password1", 2, Today - 10, problems({Problem::Weak})},
    {"named", Accounts::WebSite, "Shop", "https://www.bigstore.example/login", "Bigstore#Vu7kq!Lr29xWm", 2,
     Today - 10, problems({Problem::HoldsName})},
    {"reuse-a", Accounts::Forum, "Cats", "", "Zp4$Wd8^Nm2&Qs6!", 2, Today - 10, problems({Problem::Reused})},
    {"reuse-b", Accounts::MailBox, "Mail", "", "Zp4$Wd8^Nm2&Qs6!", 2, Today - 10, problems({Problem::Reused})},
    {"lapsed", Accounts::Bank, "Bank", "", "Hk3@Ty7*Bc5%Rf1?", Today - 1, Today - 10, problems({Problem::Expired})},
    {"soon", Accounts::Serial, "Tool", "", "Gm8!Pw2#Jx6$Lt4&", Today + 20, Today - 10, problems({Problem::Expiring})},
    {"later", Accounts::Serial, "Tool2", "", "Qc9%Fv3^Dz7*Hy5@", Today + 40, Today - 10, 0},
    {"ancient", Accounts::Misc, "Attic", "", "Ns6&Kb1!Wq8#Ej3$", 2, Today - 400, problems({Problem::Old})},
    {"leaked", Accounts::Service, "Cloud", "", "Yr5*Ua2@Io9^Pl7%", 2, Today - 10, problems({Problem::Breached})},
};

TEST_F(HealthReportTest, FindsEachProblemOnItsAccountOnly)
{
    // The dates lie on both sides of the limits: 46020 is within the 30 days after Today and 46040
    // is not, 45999 is past, and 400 days without a change is over 365. The secret code of named
    // holds bigstore, the label taken from its link, not the site name Shop.
    for (const Row& row : Fixture)
        add(row);
    Account noSecret;
    noSecret.Common.Credentials.AccountName = "no secret";
    ASSERT_TRUE(store_.set_Account(noSecret));

    const fs::path list = folder_ / "breaches.txt";
    {
        // The map sorts the two lines by hash; in the other order open() would refuse the file.
        std::map<std::string, int> lines{{KhHealth::BreachList::sha1Hex("Yr5*Ua2@Io9^Pl7%"), 17},
                                         {KhHealth::BreachList::sha1Hex("unrelated"), 3}};
        std::ofstream out(list);
        for (const auto& [hash, count] : lines)
            out << hash << ':' << count << '\n';
    }
    KhHealth::BreachList breaches;
    ASSERT_TRUE(breaches.open(list.string())) << breaches.error();

    const auto report = KhHealth::checkHealth(store_, Today, &breaches);
    EXPECT_EQ(report.breachError, "");
    ASSERT_EQ(report.findings.size(), Fixture.size()) << "the account without a secret code is left out";
    // The pointers stay valid because report is const and its findings do not move.
    std::map<std::string, const KhHealth::Finding*> byName;
    for (const auto& finding : report.findings)
        byName[finding.accountName] = &finding;
    for (const Row& row : Fixture) {
        ASSERT_TRUE(byName.count(row.name)) << row.name;
        EXPECT_EQ(byName[row.name]->problems, row.expected) << row.name;
    }
    EXPECT_EQ(byName["leaked"]->breachCount, 17u);
    // The list holds the other account alone, not reuse-a itself.
    EXPECT_EQ(byName["reuse-a"]->reusedWith, std::vector<int32_t>{byName["reuse-b"]->id});
    EXPECT_LE(byName["weakling"]->strength.score, 1);
    EXPECT_EQ(byName["healthy"]->strength.score, 4);
    EXPECT_EQ(report.count(Problem::Reused), 2u);

    // Worst first: the breached account leads, the healthy ones close the list.
    EXPECT_EQ(report.findings.front().accountName, "leaked");
    // Breached alone gives at least 64 * 8 = 512, while Expired alone gives at most 32 * 8 + 4 =
    // 260.
    for (size_t i = 1; i < report.findings.size(); ++i)
        EXPECT_GE(report.findings[i - 1].severity(), report.findings[i].severity());
    EXPECT_EQ(report.findings.back().problems, 0u);
}

TEST(Strength, RatesByGuessesNotLength)
{
    // Length alone earns nothing: twenty times the same letter rates 0, sixteen mixed characters
    // rate 4.
    const std::pair<std::string, int> cases[] = {
        {"password", 0}, {"aaaaaaaaaaaaaaaaaaaa", 0}, {"qwertyuiop1", 1}, {"correcthorsebatterystaple", 4},
        {"Vu7#kq!Lr29@xWm4", 4},
    };
    for (const auto& [secret, score] : cases)
        EXPECT_EQ(KhHealth::estimateStrength(secret).score, score) << secret;
    // Compares the guesses and not the scores, which could be equal for both.
    EXPECT_LT(KhHealth::estimateStrength("mybigstore2024", {"bigstore"}).guessesLog10,
              KhHealth::estimateStrength("mybigstore2024").guessesLog10)
        << "the account's names are guessed first";
}

}  // namespace
