// A failure that ends a subcommand: the line for standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace KhCli {

enum class ExitStatus : int {
    Success = 0,
    Failure = 1,  // wrong password, missing account or file, a failed read or save
    Usage = 2,
};

class CliError : public std::runtime_error {
public:
    CliError(ExitStatus status, const std::string& message)
        : std::runtime_error(message), status_(status)
    {
    }

    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

inline CliError usageError(const std::string& message)
{
    return CliError(ExitStatus::Usage, message);
}

inline CliError failure(const std::string& message)
{
    return CliError(ExitStatus::Failure, message);
}

}  // namespace KhCli
