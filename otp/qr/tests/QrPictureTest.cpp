/*
 * Tests readQrPicture from a file on disk to the parsed parameters. The fixture has qrencode draw
 * codes into a temporary folder and lets Qt re-save them, paste them into larger pictures or write
 * other bytes in their place. The tests then compare the status, the parse status and the address
 * with what went in. Oversized pictures are built by hand from PNG chunks, so that a header can
 * declare dimensions without pixels behind it. QProcess relies on the application object that main
 * creates first.
 */
#include <kh_otp/Base32.h>
#include <kh_otp_qr/QrPicture.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using KhOtp::QrStatus;

const std::string Address =
    "otpauth://totp/Example%20Shop:alice@example.org?secret=JBFHX9CSUMMI2IFV&issuer=Example%20Shop&digits=8";

class QrPicture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    std::filesystem::path path(const QString& name) const { return folder_.filePath(name).toStdString(); }

    // A QR code of the text made by qrencode: 6 pixels a module unless the options say.
    std::filesystem::path encode(const std::string& text, const QString& name, QStringList options = {})
    {
        QProcess qrencode;
        options << "-o" << folder_.filePath(name) << QString::fromStdString(text);
        // The caller's options follow "-s 6", so a later "-s 1" overrides it. No shell is
        // involved: the & and ? of an address need no quoting.
        qrencode.start(KH_QRENCODE, QStringList{"-s", "6"} + options);
        EXPECT_TRUE(qrencode.waitForFinished(20000));
        EXPECT_EQ(qrencode.exitCode(), 0) << qrencode.readAllStandardError().toStdString();
        return path(name);
    }

    // Each call writes code.png anew. The returned image is wholly in memory, so a second call
    // does not change the first one's pixels.
    QImage codeImage(const std::string& text, QStringList options = {})
    {
        const QImage image(QString::fromStdString(encode(text, "code.png", options).string()));
        EXPECT_FALSE(image.isNull());
        return image.convertToFormat(QImage::Format_RGB32);
    }

    std::filesystem::path save(const QImage& image, const QString& name, const char* format, int quality = -1)
    {
        EXPECT_TRUE(image.save(folder_.filePath(name), format, quality));
        return path(name);
    }

    std::filesystem::path write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path(name);
    }

private:
    QTemporaryDir folder_;
};

// A desktop-like picture: a light page with dark bars, as of text and a title bar.
QImage screenshot(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 240));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40, 44, 52));
    // The bars are 200 to 1073 pixels long: row 9 gets 873 + 200, row 10 wraps round to 70 + 200.
    // The last starts at y = 892, so lower pictures need the clipping: at a height of 720, row 22
    // at 696 is the last one drawn.
    for (int row = 0; row < 30; ++row) {
        const int top = 80 + row * 28;
        for (int y = top; y < top + 12 && y < height; ++y)
            for (int x = 60; x < 60 + (row * 97) % 900 + 200 && x < width; ++x)
                image.setPixel(x, y, qRgb(70, 70, 80));
    }
    return image;
}

// Nothing is clipped: the code must fit inside the target at this position.
void paste(QImage& onto, const QImage& code, int left, int top)
{
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            onto.setPixel(left + x, top + y, code.pixel(x, y));
}

void expectFound(const KhOtp::QrReading& reading, const std::string& address)
{
    // ASSERT_EQ leaves this helper, not the calling test: after a wrong status the two comparisons
    // below are skipped, while the test's own later checks still run.
    ASSERT_EQ(reading.status, QrStatus::Found) << KhOtp::qrStatusKey(reading.status);
    EXPECT_EQ(reading.parseStatus, KhOtp::ParseStatus::Ok);
    EXPECT_EQ(reading.address, address);
}

TEST_F(QrPicture, ReadsTheAddressFromAPng)
{
    const KhOtp::QrReading reading = KhOtp::readQrPicture(encode(Address, "code.png"));
    expectFound(reading, Address);
    EXPECT_EQ(KhOtp::base32Encode(reading.parameters.secret), "JBFHX9CSUMMI2IFV");
    EXPECT_EQ(reading.parameters.issuer, "Example Shop");
    EXPECT_EQ(reading.parameters.account, "alice@example.org");
    EXPECT_EQ(reading.parameters.digits, 8);
}

TEST_F(QrPicture, ReadsTheAddressFromAJpeg)
{
    expectFound(KhOtp::readQrPicture(save(codeImage(Address), "code.jpg", "JPEG", 70)), Address);
    expectFound(KhOtp::readQrPicture(save(codeImage(Address).convertToFormat(QImage::Format_Grayscale8), "grey.jpg",
                                          "JPEG", 70)),
                Address);
}

