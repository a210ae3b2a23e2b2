// The two-factor address that a site shows as a QR code, read from a picture file: a
// saved image of the code, or a screenshot with the code anywhere in it. PNG and JPEG
// files only; a picture is bounded in bytes and pixels before anything is decoded.
#pragma once

#include <kh_otp/OtpAuth.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace KhOtp {

inline constexpr uintmax_t MaxPictureFileBytes = 64u << 20;
// A screenshot of three 4K screens side by side, or of one 8K screen, fits; decoded at
// four bytes a pixel it stays within Qt's own bound on one image (128 MiB).
inline constexpr int MaxPictureSide = 16384;
inline constexpr int64_t MaxPicturePixels = 7680 * 4320;

enum class QrStatus {
    Found,       // a QR code holding an otpauth://totp/ address: address and parameters filled
    Unreadable,  // the file cannot be opened or read (missing, a folder, a device, no permission)
    NotPicture,  // not a PNG or JPEG picture, or a damaged one
    TooLarge,    // over MaxPictureFileBytes, MaxPictureSide or MaxPicturePixels: not decoded
    NoCode,      // no QR code in the picture
    NotOtpAuth,  // QR codes, but none holds an otpauth address (a web address, say)
    BadOtpAuth,  // a QR code with an otpauth address that cannot be used: why in parseStatus
};

struct QrReading {
    QrStatus status = QrStatus::Unreadable;
    ParseStatus parseStatus = ParseStatus::NotOtpAuth;  // Found: Ok; BadOtpAuth: the reason
    std::string address;                                // Found: the address as the code holds it
    TotpParameters parameters;                          // Found: what the address says

    bool found() const { return status == QrStatus::Found; }
};

// Reads the picture and its QR codes. Of several codes the first usable otpauth address
// counts; failing that, the first otpauth address (BadOtpAuth with its reason).
[[nodiscard]] QrReading readQrPicture(const std::filesystem::path& file);

// A stable lower-case key of the status, for messages and logs: "found", "unreadable",
// "not-picture", "too-large", "no-code", "not-otpauth", "bad-otpauth".
[[nodiscard]] std::string_view qrStatusKey(QrStatus status);

}  // namespace KhOtp
