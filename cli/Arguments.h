// The words after a subcommand, split into positional arguments and options. An option
// is "--name value", "--name=value", or a short "-x value"; the flags that a subcommand
// names take no value. "--" ends the options.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KhCli {

class Arguments {
public:
    struct ShortName {
        char letter;
        std::string_view option;
    };

    // Throws a usage error for an option that lacks its value or a short option not in
    // shortNames.
    Arguments(std::span<const std::string> words, std::initializer_list<std::string_view> flags = {},
              std::initializer_list<ShortName> shortNames = {});

    const std::vector<std::string>& positionals() const { return positionals_; }
    // Options in the order given: name without dashes, and value (empty for a flag).
    const std::vector<std::pair<std::string, std::string>>& options() const { return options_; }

    bool has(std::string_view name) const;
    // The option's value; a usage error when it is given more than once.
    std::optional<std::string> value(std::string_view name) const;
    // Throws a usage error for the first option not among the names.
    void allowOnly(std::initializer_list<std::string_view> names) const;
    // Throws a usage error unless exactly count positional arguments were given.
    void expectPositionals(size_t count, std::string_view usage) const;

private:
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::string>> options_;
};

}  // namespace KhCli
