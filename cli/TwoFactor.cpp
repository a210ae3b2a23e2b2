// The subcommand totp, and the two-factor secrets that add and edit read.
#include "TwoFactor.h"

#include "ArgumentValues.h"
#include "Arguments.h"
#include "Cli.h"
#include "CliError.h"

#include <kh_otp/Codes.h>

#include <botan/mem_ops.h>

#include <chrono>

namespace KhCli {

// The switch has no default, so a compiler can warn when a new status is not handled. The return
// after it serves a value outside the enumeration.
std::string twoFactorRefusal(KhOtp::ParseStatus status)
{
    using KhOtp::ParseStatus;
    switch (status) {
    // Here to complete the switch: totp and twoFactorAddress ask for a reason only after ok() has
    // said no.
    case ParseStatus::Ok:
        return "it is fine";
    case ParseStatus::NotOtpAuth:
        return "it is not an otpauth://totp/ address";
    case ParseStatus::HotpNotSupported:
        return "counter-based (HOTP) codes are not supported, only time-based (TOTP) ones";
    case ParseStatus::TooLong:
        return "it is longer than " + std::to_string(KhOtp::MaxAddressLength) + " bytes";
    case ParseStatus::BadText:
        return "it holds a broken percent escape or a label that is not clean UTF-8";
    case ParseStatus::MissingSecret:
        return "the address has no secret parameter";
    case ParseStatus::SecretNotBase32:
        return "the secret is not Base32 (the letters A to Z and the digits 2 to 7)";
    case ParseStatus::EmptySecret:
        return "the secret is empty";
    case ParseStatus::UnknownAlgorithm:
        return "the algorithm is none of SHA1, SHA256 and SHA512";
    case ParseStatus::DigitsOutOfRange:
        return "the digits are not " + std::to_string(KhOtp::MinDigits) + " to " + std::to_string(KhOtp::MaxDigits);
    case ParseStatus::PeriodOutOfRange:
        return "the period is not " + std::to_string(KhOtp::MinPeriod) + " to " + std::to_string(KhOtp::MaxPeriod) +
               " seconds";
    }
    return "it does not read";
}

std::string twoFactorAddress(std::string_view typed, std::string_view description, std::string_view accountName)
{
    KhOtp::EnteredSecret entered = KhOtp::enterTwoFactor(typed, description, accountName);
    // Thrown while add or edit is still filling its account, before storeAndSave, which is why the
    // message can say that nothing was changed.
    if (!entered.ok())
        throw failure("the two-factor secret is refused: " + twoFactorRefusal(entered.status) +
                      "; nothing was changed");
    // A member of a local object is not moved by a plain return, so std::move is needed to avoid a
    // second copy of the secret address.
    return std::move(entered.address);
}

void Cli::totp(const Arguments& args)
{
    args.allowOnly({"seconds"});
    args.expectPositionals(2, "totp FILE ID [--seconds]");
    const int32_t id = parseId(args.positionals()[1]);
    open(args.positionals()[0]);
    const QX_KH::Account account = kh().get_Account_ByID(id, QX_KH::Accounts::nd);
    // An ID that differs from the one asked for is how the lookup reports a miss.
    if (account.Common.ID != id)
        throw failure("no account with ID " + std::to_string(id));
    if (account.Extras.TwoFactor.empty())
        throw failure("account " + std::to_string(id) +
                      " has no two-factor secret; edit FILE ID --prompt two-factor gives it one");
    // A stored address can still fail to parse, and is then explained in the same words as a
    // refused one in add and edit.
    const KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(account.Extras.TwoFactor);
    if (!parsed.ok())
        throw failure("the two-factor secret of account " + std::to_string(id) +
                      " cannot be used: " + twoFactorRefusal(parsed.status));
    // Unix time in seconds. The clock is read once for both the code and the seconds left, so that
    // the two belong to the same period even when it is about to end.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Not const, because the buffer is overwritten once the code has been printed.
    std::string code = KhOtp::totpCode(parsed.parameters, now);
    out_ << code;
    if (args.has("seconds"))
        out_ << ' ' << KhOtp::secondsLeft(parsed.parameters.period, now);
    out_ << '\n';
    Botan::secure_scrub_memory(code.data(), code.size());
}

}  // namespace KhCli