TEST_F(QrPicture, FindsTheCodeInACornerOfAScreenshot)
{
    // Four pixels a module, smaller than the default, in a picture whose sides are beyond
    // SmallSide: the code must be found without enlargement.
    const QImage code = codeImage(Address, {"-s", "4"});
    QImage desktop = screenshot(1920, 1080);
    paste(desktop, code, desktop.width() - code.width() - 30, desktop.height() - code.height() - 30);
    expectFound(KhOtp::readQrPicture(save(desktop, "screen.png", "PNG")), Address);
    expectFound(KhOtp::readQrPicture(save(desktop, "screen.jpg", "JPEG", 85)), Address);
}

// Pictures as users and sites make them: cut at the code's edge, one pixel a module,
// on a transparent background, light on dark.
TEST_F(QrPicture, ReadsCodesTightFineTransparentOrInverted)
{
    expectFound(KhOtp::readQrPicture(encode(Address, "tight.png", {"-m", "0"})), Address);
    // With one pixel a module the picture stays far below SmallSide, so when the first scan finds
    // nothing scanQrCodes tries again with 3 by 3 pixels a module.
    expectFound(KhOtp::readQrPicture(encode(Address, "fine.png", {"-s", "1"})), Address);
    expectFound(KhOtp::readQrPicture(encode(Address, "fine-tight.png", {"-s", "1", "-m", "0"})), Address);
    expectFound(KhOtp::readQrPicture(encode(Address, "fine-close.png", {"-s", "1", "-m", "1"})), Address);
    expectFound(KhOtp::readQrPicture(encode(Address, "clear.png", {"--background=FFFFFF00"})), Address);
    expectFound(KhOtp::readQrPicture(encode(Address, "dark.png", {"--foreground=FFFFFF", "--background=202020"})),
                Address);
}

// The address's bytes as the code holds them: UTF-8 in the label, unescaped.
TEST_F(QrPicture, KeepsTheAddressesBytes)
{
    const std::string address = "otpauth://totp/Bäckerei Müller:jürgen?secret=GEZDGNBVGY3TQOJQ&issuer=Bäckerei";
    const KhOtp::QrReading reading = KhOtp::readQrPicture(encode(address, "utf8.png"));
    expectFound(reading, address);
    // The label starts with "Bäckerei", but a space and not a colon follows, so readLabel takes
    // "Bäckerei Müller" as the prefix; the issuer parameter then wins over it.
    EXPECT_EQ(reading.parameters.issuer, "Bäckerei");
    EXPECT_EQ(reading.parameters.account, "jürgen");
}

// Codes come in the order zbar finds them, so the choice must rest on what they hold, not on their
// place.
TEST_F(QrPicture, PrefersTheTwoFactorCodeAmongSeveral)
{
    const QImage web = codeImage("https://example.org/setup");
    const QImage totp = codeImage(Address);
    QImage page = screenshot(1200, 800);
    paste(page, web, 40, 300);
    paste(page, totp, 700, 300);
    expectFound(KhOtp::readQrPicture(save(page, "both.png", "PNG")), Address);
}

// A code with other text is NotOtpAuth; an otpauth address that cannot be used is BadOtpAuth, with
// the parse status giving the reason. For hotp the address must also stay empty.
TEST_F(QrPicture, SaysWhatACodeHoldsWhenItIsNoUsableAddress)
{
    EXPECT_EQ(KhOtp::readQrPicture(encode("https://example.org/login", "web.png")).status, QrStatus::NotOtpAuth);
    const KhOtp::QrReading hotp =
        KhOtp::readQrPicture(encode("otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV&counter=3", "hotp.png"));
    EXPECT_EQ(hotp.status, QrStatus::BadOtpAuth);
    EXPECT_EQ(hotp.parseStatus, KhOtp::ParseStatus::HotpNotSupported);
    EXPECT_TRUE(hotp.address.empty());
    const KhOtp::QrReading digits =
        KhOtp::readQrPicture(encode("otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=10", "digits.png"));
    EXPECT_EQ(digits.status, QrStatus::BadOtpAuth);
    EXPECT_EQ(digits.parseStatus, KhOtp::ParseStatus::DigitsOutOfRange);
}

