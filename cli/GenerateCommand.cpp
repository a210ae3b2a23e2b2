// kh-cli generate: random passwords, with no password file.
#include "Cli.h"

#include "ArgumentValues.h"
#include "Arguments.h"
#include "CliError.h"

#include <algorithm>

namespace KhCli {

namespace {

// All the passwords of a run are held in memory until they have been checked, so this bound on
// COUNT also bounds that list.
constexpr int32_t MaximumPasswordCount = 100000;

}  // namespace

void Cli::generate(const Arguments& args)
{
    args.allowOnly({"count", "length"});
    args.expectPositionals(0, "generate [-n COUNT] [-l LENGTH]");
    const auto count = args.value("count");
    const auto length = args.value("length");
    const int32_t many = count ? parseNumber(*count, 1, MaximumPasswordCount, "COUNT") : 1;
    const int32_t size = length ? parseNumber(*length, 1, MaximumPasswordLength, "LENGTH") : 10;
    std::vector<std::string> passwords;
    kh().get_TrainPasswords(many, size, passwords);
    // A failure shows only in what came back: with -n 3 -l 12, anything but three strings of 12
    // bytes ends the run. The check comes before the first line is printed, so a failed run prints
    // no passwords.
    if (passwords.size() != static_cast<size_t>(many) ||
        std::any_of(passwords.begin(), passwords.end(),
                    [&](const std::string& password) { return password.size() != static_cast<size_t>(size); }))
        throw failure("the system's random source failed");
    for (const auto& password : passwords)
        out_ << password << '\n';
}

}  // namespace KhCli
