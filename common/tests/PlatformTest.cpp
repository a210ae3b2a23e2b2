/*
 * Checks two implementations of the program's dialogs and system services. ScriptedPlatform is
 * told in advance which boxes to expect, answers matching calls from that script, records what was
 * shown and reports mismatches as test failures, which gtest-spi catches here. Of QtPlatform only
 * two static conversions are tested, file filters and openable addresses, so no real dialog or
 * browser opens.
 */
#include <kh_common/QtPlatform.h>
#include <kh_common/QtPrinters.h>
#include <kh_common/ScriptedPlatform.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using Keyhold::BoxKind;
using Keyhold::FileDialogRequest;
using Keyhold::QtPlatform;
using Keyhold::ScriptedPlatform;

TEST(ScriptedPlatform, AnswersBoxesInScriptOrderAndRecordsThem)
{
    ScriptedPlatform platform;
    // An expected text need only be part of the shown one: "Save changes" meets "Save changes to
    // x.kh?", and the empty text of the error box meets any message.
    platform.expectQuestion("Save changes", true)
        .expectInput("Find", QString("bank"))
        .expectSaveFile(QString("/tmp/a.kh"))
        .expectError("")
        .expectOpenFile(std::nullopt);

    EXPECT_TRUE(platform.askYesNo(nullptr, "Save changes to x.kh?", "Keyhold"));
    EXPECT_EQ(platform.inputBox(nullptr, "Find what?", "Find", ""), QString("bank"));
    EXPECT_EQ(platform.saveFileName(nullptr, {"Save as", "x.kh", "/home", "Keyhold|*.kh"}), QString("/tmp/a.kh"));
    platform.showError(nullptr, "Any text at all", "Keyhold");
    EXPECT_EQ(platform.openFileName(nullptr, {"Open", "", "", ""}), std::nullopt);

    EXPECT_EQ(platform.pendingExpectations(), 0);
    ASSERT_EQ(platform.shownBoxes().size(), 5u);
    EXPECT_EQ(platform.shownBoxes()[1].kind, BoxKind::Input);
    EXPECT_EQ(platform.shownBoxes()[2].text, "Save as");
    // File dialogs are recorded twice: among the five shown boxes, with the dialog's title as
    // text, and here as full requests, the save dialog first because it was asked first.
    ASSERT_EQ(platform.fileRequests().size(), 2u);
    EXPECT_EQ(platform.fileRequests()[0].proposedName, "x.kh");
}

TEST(ScriptedPlatform, UnexpectedBoxFailsTheTestNamingItsTextAndGetsTheCautiousAnswer)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPlatform platform;
            EXPECT_FALSE(platform.askYesNo(nullptr, "Delete the account?", "Keyhold"));
        },
        "Unexpected question box: \"Delete the account?\"");

    // The macro demands exactly one failure. The wrong box must therefore leave the expected
    // question in the script, so that the later call still gets its true and nothing is left
    // pending when the platform is destroyed.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPlatform platform;
            platform.expectQuestion("Delete", true);
            EXPECT_EQ(platform.inputBox(nullptr, "Name?", "Keyhold", "x"), std::nullopt);
            EXPECT_TRUE(platform.askYesNo(nullptr, "Delete it?", "Keyhold"));
        },
        "the script expected a question box containing \"Delete\"");

    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPlatform platform;
            platform.expectQuestion("Delete", true);
            EXPECT_FALSE(platform.askYesNo(nullptr, "Save changes?", "Keyhold"));
            EXPECT_TRUE(platform.askYesNo(nullptr, "Delete it?", "Keyhold"));
        },
        "Unexpected question box: \"Save changes?\"");
}

TEST(ScriptedPlatform, ExpectationNeverMetFailsTheTest)
{
    // The platform is destroyed inside the macro's block, and only then is the leftover
    // expectation reported. Declared outside, it would report too late to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPlatform platform;
            platform.expectError("File not found");
        },
        "Expected error box containing \"File not found\" was never shown");
}

TEST(ScriptedPlatform, RunsTheActionWhileTheBoxIsUp)
{
    ScriptedPlatform platform;
    int seen = 0;
    // seen tells three outcomes apart: 0 if the action never ran, 2 if its own expectation still
    // counted as pending, 1 if that was already taken off the script.
    platform.expectQuestion("", false).whenShown([&] { seen = platform.pendingExpectations() == 0 ? 1 : 2; });
    EXPECT_FALSE(platform.askYesNo(nullptr, "Quit?", "Keyhold"));
    EXPECT_EQ(seen, 1);
}

TEST(ScriptedPlatform, FakeClockPointerAndAddresses)
{
    ScriptedPlatform platform;
    const QDateTime start = platform.now();
    platform.advanceSeconds(90);
    EXPECT_EQ(start.secsTo(platform.now()), 90);
    platform.setPointer({3, 4});
    EXPECT_EQ(platform.pointerPosition(), QPoint(3, 4));

    EXPECT_TRUE(platform.openAddress("www.example.org"));
    platform.setOpenAddressResult(false);
    EXPECT_FALSE(platform.openAddress("mailto:a@b.c"));
    EXPECT_EQ(platform.openedAddresses(), QStringList({"www.example.org", "mailto:a@b.c"}));
}

TEST(QtPlatform, FileFilterBecomesQtForm)
{
    // The pattern is appended in brackets unless the label already ends with exactly that pattern,
    // so "Old files (*.kh)" with *.khx gets a second bracket. Semicolons between patterns become
    // spaces, and a text without a bar gives no filter.
    const struct {
        const char *windows;
        const char *qt;
    } cases[] = {
        {"", ""},
        {"Keyhold files (*.kh)|*.kh", "Keyhold files (*.kh)"},
        {"Keyhold files|*.kh", "Keyhold files (*.kh)"},
        {"Old (*.txt)|*.kh", "Old (*.txt) (*.kh)"},
        {"Old files (*.kh)|*.khx", "Old files (*.kh) (*.khx)"},
        {"Text|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
        {"Language files|*.lan;*.ini", "Language files (*.lan *.ini)"},
        {"Dangling|", "Dangling ()"},
        {"No pattern", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtPlatform::qtFileFilter(c.windows), QString(c.qt)) << c.windows;
}

TEST(QtPlatform, OpensOnlyWebAndMailAddresses)
{
    const struct {
        const char *address;
        const char *url; // nullptr: refused
    } cases[] = {
        {"http://example.org/login", "http://example.org/login"},
        {"HTTPS://bank.example", "https://bank.example"},
        {"www.example.org", "http://www.example.org"},
        {"  WWW.Example.org/a?b=c ", "http://www.example.org/a?b=c"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"mailto:", nullptr},
        {"http://", nullptr},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.org", nullptr},
        {"example.org", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const auto url = QtPlatform::openableAddress(c.address);
        // value_or turns an unexpected refusal into an empty text, which fails the comparison and
        // names the address.
        if (c.url == nullptr)
            EXPECT_EQ(url, std::nullopt) << c.address;
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString(c.url)) << c.address;
    }
}
