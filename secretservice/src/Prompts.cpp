/*
 * Keeps the open prompts in a map ordered by number and hands out their numbers. The lists of
 * numbers are copies, so a caller may remove prompts while walking through one.
 */
#include "Prompts.h"

#include <algorithm>

namespace KhSecretService {

Added Prompts::add(PromptRecord record, const Limits &limits)
{
    Added added;
    // The limits are inclusive: with a limit of 3 and 3 prompts held, the fourth is refused. The
    // total is checked before the client's share.
    if (prompts_.size() >= limits.prompts)
        return added;
    if (numbersOf(record.owner).size() >= limits.promptsPerClient) {
        added.status = AddStatus::ClientFull;
        return added;
    }
    added.status = AddStatus::Added;
    // Counts up from 1 and is not lowered by a removal, so a late call with an old number cannot
    // reach a newer prompt.
    added.number = ++last_;
    prompts_.emplace(added.number, std::move(record));
    return added;
}

PromptRecord *Prompts::find(std::uint64_t number)
{
    const auto found = prompts_.find(number);
    return found == prompts_.end() ? nullptr : &found->second;
}

// Another client's prompt gives nullptr just like a missing one.
PromptRecord *Prompts::findOwned(std::uint64_t number, const std::string &owner)
{
    PromptRecord *record = find(number);
    return record && record->owner == owner ? record : nullptr;
}

std::vector<std::uint64_t> Prompts::numbers() const
{
    std::vector<std::uint64_t> all;
    for (const auto &[number, record] : prompts_)
        all.push_back(number);
    return all;
}

std::vector<std::uint64_t> Prompts::numbersOf(const std::string &owner) const
{
    std::vector<std::uint64_t> owned;
    for (const auto &[number, record] : prompts_)
        if (record.owner == owner)
            owned.push_back(number);
    return owned;
}

std::vector<std::uint64_t> Prompts::numbersAt(PromptStage stage) const
{
    std::vector<std::uint64_t> found;
    for (const auto &[number, record] : prompts_)
        if (record.stage == stage)
            found.push_back(number);
    return found;
}

}  // namespace KhSecretService
