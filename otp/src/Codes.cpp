/*
 * Computes one-time codes: totpCode turns the time into a counter of whole periods, and hotpCode
 * takes the HMAC of that counter, cuts it to 31 bits and keeps the last decimal digits.
 * Out-of-range settings and exceptions from Botan give an empty string, so callers must check for
 * it.
 */
#include <kh_otp/Codes.h>

#include <botan/mac.h>

#include <array>
#include <exception>

namespace KhOtp {

namespace {

const char* hmacName(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Sha1:
        return "HMAC(SHA-1)";
    case Algorithm::Sha256:
        return "HMAC(SHA-256)";
    case Algorithm::Sha512:
        return "HMAC(SHA-512)";
    }
    return nullptr;
}

bool periodInRange(int period)
{
    return period >= MinPeriod && period <= MaxPeriod;
}

// RFC 4226 5.3: 31 bits of the MAC from an offset that its last nibble picks.
uint32_t truncate(const Botan::secure_vector<uint8_t>& mac)
{
    // The offset is at most 15, so the last index read is 18, within the 20 bytes of a SHA-1 MAC,
    // the shortest here.
    const size_t offset = mac.back() & 0x0F;
    return (static_cast<uint32_t>(mac[offset] & 0x7F) << 24) | (static_cast<uint32_t>(mac[offset + 1]) << 16) |
           (static_cast<uint32_t>(mac[offset + 2]) << 8) | static_cast<uint32_t>(mac[offset + 3]);
}

int64_t notBefore1970(int64_t unixTime)
{
    return unixTime < 0 ? 0 : unixTime;
}

}  // namespace

std::string hotpCode(std::span<const uint8_t> secret, uint64_t counter, Algorithm algorithm, int digits)
{
    const char* const hmacAlgorithm = hmacName(algorithm);
    if (secret.empty() || digits < MinDigits || digits > MaxDigits || hmacAlgorithm == nullptr)
        return {};
    std::array<uint8_t, 8> message{};
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(counter >> (8 * (message.size() - 1 - i)));
    uint32_t value = 0;
    try {
        const auto hmac = Botan::MessageAuthenticationCode::create_or_throw(hmacAlgorithm);
        hmac->set_key(secret.data(), secret.size());
        hmac->update(message.data(), message.size());
        value = truncate(hmac->final());
    } catch (const std::exception&) {
        return {};
    }
    uint32_t modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    std::string code = std::to_string(value % modulus);
    // The remainder has at most as many figures as digits asks for, so the count is not negative:
    // 81804 with 6 digits becomes 081804.
    code.insert(0, static_cast<size_t>(digits) - code.size(), '0');
    return code;
}

uint64_t totpCounter(int period, int64_t unixTime)
{
    if (!periodInRange(period))
        return 0;
    return static_cast<uint64_t>(notBefore1970(unixTime)) / static_cast<uint64_t>(period);
}

std::string totpCode(const TotpParameters& parameters, int64_t unixTime)
{
    // Checked here too, since the 0 that totpCounter returns for a bad period would pass as a real
    // counter.
    if (!periodInRange(parameters.period))
        return {};
    return hotpCode(parameters.secret, totpCounter(parameters.period, unixTime), parameters.algorithm,
                    parameters.digits);
}

int secondsLeft(int period, int64_t unixTime)
{
    if (!periodInRange(period))
        return 0;
    // Runs from period down to 1, not 0: with a period of 30, time 59 gives 1 and time 60 gives
    // 30.
    return period - static_cast<int>(notBefore1970(unixTime) % period);
}

}  // namespace KhOtp
