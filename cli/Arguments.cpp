/*
 * Splits a command's words in one pass into positionals_ and options_, then answers questions
 * about them. The constructor knows only which options are flags, not which exist, so each command
 * is expected to call allowOnly and expectPositionals for that. Options keep their order and their
 * repeats.
 */
#include "Arguments.h"

#include "CliError.h"

#include <algorithm>

namespace KhCli {

Arguments::Arguments(std::span<const std::string> words, std::initializer_list<std::string_view> flags,
                     std::initializer_list<ShortName> shortNames)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After "--" each word is positional, even one with a dash. A lone "-" and an empty word
        // are positional too.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            positionals_.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name;
        // An optional, so that "--notes=" (an empty value) differs from "--notes", which takes the
        // next word.
        std::optional<std::string> inlineValue;
        if (word[1] == '-') {
            const auto equals = word.find('=');
            // For "--kind=bank" the equals sign is at 6, so the name is the 4 characters from 2,
            // "kind", and the value is "bank".
            name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos)
                inlineValue = word.substr(equals + 1);
        } else {
            const auto match = std::find_if(shortNames.begin(), shortNames.end(),
                                            [&](const ShortName& s) { return s.letter == word[1]; });
            if (match == shortNames.end())
                throw usageError("unknown option " + word);
            name = std::string(match->option);
            // The rest of the word is the value: "-n5" means the same as "-n 5".
            if (word.size() > 2)
                inlineValue = word.substr(2);
        }
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (inlineValue)
                throw usageError("option --" + name + " takes no value");
            options_.emplace_back(name, std::string());
            continue;
        }
        if (inlineValue) {
            options_.emplace_back(name, *inlineValue);
        } else if (i + 1 < words.size()) {
            // Takes the next word whatever it looks like, even with a leading dash, and moves i
            // past it so that it is not read again.
            options_.emplace_back(name, words[++i]);
        } else {
            throw usageError("option --" + name + " needs a value");
        }
    }
}

bool Arguments::has(std::string_view name) const
{
    return std::any_of(options_.begin(), options_.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> Arguments::value(std::string_view name) const
{
    std::optional<std::string> found;
    for (const auto& [option, value] : options_) {
        if (option != name)
            continue;
        // Repeats are refused here and not in the constructor, so that an option meant to be
        // repeated can still be read through options().
        if (found)
            throw usageError("option --" + option + " given more than once");
        found = value;
    }
    return found;
}

void Arguments::allowOnly(std::initializer_list<std::string_view> names) const
{
    for (const auto& option : options_) {
        if (std::find(names.begin(), names.end(), option.first) == names.end())
            throw usageError("unknown option --" + option.first);
    }
}

void Arguments::expectPositionals(size_t count, std::string_view usage) const
{
    if (positionals_.size() < count)
        throw usageError("missing arguments; usage: kh-cli " + std::string(usage));
    if (positionals_.size() > count)
        throw usageError("unexpected argument '" + positionals_[count] + "'; usage: kh-cli " + std::string(usage));
}

}  // namespace KhCli
