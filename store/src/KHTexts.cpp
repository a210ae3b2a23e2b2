/*
 * Looks things up in the accounts of d_->image, names account kinds, makes random passwords and
 * runs a timed wait. Searches by password or link decipher one text at a time through open_Text,
 * while counts and names need only the stored Type and the kind tables. Password search and
 * generation catch whatever is thrown and report it as an ordinary negative or empty result, so
 * callers cannot tell a failure from no match.
 */
#include <qx_kh/KH.h>

#include "State.h"
#include "TextCase.h"

#include <botan/mem_ops.h>

#include <botan/system_rng.h>

#include <array>
#include <chrono>
#include <thread>

namespace QX_KH {

// NotCheckIn is the ID left out of the search, and 0 there answers false without searching.
// AccountIDFound is written only on a match, so it keeps the caller's value otherwise.
bool KH::exists_Password(const std::string& PasswordToSearch, int32_t& AccountIDFound, int32_t NotCheckIn)
{
    if (PasswordToSearch.empty() || NotCheckIn == 0)
        return false;
    try {
        std::string code;
        for (const auto& account : d_->image.accounts) {
            if (account.ID == NotCheckIn)
                continue;
            code = open_Text(account, detail::SecretCodeText);
            if (code == PasswordToSearch) {
                // Leaving from inside the loop skips the wipe that follows it, so the match is
                // wiped here.
                detail::scrub(code);
                AccountIDFound = account.ID;
                return true;
            }
        }
        detail::scrub(code);
    } catch (...) {
    }
    return false;
}

int32_t KH::get_PasswordsCountSingle(Accounts CurrentType) const
{
    int32_t count = 0;
    for (const auto& account : d_->image.accounts) {
        if (account.Type == static_cast<int32_t>(CurrentType))
            ++count;
    }
    return count;
}

// An account whose Type is missing from KindWalkOrder is not counted, so the total can be lower
// than the number of stored accounts.
int32_t KH::get_PasswordsCount() const
{
    int32_t count = 0;
    for (const auto kind : KindWalkOrder)
        count += get_PasswordsCountSingle(kind);
    return count;
}

std::string KH::get_Description(Accounts Account) const
{
    const KindInfo* kind = findKind(Account);
    return std::string(kind != nullptr ? kind->DisplayName : KindTable[static_cast<size_t>(Accounts::Misc)].DisplayName);
}

// The match is exact, case included. Unknown text gives Misc, just as Misc's own name does.
Accounts KH::get_DescriptionR(const std::string& Account) const
{
    for (const auto& kind : KindTable) {
        if (kind.DisplayName == Account)
            return kind.Kind;
    }
    return Accounts::Misc;
}

std::string KH::get_AccountString(Accounts Account) const
{
    const KindInfo* kind = findKind(Account);
    return kind != nullptr ? std::string(kind->PluralName) : std::string();
}

// The kind comes from the caller, not from the stored account, and picks which text is read as the
// link; a negative LinkText means the kind has none.
std::string KH::get_URL_ByID(int32_t IDAccount, Accounts Account)
{
    const KindInfo* kind = findKind(Account);
    if (kind == nullptr || kind->LinkText < 0)
        return {};
    std::string result;
    std::string lower;
    for (const auto& stored : d_->image.accounts) {
        if (stored.ID != IDAccount)
            continue;
        std::string link = open_Text(stored, kind->LinkText);
        const detail::ScrubOnExit scrub{link};
        detail::toLower(link, lower);
        // The test runs on the lowered copy, so "HTTP" counts too, while the result keeps the
        // link's own case. There is no break: if two accounts shared the ID, the last qualifying
        // link would win.
        if (lower.find("www") != std::string::npos || lower.find("http") != std::string::npos)
            result.assign(link);
    }
    Botan::secure_scrub_memory(lower.data(), lower.size());
    return result;
}

std::string KH::get_RandomPassword(int32_t PasswordLen) const
{
    static constexpr std::string_view Alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 248 is the largest multiple of 62 that a byte can hold; bytes from 248 up are
    // drawn again, so every character is equally likely.
    static constexpr unsigned Limit = 248;
    std::string password;
    if (PasswordLen <= 0)
        return password;
    try {
        Botan::System_RNG rng;
        password.reserve(static_cast<size_t>(PasswordLen));
        std::array<uint8_t, 64> bytes;
        // Each round yields at most 64 characters, so a length of 100 takes two rounds or more.
        // Byte 247 gives 247 % 62 = 61, the final 'Z'; byte 248 is skipped.
        while (password.size() < static_cast<size_t>(PasswordLen)) {
            rng.randomize(bytes.data(), bytes.size());
            for (const uint8_t b : bytes) {
                if (b < Limit && password.size() < static_cast<size_t>(PasswordLen))
                    password.push_back(Alphabet[b % Alphabet.size()]);
            }
        }
        Botan::secure_scrub_memory(bytes.data(), bytes.size());
    } catch (...) {
        // A partial password is dropped, so the result has either the full length or none.
        password.clear();
    }
    return password;
}

void KH::get_TrainPasswords(int32_t Many, int32_t Lenght, std::vector<std::string>& Passwords) const
{
    std::vector<std::string> result;
    try {
        if (Many > 0) {
            result.reserve(static_cast<size_t>(Many));
            for (int32_t i = 0; i < Many; ++i)
                result.push_back(get_RandomPassword(Lenght));
        }
    } catch (...) {
        result.clear();
    }
    // Passwords is replaced in every case: after a failure or with Many at 0 or below, it ends up
    // empty.
    Passwords = std::move(result);
}

void KH::setEventPump(std::function<void()> pump)
{
    eventPump_ = std::move(pump);
}

void KH::WaitAndDoEventsMill(int32_t MillSecondsToWait) const
{
    if (MillSecondsToWait <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the wait's length independent of changes to the system time.
    const auto end = Clock::now() + std::chrono::milliseconds(MillSecondsToWait);
    while (Clock::now() <= end) {
        if (eventPump_) {
            try {
                eventPump_();
            } catch (...) {
                // The client's handlers must not unwind through the store.
            }
        }
        std::this_thread::yield();
    }
}

}  // namespace QX_KH
