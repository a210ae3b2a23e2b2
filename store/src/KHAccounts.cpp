/*
 * Lists, looks up and searches the accounts of the open image, whose texts stay enciphered until a
 * call needs them. Listing first gathers pointers to the chosen records and then deciphers them
 * into the caller's list. Searching deciphers texts in batches and hands the position of each
 * matching account to a callback, from which the two find methods build their results. Those
 * pointers and positions refer to d_->image.accounts, so they hold only until an account is added
 * or removed. Storing and deleting are passed on to put_Account and remove_Account.
 */
#include <qx_kh/KH.h>

#include "State.h"
#include "TextCase.h"

#include <botan/mem_ops.h>

#include <algorithm>
#include <limits>

namespace QX_KH {

using detail::ScrubOnExit;
using detail::StoredAccount;

namespace {

// Only the space character is trimmed; tabs and line ends stay. The result is a view into text and
// must not outlive it. For "  ab " the first non-space is at 2 and the last at 3, which gives a
// length of 3 - 2 + 1 = 2.
std::string_view trimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The image is read once from end to end. Accounts read from the file lie one after
// another in its buffer, those written since in heap blocks of their own; asking for
// the next account's texts early hides most of the memory wait for the latter.
void prefetch(const StoredAccount& account)
{
    const std::string_view texts = account.texts();
    // One request for every 64 bytes: texts of 150 bytes are asked for at offsets 0, 64 and 128. A
    // prefetch is only a hint, so it changes the speed and not the result.
    for (size_t line = 0; line < texts.size(); line += 64)
        __builtin_prefetch(texts.data() + line);
}

bool isKind(Accounts kind)
{
    return findKind(kind) != nullptr;
}

}  // namespace

// A count that does not fit the return type is given as 0, where a plain cast could give a
// negative number.
int32_t KH::get_NumberOfAccounts(const std::vector<Account>& Accounts) const
{
    const size_t count = Accounts.size();
    return count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? 0 : static_cast<int32_t>(count);
}

// A negative highestID means that it is not known, as after remove_Account took the account that
// had it, and the accounts are then scanned once. The scan starts from 0, so an empty image gives
// 1, and IDs 3 and 7 give 8.
int32_t KH::get_AccountNewID() const
{
    int32_t& highest = d_->image.highestID;
    if (highest < 0) {
        highest = 0;
        for (const auto& account : d_->image.accounts)
            highest = std::max(highest, account.ID);
    }
    return highest == std::numeric_limits<int32_t>::max() ? 1 : highest + 1;
}

// An unknown ID gives 0, which is also the position of the first account, so the result tells
// something only for an ID that is known to exist.
int32_t KH::get_AccountArrayID(int32_t IDAccount) const
{
    const auto& accounts = d_->image.accounts;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].ID == IDAccount)
            return static_cast<int32_t>(i);
    }
    return 0;
}

// Writes each single quote twice, so O'Neil becomes O''Neil. get_AccountExist compares this form
// with the deciphered texts.
std::string KH::double_Quotes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        result.push_back(c);
        if (c == '\'')
            result.push_back('\'');
    }
    return result;
}

// A blank name is refused before anything else. After that an ID of 1 or more decides alone, and
// otherwise name and code must both match the same account exactly, with case and outer spaces
// counting. The kind plays no part.
bool KH::get_AccountExist(const std::string& AccountName, const std::string& SecretCode, Accounts, int32_t ID)
{
    if (trimSpaces(AccountName).empty())
        return false;
    const auto& accounts = d_->image.accounts;
    if (ID >= 1)
        return std::any_of(accounts.begin(), accounts.end(), [&](const StoredAccount& a) { return a.ID == ID; });
    // The texts are enciphered with a nonce of their own, so they are compared deciphered.
    std::string name = double_Quotes(AccountName);
    std::string code = double_Quotes(SecretCode);
    std::string text;
    // Declared after the strings they guard, so they run before the strings are destroyed, on the
    // early return as well.
    const ScrubOnExit scrubName{name};
    const ScrubOnExit scrubCode{code};
    const ScrubOnExit scrubText{text};
    for (const auto& account : accounts) {
        text = open_Text(account, detail::AccountNameText);
        if (text != name)
            continue;
        // The secret code is deciphered only for an account whose name already matched.
        text = open_Text(account, detail::SecretCodeText);
        if (text == code)
            return true;
    }
    return false;
}

bool KH::set_Account(Account& NewAccount)
{
    const crypto::StackWipeOnExit wipe;
    // Without a date, a history or an identifier, put_Account gives a new account a fresh
    // identifier, and keeps the content of a replaced one as its newest earlier version.
    return put_Account(NewAccount, nullptr, nullptr, nullptr);
}

