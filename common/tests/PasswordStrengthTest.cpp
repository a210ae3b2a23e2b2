/*
 * Pins two measures taken from a password's length, a rating from 0 to 100 and a bit count, and
 * the bar that displays the rating. The first tests call the functions with lengths around their
 * limits. The meter tests set a password or a plain value, then read the widget's value back or
 * grab its pixels.
 */
#include <kh_common/PasswordStrength.h>
#include <kh_common/QtPrinters.h>
#include <kh_common/StrengthMeter.h>

#include <QImage>

#include <gtest/gtest.h>

using namespace Keyhold;

TEST(PasswordStrength, RatingByLength)
{
    // Each character adds 6.25 points and the fraction is dropped: 3 characters make 18.75, so 18.
    // At 16 the rating reaches its cap of 100.
    const int rating[] = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100, 100};
    for (int length = 0; length < int(std::size(rating)); ++length)
        EXPECT_EQ(get_PasswordStrength(QString(length, 'x')), rating[length]) << "length " << length;
    EXPECT_EQ(get_PasswordStrength(QString(40, 'x')), 100);
    EXPECT_EQ(passwordStrengthOfLength(8), 50);
    EXPECT_EQ(passwordStrengthOfLength(-3), 0);
    // The low 32 bits of 2^40 are all zero, so a length narrowed to int on the way would rate 0.
    EXPECT_EQ(passwordStrengthOfLength(qint64(1) << 40), 100);
}

TEST(PasswordStrength, OnlyTheLengthCounts)
{
    EXPECT_EQ(get_PasswordStrength("aaaaaaaa"), 50);
    EXPECT_EQ(get_PasswordStrength("a1$B9z!Q"), 50);
    EXPECT_EQ(get_PasswordStrength("        "), 50);
}

TEST(PasswordStrength, BitsAreEightACharacterWhileTheyFitSixteenBits)
{
    // 4095 characters make 32760 bits, which a signed 16-bit number still holds; 4096 would make
    // 32768, one past its maximum, and the answer drops to 0.
    const struct {
        int length;
        int bits;
    } cases[] = {{0, 0}, {1, 8}, {5, 40}, {16, 128}, {4095, 32760}, {4096, 0}, {100000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(get_PasswordBits(QString(c.length, 'p')), c.bits) << "length " << c.length;
}

TEST(StrengthMeter, StartsEmptyAndShowsTheRating)
{
    StrengthMeter meter;
    EXPECT_EQ(meter.value(), 0);
    EXPECT_EQ(meter.minimum(), 0);
    EXPECT_EQ(meter.maximum(), 100);
    EXPECT_FALSE(meter.isTextVisible());
    EXPECT_EQ(meter.toolTip(), "Red = poor password, Green = good password");

    meter.showStrengthOf("abcdefgh");
    EXPECT_EQ(meter.value(), 50);
    meter.showStrengthOf("");
    EXPECT_EQ(meter.value(), 0);
}

TEST(StrengthMeter, GradientRunsFromRedToGreenAcrossTheWholeBar)
{
    StrengthMeter meter;
    meter.resize(200, 6);
    const QColor empty = meter.palette().color(QPalette::Base);

    meter.setValue(100);
    QImage full = meter.grab().toImage();
    const QColor left = full.pixelColor(0, 3);
    const QColor right = full.pixelColor(full.width() - 1, 3);
    EXPECT_GT(left.red(), 240);
    EXPECT_LT(left.green(), 20);
    EXPECT_LT(right.red(), 20);
    EXPECT_GT(right.green(), 240);

    meter.setValue(25);
    QImage quarter = meter.grab().toImage();
    // Two pixels inside the filled quarter, 200 / 4 - 2 = 48. Red here means that the gradient
    // spans all 200 pixels and is not squeezed into the filled 50.
    const QColor filledEnd = quarter.pixelColor(quarter.width() / 4 - 2, 3);
    EXPECT_GT(filledEnd.red(), 180) << "a weak password shows red, not the whole gradient";
    EXPECT_LT(filledEnd.green(), 80);
    EXPECT_EQ(quarter.pixelColor(quarter.width() / 2, 3), empty);

    meter.setValue(0);
    QImage none = meter.grab().toImage();
    EXPECT_EQ(none.pixelColor(0, 3), empty);
}
