/*
 * Reads a two-factor address from a picture file in three steps: readGreyPicture bounds and
 * decodes the file, scanQrCodes finds the codes in its grey levels, and interpret picks one of
 * their texts through parseOtpAuth. When the first step fails, fromPicture translates its status
 * and nothing is scanned. No state is kept between calls.
 */
#include <kh_otp_qr/QrPicture.h>

#include "PictureFile.h"
#include "QrScan.h"

#include <exception>
#include <string_view>

namespace KhOtp {

namespace {

QrReading withStatus(QrStatus status)
{
    QrReading reading;
    reading.status = status;
    return reading;
}

QrStatus fromPicture(PictureStatus status)
{
    switch (status) {
    case PictureStatus::Ok:
        break;
    case PictureStatus::Unreadable:
        return QrStatus::Unreadable;
    case PictureStatus::NotPicture:
        return QrStatus::NotPicture;
    case PictureStatus::TooLarge:
        return QrStatus::TooLarge;
    }
    // Ok ends up here too, but readQrPicture translates a status only after a failed read.
    return QrStatus::NotPicture;
}

// The first usable address among the codes; else the first otpauth address's reason.
QrReading interpret(const std::vector<Botan::secure_vector<char>>& codes)
{
    QrReading reading = withStatus(codes.empty() ? QrStatus::NoCode : QrStatus::NotOtpAuth);
    for (const auto& code : codes) {
        const std::string_view text(code.data(), code.size());
        ParseResult parsed = parseOtpAuth(text);
        if (parsed.ok()) {
            reading.status = QrStatus::Found;
            reading.parseStatus = ParseStatus::Ok;
            reading.address.assign(text);
            reading.parameters = std::move(parsed.parameters);
            return reading;
        }
        // Only the first bad address gives its reason, as the status is then no longer NotOtpAuth;
        // a usable address further on still wins. A web address, then an otpauth one without a
        // secret, then one with 9 digits give BadOtpAuth with MissingSecret.
        if (parsed.status != ParseStatus::NotOtpAuth && reading.status == QrStatus::NotOtpAuth) {
            reading.status = QrStatus::BadOtpAuth;
            reading.parseStatus = parsed.status;
        }
    }
    return reading;
}

}  // namespace

QrReading readQrPicture(const std::filesystem::path& file)
{
    try {
        GreyPicture picture;
        if (const PictureStatus status = readGreyPicture(file, picture); status != PictureStatus::Ok)
            return withStatus(fromPicture(status));
        return interpret(scanQrCodes(picture));
    } catch (const std::exception&) {
        // Out of memory for a picture within the bounds: it cannot be read here.
        return withStatus(QrStatus::Unreadable);
    }
}

std::string_view qrStatusKey(QrStatus status)
{
    switch (status) {
    case QrStatus::Found:
        return "found";
    case QrStatus::Unreadable:
        return "unreadable";
    case QrStatus::NotPicture:
        return "not-picture";
    case QrStatus::TooLarge:
        return "too-large";
    case QrStatus::NoCode:
        return "no-code";
    case QrStatus::NotOtpAuth:
        return "not-otpauth";
    case QrStatus::BadOtpAuth:
        return "bad-otpauth";
    }
    // Only a value outside the enumeration gets here.
    return "unreadable";
}

}  // namespace KhOtp
