#include "TwoFactorEntry.h"

#include <kh_otp/Codes.h>

namespace Keyhold {

TwoFactorEntry readTwoFactorEntry(std::string_view text, std::string_view description, std::string_view accountName)
{
    return KhOtp::enterTwoFactor(text, description, accountName);
}

CurrentCode currentCode(const KhOtp::TotpParameters &parameters, int64_t unixTime)
{
    CurrentCode current;
    current.code = KhOtp::totpCode(parameters, unixTime);
    if (!current.code.empty())
        current.secondsLeft = KhOtp::secondsLeft(parameters.period, unixTime);
    return current;
}

int millisecondsToNextSecond(int64_t unixMilliseconds)
{
    // A few milliseconds past it, so that a timer that fires a hair early still sees the new second.
    return static_cast<int>(1000 - unixMilliseconds % 1000) + 5;
}

std::string groupedCode(std::string_view code)
{
    if (code.size() < 2)
        return std::string(code);
    const size_t first = code.size() / 2;
    return std::string(code.substr(0, first)) + ' ' + std::string(code.substr(first));
}

} // namespace Keyhold