void KH::delete_Account(int32_t IDAccount, Accounts, bool)
{
    const crypto::StackWipeOnExit wipe;
    const auto& accounts = d_->image.accounts;
    const double now = nowDate();
    // Runs from the end because remove_Account erases the element at i: the positions still to
    // visit lie below it and do not shift.
    for (size_t i = accounts.size(); i-- > 0;) {
        if (accounts[i].ID == IDAccount)
            remove_Account(i, now);
    }
}

Account KH::get_Account_ByID(int32_t IDAccount, Accounts)
{
    for (const auto& account : d_->image.accounts) {
        if (account.ID == IDAccount)
            return decrypt_Account(account, nowDate());
    }
    // An unknown ID gives a default Account and no error.
    return Account{};
}

void KH::append_AccountsOfKind(std::vector<const StoredAccount*>& list, Accounts kind) const
{
    const auto value = static_cast<int32_t>(kind);
    for (const auto& account : d_->image.accounts) {
        if (account.Type == value)
            list.push_back(&account);
    }
}

std::vector<const StoredAccount*> KH::choose_Accounts(Accounts LimitedTo) const
{
    std::vector<const StoredAccount*> chosen;
    // With nd the vector is walked once for each kind, so the list is grouped in the order of
    // KindWalkOrder and keeps the stored order within a kind. A value that findKind does not know
    // gives an empty list.
    if (LimitedTo == QX_KH::Accounts::nd) {
        chosen.reserve(d_->image.accounts.size());
        for (const auto kind : KindWalkOrder)
            append_AccountsOfKind(chosen, kind);
    } else if (isKind(LimitedTo)) {
        append_AccountsOfKind(chosen, LimitedTo);
    }
    return chosen;
}

int32_t KH::get_AccountSummaries(std::vector<AccountSummary>& Summaries, Accounts LimitedTo)
{
    try {
        const std::vector<const StoredAccount*> chosen = choose_Accounts(LimitedTo);
        Summaries.resize(chosen.size());
        // The names and descriptions of many accounts are deciphered together.
        constexpr size_t BatchAccounts = 256;
        // The targets were sized above, so each batch writes straight into its own range. 600
        // accounts go as 256, 256 and 88.
        for (size_t first = 0; first < chosen.size(); first += BatchAccounts)
            decrypt_Summaries(&chosen[first], &Summaries[first], std::min(BatchAccounts, chosen.size() - first));
    } catch (...) {
        // A failure part of the way gives an empty list, never a partly filled one.
        Summaries.clear();
    }
    const size_t count = Summaries.size();
    return count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? 0 : static_cast<int32_t>(count);
}

int32_t KH::get_Accounts(std::vector<Account>& Accounts, QX_KH::Accounts LimitedTo)
{
    try {
        const std::vector<const StoredAccount*> chosen = choose_Accounts(LimitedTo);
        // The caller's list is overwritten in place: its records and texts keep their
        // memory, so listing again allocates next to nothing.
        Accounts.resize(chosen.size());
        const double now = nowDate();
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (i + 1 < chosen.size())
                prefetch(*chosen[i + 1]);
            decrypt_Account(*chosen[i], now, Accounts[i]);
        }
    } catch (...) {
        Accounts.clear();
    }
    return get_NumberOfAccounts(Accounts);
}

void KH::append_Account(std::vector<Account>& list, Account&& account, detail::Listed& listed)
{
    // The kind fills the upper 32 bits and the ID the lower: kind 2 with ID 5 gives
    // 0x0000000200000005. The casts through uint32_t keep a negative ID from spreading its sign
    // into the upper half.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(account.Type)) << 32) |
                         static_cast<uint32_t>(account.Common.ID);
    if (listed.keys.insert(key).second)
        list.push_back(std::move(account));
}

