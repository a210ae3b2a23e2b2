#include <kh_otp/Base32.h>
#include <kh_otp/Codes.h>
#include <kh_otp/OtpAuth.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool sameParameters(const KhOtp::TotpParameters& a, const KhOtp::TotpParameters& b)
{
    return a.secret == b.secret && a.algorithm == b.algorithm && a.digits == b.digits && a.period == b.period &&
           a.issuer == b.issuer && a.account == b.account;
}

bool allDigits(const std::string& code, int digits)
{
    return code.size() == static_cast<size_t>(digits) &&
           code.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Feeds arbitrary text as an entered two-factor secret or address. What reads must format
// to a canonical address that reads back to the same parameters (unless escaping made it
// too long), and give a code of its digits; Base32 text that decodes must encode back to
// the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const KhOtp::ParseResult parsed = KhOtp::parseTwoFactor(text);
    if (parsed.ok()) {
        const KhOtp::TotpParameters& p = parsed.parameters;
        const std::string canonical = KhOtp::formatOtpAuth(p);
        // Escaping writes a byte as up to three, the issuer twice.
        if (canonical.empty() && p.issuer.size() * 6 + p.account.size() * 3 + p.secret.size() * 2 + 100 <= KhOtp::MaxAddressLength)
            std::abort();
        if (!canonical.empty()) {
            const KhOtp::ParseResult again = KhOtp::parseOtpAuth(canonical);
            if (!again.ok() || !sameParameters(again.parameters, p) || KhOtp::formatOtpAuth(again.parameters) != canonical)
                std::abort();
        }
        int64_t time = 0;
        std::memcpy(&time, data, std::min(size, sizeof time));
        if (!allDigits(KhOtp::totpCode(p, time), p.digits))
            std::abort();
        const int left = KhOtp::secondsLeft(p.period, time);
        if (left < 1 || left > p.period)
            std::abort();
    } else if (!parsed.parameters.secret.empty()) {
        std::abort();
    }

    const KhOtp::Base32Decoded decoded = KhOtp::base32Decode(text);
    if (decoded.ok()) {
        const KhOtp::Base32Decoded again = KhOtp::base32Decode(KhOtp::base32Encode(decoded.bytes));
        if (!again.ok() || again.bytes != decoded.bytes)
            std::abort();
    } else if (decoded.position >= size) {
        std::abort();
    }
    return 0;
}
