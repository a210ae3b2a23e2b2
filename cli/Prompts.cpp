// What kh-cli asks the user for: secrets, through SecretInput, and a new master password,
// typed twice and held to the main program's rule.
#include "Cli.h"

#include "CliError.h"

#include <qx_kh/MasterPasswordRule.h>

namespace KhCli {

namespace {

std::string masterPasswordRefusal(QX_KH::MasterPasswordVerdict verdict)
{
    using QX_KH::MasterPasswordVerdict;
    switch (verdict) {
    case MasterPasswordVerdict::Acceptable:
        break;
    case MasterPasswordVerdict::Empty:
        return "the master password is empty";
    case MasterPasswordVerdict::TooShort:
        return "the master password must have at least " + std::to_string(QX_KH::MasterPasswordMinimum) +
               " characters (blanks at either end do not count)";
    case MasterPasswordVerdict::TooLong:
        return "the master password must have at most " + std::to_string(QX_KH::MasterPasswordMaximum) +
               " characters, so that Keyhold's master password window can take it too";
    case MasterPasswordVerdict::NotText:
        return "the master password is not UTF-8 text, which Keyhold's master password window cannot take";
    }
    return {};
}

}  // namespace

Secret Cli::readSecret(const std::string& prompt, const std::string& what)
{
    Secret secret;
    if (!secrets_.read(prompt, secret))
        throw failure("no " + what + " given");
    return secret;
}

Secret Cli::readNewMasterPassword(const std::string& prompt)
{
    const Secret typed = readSecret(prompt, "master password");
    const Secret repeated = readSecret("Repeat the master password: ", "repeated master password");
    // The same rule as the main program's window, so that a file made here opens there.
    const QX_KH::MasterPasswordCheck check = QX_KH::checkMasterPassword(typed.text());
    if (check.verdict != QX_KH::MasterPasswordVerdict::Acceptable)
        throw failure(masterPasswordRefusal(check.verdict));
    if (QX_KH::trimMasterPassword(repeated.text()) != check.password)
        throw failure("the two master passwords differ");
    return Secret(check.password);
}

}  // namespace KhCli