// Calls found at most once for each account, in stored order, when one of its enciphered texts
// holds the key, whatever the case. The callback must not add or remove accounts, since the loop
// goes on using their positions.
void KH::search_Accounts(std::string_view key, const std::function<void(size_t)>& found)
{
    auto& batch = d_->textBatch;
    try {
        std::string lowerKey;
        detail::toLower(key, lowerKey);
        if (!key_FieldCipher())
            return;  // nothing can be deciphered, so nothing contains the key
        detail::TextKey& key = key_Texts(d_->master, d_->image);
        auto& prefixes = d_->prefixes;
        const auto& accounts = d_->image.accounts;
        std::vector<size_t> pending;
        // The searched texts (the enciphered ones: the common texts and those of the
        // account's own kind) of many accounts are deciphered together.
        constexpr size_t BatchTexts = 1024;
        for (size_t next = 0; next < accounts.size();) {
            // These lists run in parallel: entry j of each describes the same text, its owner's
            // position, its text index and its prefix.
            batch.sealed.clear();
            batch.owners.clear();
            batch.indexes.clear();
            prefixes.clear();
            const size_t first = next;
            // An account is taken only while AccountTextCount more texts would fit, so it is never
            // split between two batches. The marking of empty texts below relies on that.
            while (next < accounts.size() && batch.sealed.size() + AccountTextCount <= BatchTexts) {
                const StoredAccount& stored = accounts[next];
                const KindInfo* kind = findKind(static_cast<QX_KH::Accounts>(stored.Type));
                const detail::Prefix prefix = detail::accountPrefix(key, stored);
                // An empty text cannot hold the key: one known to be empty is left out unopened.
                detail::forEachText(stored.texts(), [&](int i, std::string_view text) {
                    if (detail::isEnciphered(i, kind) && !stored.knownEmpty(i)) {
                        batch.sealed.push_back(text);
                        batch.owners.push_back(next);
                        batch.indexes.push_back(i);
                        prefixes.push_back(detail::fieldPrefix(key, prefix, detail::itemOf(i)));
                    }
                });
                ++next;
            }
            const size_t count = batch.sealed.size();
            if (batch.plain.size() < count)
                batch.plain.resize(count);
            batch.targets.resize(count);
            // Set anew for each batch, because the resize above may have moved the strings.
            for (size_t j = 0; j < count; ++j)
                batch.targets[j] = &batch.plain[j];
            const bool whole = detail::openTexts(*d_, key, batch.sealed.data(), prefixes.data(), batch.targets.data(),
                                                 count) == 0;
            // Every text of these accounts deciphered: which are empty is known from now on.
            if (whole) {
                for (size_t a = first; a < next; ++a) {
                    if (!accounts[a].emptiesKnown) {
                        accounts[a].empties = 0;
                        accounts[a].emptiesKnown = true;
                        // Positions are added in rising order, which the binary search below
                        // needs. Accounts known from an earlier search are passed over, as their
                        // empty texts were not opened this time and their bits must stay.
                        pending.push_back(a);
                    }
                }
                for (size_t j = 0; j < count; ++j) {
                    // Bit i stands for text i, so an empty text 3 sets the value 8.
                    if (batch.plain[j].empty() && !pending.empty() &&
                        std::binary_search(pending.begin(), pending.end(), batch.owners[j]))
                        accounts[batch.owners[j]].empties |= uint64_t{1} << batch.indexes[j];
                }
                pending.clear();
            }

            // The size is no valid position, so it stands for "none yet". The texts of one account
            // lie side by side, so remembering the last match is enough to report each account
            // once.
            size_t lastFound = accounts.size();
            for (size_t j = 0; j < count; ++j) {
                const size_t owner = batch.owners[j];
                if (owner == lastFound)
                    continue;
                detail::toLowerInPlace(batch.plain[j], d_->lowerField);
                if (batch.plain[j].find(lowerKey) == std::string::npos)
                    continue;
                lastFound = owner;
                found(owner);
            }
            for (size_t j = 0; j < count; ++j)
                detail::scrub(batch.plain[j]);
        }
    } catch (...) {
        for (auto& plain : batch.plain)
            detail::scrub(plain);
        detail::scrub(d_->lowerField);
        throw;
    }
    // No deciphered text stays in a buffer of the store.
    for (auto& plain : batch.plain)
        detail::scrub(plain);
    detail::scrub(d_->lowerField);
}

int32_t KH::find_Accounts(const std::string& KeyToSearch, std::vector<Account>& Accounts)
{
    const std::string_view key = trimSpaces(KeyToSearch);
    // A blank key leaves the caller's list as it is and only counts it.
    if (key.empty())
        return get_NumberOfAccounts(Accounts);
    Accounts.clear();
    try {
        detail::Listed listed;
        const double now = nowDate();
        Account copy;
        search_Accounts(key, [&](size_t owner) {
            decrypt_Account(d_->image.accounts[owner], now, copy);
            append_Account(Accounts, Account(copy), listed);
        });
        detail::scrub(copy);
    } catch (...) {
        Accounts.clear();
    }
    return get_NumberOfAccounts(Accounts);
}

int32_t KH::find_AccountSummaries(const std::string& KeyToSearch, std::vector<AccountSummary>& Summaries)
{
    const std::string_view key = trimSpaces(KeyToSearch);
    if (key.empty())
        return static_cast<int32_t>(std::min<size_t>(Summaries.size(), std::numeric_limits<int32_t>::max()));
    Summaries.clear();
    try {
        std::vector<const StoredAccount*> found;
        // Only pointers are gathered during the search; the summaries are deciphered afterwards,
        // in batches.
        search_Accounts(key, [&](size_t owner) { found.push_back(&d_->image.accounts[owner]); });
        Summaries.resize(found.size());
        constexpr size_t BatchAccounts = 256;
        for (size_t first = 0; first < found.size(); first += BatchAccounts)
            decrypt_Summaries(&found[first], &Summaries[first], std::min(BatchAccounts, found.size() - first));
    } catch (...) {
        Summaries.clear();
    }
    return static_cast<int32_t>(std::min<size_t>(Summaries.size(), std::numeric_limits<int32_t>::max()));
}

}  // namespace QX_KH
