#include "PictureFile.h"

#include <kh_otp_qr/QrPicture.h>

#include <botan/mem_ops.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <system_error>

namespace KhOtp {

namespace {

// The picture shows the secret: its buffers are wiped before they are let go. A buffer
// shared with another image is left to that one's wipe.
void wipe(QImage& image)
{
    if (!image.isNull() && image.isDetached())
        Botan::secure_scrub_memory(image.bits(), static_cast<size_t>(image.sizeInBytes()));
    image = QImage();
}

class WipedBytes {
public:
    ~WipedBytes()
    {
        if (!bytes.isEmpty() && bytes.isDetached())
            Botan::secure_scrub_memory(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    QByteArray bytes;
};

QString qtPath(const std::filesystem::path& file)
{
#ifdef _WIN32
    return QString::fromStdWString(file.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(file.native()));
#endif
}

// Regular files only: a device or a pipe could be endless or block.
PictureStatus readBytes(const std::filesystem::path& file, QByteArray& bytes)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::is_regular_file(status))
        return PictureStatus::Unreadable;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return PictureStatus::Unreadable;
    if (size > MaxPictureFileBytes)
        return PictureStatus::TooLarge;
    QFile input(qtPath(file));
    if (!input.open(QIODevice::ReadOnly))
        return PictureStatus::Unreadable;
    bytes = input.read(static_cast<qint64>(MaxPictureFileBytes) + 1);
    if (input.error() != QFileDevice::NoError)
        return PictureStatus::Unreadable;
    // It may have grown since its size was asked.
    if (static_cast<uintmax_t>(bytes.size()) > MaxPictureFileBytes)
        return PictureStatus::TooLarge;
    return PictureStatus::Ok;
}

bool withinBounds(const QSize& size)
{
    return size.width() <= MaxPictureSide && size.height() <= MaxPictureSide &&
           static_cast<int64_t>(size.width()) * size.height() <= MaxPicturePixels;
}

// Grey levels over white, from an image in ARGB32 or RGB32 (whose alpha is opaque).
void toGrey(const QImage& argb, GreyPicture& out)
{
    uint8_t* target = out.pixels.data();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            *target++ = static_cast<uint8_t>((qGray(line[x]) * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
}

void copyGrey(const QImage& grey, GreyPicture& out)
{
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), out.pixels.data() + static_cast<size_t>(y) * grey.width());
}

// Without a converted copy for the formats that the readers of PNG and JPEG mostly give:
// a large screenshot is then held once.
bool convert(QImage& decoded, GreyPicture& out)
{
    out.width = decoded.width();
    out.height = decoded.height();
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    if (decoded.format() == QImage::Format_Grayscale8) {
        copyGrey(decoded, out);
        return true;
    }
    if (decoded.format() == QImage::Format_RGB32 || decoded.format() == QImage::Format_ARGB32) {
        toGrey(decoded, out);
        return true;
    }
    QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    wipe(decoded);
    if (argb.isNull())
        return false;
    toGrey(argb, out);
    wipe(argb);
    return true;
}

}  // namespace

PictureStatus readGreyPicture(const std::filesystem::path& file, GreyPicture& out)
{
    WipedBytes input;
    if (const PictureStatus status = readBytes(file, input.bytes); status != PictureStatus::Ok)
        return status;
    QBuffer buffer(&input.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return PictureStatus::NotPicture;
    // The header's dimensions, before any pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return PictureStatus::NotPicture;
    if (!withinBounds(size))
        return PictureStatus::TooLarge;
    QImage decoded;
    if (!reader.read(&decoded) || !withinBounds(decoded.size())) {
        wipe(decoded);
        return PictureStatus::NotPicture;
    }
    const bool converted = convert(decoded, out);
    wipe(decoded);
    return converted ? PictureStatus::Ok : PictureStatus::NotPicture;
}

}  // namespace KhOtp
