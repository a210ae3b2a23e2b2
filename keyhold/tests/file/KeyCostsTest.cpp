// The key derivation's costs in the main program: a costly file is opened only after the
// question, a cheap one opens with a notice, and the reload of a file that another
// program made costly never derives its key.
#include "TestSupport.h"

#include "app/Texts.h"

#include "../../../store/tests/TestSupport.h"
#include "crypto/CipherEngine.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

using QX_KH::crypto::CipherEngine;
using namespace Texts;

constexpr const char *Password = "secret1";
// Over four times the default memory, at the default passes.
constexpr QX_KH::crypto::Argon2Params Costly{4 * 64 * 1024 + 1024, 3, 1};

class KeyCosts : public MainFixture {
public:
    bool popUpSays(const QString &text) const
    {
        for (const QString &shown : popUpTexts(popups)) {
            if (shown.contains(text))
                return true;
        }
        return false;
    }
};

TEST_F(KeyCosts, ACostlyFileOpensOnlyAfterTheQuestionAndACheapOneSaysSo)
{
    const QString costly = folder.path() + QStringLiteral("/costly.kh");
    khtest::writeFileAtCosts(costly.toStdString(), Password, Costly);
    start();
    const auto derivations = CipherEngine::slowDerivations();
    platform.expectQuestion(T(TextCostlyQuestion), false);
    main->session().ask_MasterPassword(costly);
    typePassword(QString::fromLatin1(Password));
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations) << "No derives nothing";
    ASSERT_NE(main->session().inputPassword(), nullptr) << "the dialog stays for another try";
    platform.expectQuestion(T(TextCostlyQuestion), true);
    typePassword(QString::fromLatin1(Password));
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1);
    platform.verifyAndClear();

    const QString cheap = folder.path() + QStringLiteral("/cheap.kh");
    khtest::writeFileAtCosts(cheap.toStdString(), Password, {1024, 1, 1});
    main->session().ask_MasterPassword(cheap);
    typePassword(QString::fromLatin1(Password));
    ASSERT_TRUE(store.isLoaded());
    EXPECT_TRUE(popUpSays(T(TextCheapCosts).arg(QStringLiteral("cheap.kh"))));
}

TEST_F(KeyCosts, TheReloadOfAFileMadeCostlyElsewhereNeverDerivesIt)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("vault.kh"), Password, {{0, "Site", "A"}});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QString::fromLatin1(Password));
    ASSERT_TRUE(store.isLoaded());
    const auto derivations = CipherEngine::slowDerivations();

    // Another computer re-keyed it at high costs under the same password.
    const QString incoming = folder.path() + QStringLiteral("/incoming.tmp");
    khtest::writeFileAtCosts(incoming.toStdString(), Password, Costly);
    const auto afterWriting = CipherEngine::slowDerivations();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {incoming, path}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(TextCostlyLeftAlone).arg(QStringLiteral("vault.kh"))); },
                                10000));
    EXPECT_EQ(CipherEngine::slowDerivations(), afterWriting);
    EXPECT_GT(afterWriting, derivations);
    EXPECT_TRUE(store.isLoaded()) << "the accounts stay open";
    std::vector<QX_KH::AccountSummary> listed;
    EXPECT_EQ(store.get_AccountSummaries(listed), 1);
}

} // namespace
} // namespace Keyhold::Testing
