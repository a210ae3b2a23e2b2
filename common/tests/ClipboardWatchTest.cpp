/*
 * Tests ClipboardWatch on the application's real clipboard, with a clock moved by hand and poll()
 * called directly, so no test has to wait. Together the tests fix when a secret is replaced, when
 * the user's own text must stay, and what the watch remembers. They need a running
 * QGuiApplication.
 */
#include <kh_common/ClipboardWatch.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// This format is the hint by which password managers ask KDE's clipboard history not to keep an
// entry. If it is absent, data() returns an empty array and the result is false.
bool markedSecret()
{
    const QMimeData *data = clipboard()->mimeData();
    return data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

class ClipboardWatchTest : public ::testing::Test {
protected:
    // The clipboard outlives each test, so every test starts from a known text.
    void SetUp() override { clipboard()->setText(QStringLiteral("untouched")); }

    // Declared before watch, whose clock reads it by reference through this; advancing now
    // therefore moves the watch's time as well.
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
    ClipboardWatch watch{[this] { return now; }, [] { return QStringLiteral("(gone)"); }};
};

TEST_F(ClipboardWatchTest, ASecretIsMarkedAndReplacedOnceAfterAMinuteIfStillThere)
{
    struct Case {
        const char *what;
        bool secret;
        const char *copiedOver; // what the user copies meanwhile, or nullptr
        int seconds;
        bool replaced;
    };
    // The limit is exclusive: 60 seconds leave the secret, 61 replace it. The last row shows that
    // content decides, not who copied it: the same text copied again is still replaced.
    const Case cases[] = {
        {"61 s", true, nullptr, 61, true},
        {"exactly 60 s", true, nullptr, 60, false},
        {"plain text", false, nullptr, 61, false},
        {"copied over", true, "mine", 61, false},
        {"copied over with the same text", true, "pw\nline", 61, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh spy for each case counts from zero, although all cases share one watch.
        QSignalSpy replacements(&watch, &ClipboardWatch::replaced);
        watch.put(QStringLiteral("pw\nline"), c.secret);
        EXPECT_EQ(clipboard()->text(), QStringLiteral("pw\nline"));
        EXPECT_EQ(markedSecret(), c.secret);
        EXPECT_EQ(watch.isTicking(), c.secret);
        if (c.copiedOver)
            clipboard()->setText(QString::fromUtf8(c.copiedOver));
        const QString before = clipboard()->text();
        now = now.addSecs(c.seconds);
        watch.poll();
        EXPECT_EQ(clipboard()->text(), c.replaced ? QStringLiteral("(gone)") : before);
        EXPECT_EQ(replacements.size(), c.replaced ? 1 : 0);
        EXPECT_FALSE(markedSecret() && c.replaced);
        // Once replaced, or once the clipboard holds something else, the watch stops.
        if (c.replaced || c.copiedOver) {
            EXPECT_FALSE(watch.isWatching());
            EXPECT_FALSE(watch.isTicking());
        }
        // A case such as "exactly 60 s" ends with its secret still pending. Foreign text and one
        // more poll make the watch let go, so the next case starts clean.
        clipboard()->setText(QStringLiteral("untouched"));
        watch.poll();
        EXPECT_FALSE(watch.isTicking());
    }
}

TEST_F(ClipboardWatchTest, AtTheEndOurSecretLeavesButTheUsersTextStays)
{
    watch.put(QStringLiteral("s3cret"), true);
    // No time has passed here: taking off does not wait for the minute.
    EXPECT_TRUE(watch.takeOff());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("(gone)"));

    watch.put(QStringLiteral("s3cret"), true);
    clipboard()->setText(QStringLiteral("mine"));
    EXPECT_FALSE(watch.takeOff());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("mine"));

    // With no replacement function given, the clipboard is left empty.
    ClipboardWatch emptying{[this] { return now; }, {}};
    emptying.put(QStringLiteral("s3cret"), true);
    EXPECT_TRUE(emptying.takeOff());
    EXPECT_TRUE(clipboard()->text().isEmpty());
}

TEST_F(ClipboardWatchTest, ASecretShownOnScreenNeverDisarmsAPendingOne)
{
    watch.put(QStringLiteral("copied"), true);
    const QString pending = watch.watchedDigest();
    // The pending secret is the one on the clipboard; if the shown one took its place, the copied
    // text would never be replaced.
    watch.watchShown(QStringLiteral("shown"));
    EXPECT_EQ(watch.watchedDigest(), pending);
    now = now.addSecs(61);
    EXPECT_TRUE(watch.poll());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("(gone)"));

    // With nothing pending the shown one is watched, from the last put's time.
    watch.watchShown(QStringLiteral("shown"));
    // Stands for the user copying the shown text by hand. The clock is not moved again, because 61
    // seconds have already passed since the put.
    clipboard()->setText(QStringLiteral("shown"));
    EXPECT_TRUE(watch.poll());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("(gone)"));
}

TEST_F(ClipboardWatchTest, TheWatchKeepsADigestNotTheSecret)
{
    watch.put(QStringLiteral("s3cret"), true);
    EXPECT_FALSE(watch.watchedDigest().contains(QStringLiteral("s3cret")));
    // Same secret and same clock, so the digests can differ only through the watches themselves.
    ClipboardWatch other{[this] { return now; }, {}};
    other.put(QStringLiteral("s3cret"), true);
    // Each watch has its own key: no table of digests serves for all.
    EXPECT_NE(other.watchedDigest(), watch.watchedDigest());
}

} // namespace
} // namespace Keyhold