TEST_F(QrPicture, NoCodeInAPictureWithoutOne)
{
    EXPECT_EQ(KhOtp::readQrPicture(save(screenshot(1280, 720), "screen.png", "PNG")).status, QrStatus::NoCode);
    QImage white(300, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(KhOtp::readQrPicture(save(white, "white.jpg", "JPEG")).status, QrStatus::NoCode);
}

TEST_F(QrPicture, UnreadableFiles)
{
    EXPECT_EQ(KhOtp::readQrPicture(path("missing.png")).status, QrStatus::Unreadable);
    EXPECT_EQ(KhOtp::readQrPicture(path("")).status, QrStatus::Unreadable);
    // A device and a folder are not read at all: a device could be endless.
    EXPECT_EQ(KhOtp::readQrPicture("/dev/zero").status, QrStatus::Unreadable);
    std::filesystem::create_directory(path("folder.png"));
    EXPECT_EQ(KhOtp::readQrPicture(path("folder.png")).status, QrStatus::Unreadable);
}

TEST_F(QrPicture, FilesThatAreNoPngOrJpeg)
{
    const std::filesystem::path png = encode(Address, "code.png");
    QFile file(QString::fromStdString(png.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Named as the picture it is not, so that the content decides.
    EXPECT_EQ(KhOtp::readQrPicture(write("text.png", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV")).status,
              QrStatus::NotPicture);
    EXPECT_EQ(KhOtp::readQrPicture(write("empty.png", "")).status, QrStatus::NotPicture);
    EXPECT_EQ(KhOtp::readQrPicture(write("half.png", bytes.left(bytes.size() / 2))).status, QrStatus::NotPicture);
    // The signature and the IHDR chunk take 8 + 25 bytes, so the cut at 40 falls 7 bytes into the
    // next chunk: the header is whole, the pixels are missing.
    EXPECT_EQ(KhOtp::readQrPicture(write("header.png", bytes.left(40))).status, QrStatus::NotPicture);
    EXPECT_EQ(KhOtp::readQrPicture(save(codeImage(Address), "code.bmp", "BMP")).status, QrStatus::NotPicture);
    // The right picture under the wrong name is read.
    expectFound(KhOtp::readQrPicture(write("code.jpg", bytes)), Address);
}

// The CRC-32 that ends a PNG chunk, taken bit by bit from the low end. For the four bytes of IEND
// it is 0xAE426082.
uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied just when that bit is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type as well: an empty IEND has
// length 0 and a CRC over four bytes.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed));
}

// A PNG's signature and header declaring the dimensions, with no pixels: had it been
// decoded, it would be a damaged picture, not one too large.
QByteArray pngHeaderOnly(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The length is passed because the zero bytes would otherwise end the string; 4 + 4 + 5 bytes
    // make the 13 of an IHDR.
    header.append("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, the standard methods, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", {});
    appendChunk(png, "IEND", {});
    return png;
}

TEST_F(QrPicture, RefusesLargePicturesBeforeDecodingThem)
{
    // The control case: allowed dimensions pass the size check, and the missing pixels then make
    // it NotPicture.
    EXPECT_EQ(KhOtp::readQrPicture(write("small.png", pngHeaderOnly(200, 100))).status, QrStatus::NotPicture);
    EXPECT_EQ(KhOtp::readQrPicture(write("wide.png", pngHeaderOnly(KhOtp::MaxPictureSide + 1, 100))).status,
              QrStatus::TooLarge);
    EXPECT_EQ(KhOtp::readQrPicture(write("tall.png", pngHeaderOnly(100, KhOtp::MaxPictureSide + 1))).status,
              QrStatus::TooLarge);
    EXPECT_EQ(KhOtp::readQrPicture(write("many.png", pngHeaderOnly(10000, 4001))).status, QrStatus::TooLarge);
    // These 3,600,000,000 pixels are more than a signed 32-bit int holds, so a product taken in
    // int could miss the bound.
    EXPECT_EQ(KhOtp::readQrPicture(write("huge.png", pngHeaderOnly(60000, 60000))).status, QrStatus::TooLarge);

    // A file over the byte bound is not read: a sparse one costs no disk.
    const std::filesystem::path big = encode(Address, "big.png");
    std::filesystem::resize_file(big, KhOtp::MaxPictureFileBytes + 1);
    EXPECT_EQ(KhOtp::readQrPicture(big).status, QrStatus::TooLarge);
    // Growing the file appended zeros after the PNG's end. At exactly the bound it is still read,
    // and the zeros do not disturb the decoding.
    std::filesystem::resize_file(big, KhOtp::MaxPictureFileBytes);
    EXPECT_EQ(KhOtp::readQrPicture(big).status, QrStatus::Found);
}

}  // namespace
