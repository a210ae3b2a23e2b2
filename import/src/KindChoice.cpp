/*
 * Picks the kind of account for a foreign row from words in its texts, and tells where that kind
 * keeps its title and address. chooseKind runs hintedKind over the type, the group and the title
 * until one gives a kind, then uses placesOf to see whether that kind can hold the row's address.
 * Both tables are constant, so nothing is kept between calls.
 */
#include "KindChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace KhImport::detail {

using QX_KH::Accounts;

namespace {

// A word that says which kind an account is: a word that starts with it ("banking",
// "licence"), or is it when whole is set.
struct KindHint {
    std::string_view word;
    Accounts kind;
    bool whole = false;
};
// The words must be in lower case, since hintedKind lowers the text before it compares. No entry
// is the start of another, so a word matches one entry at most and their order does not matter.
constexpr std::array<KindHint, 14> KindHints{{
    {"card", Accounts::CreditCard},
    {"bank", Accounts::Bank},
    {"forum", Accounts::Forum},
    {"email", Accounts::MailBox},
    {"mail", Accounts::MailBox},
    {"pin", Accounts::Pin, true},
    {"serial", Accounts::Serial},
    {"licen", Accounts::Serial},
    {"messenger", Accounts::Messenger},
    {"chat", Accounts::Messenger, true},
    {"computer", Accounts::ComputerLogOn},
    {"server", Accounts::ComputerLogOn},
    {"ssh", Accounts::ComputerLogOn, true},
    {"dial", Accounts::DialUp},
}};

constexpr std::array<KindPlaces, 13> Places{{
    {Accounts::WebSite, 0, 1},
    {Accounts::DialUp, 2, -1},
    {Accounts::File, 14, 15},
    {Accounts::ComputerLogOn, 16, 18},
    {Accounts::MailBox, 20, 21},
    {Accounts::Pin, 26, -1},
    {Accounts::Serial, 27, -1},
    {Accounts::Messenger, 29, 30},
    {Accounts::Service, 32, -1},
    {Accounts::Misc, 33, -1},
    {Accounts::Bank, 34, 35},
    {Accounts::CreditCard, 39, 40},
    {Accounts::Forum, 49, 50},
}};

// The first word of the text with a hint wins, whatever the order of the table: "Bank card" gives
// Bank, although "card" stands before "bank" there.
std::optional<Accounts> hintedKind(std::string_view text)
{
    std::string words(text);
    for (char& c : words)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    constexpr std::string_view WordCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
    size_t at = 0;
    while (at < words.size()) {
        const size_t start = words.find_first_of(WordCharacters, at);
        if (start == std::string::npos)
            break;
        size_t end = words.find_first_not_of(WordCharacters, start);
        if (end == std::string::npos)
            end = words.size();
        const std::string_view word = std::string_view(words).substr(start, end - start);
        for (const auto& hint : KindHints) {
            // A whole hint keeps longer words out: "Pinterest" is no Pin.
            if (hint.whole ? word == hint.word : word.starts_with(hint.word))
                return hint.kind;
        }
        at = end;
    }
    return std::nullopt;
}

}  // namespace

const KindPlaces& placesOf(Accounts kind)
{
    // Static, because the caller gets a reference that must outlive this call.
    static constexpr KindPlaces None{Accounts::nd, -1, -1};
    const auto found = std::find_if(Places.begin(), Places.end(), [&](const KindPlaces& p) { return p.kind == kind; });
    return found != Places.end() ? *found : None;
}

Accounts chooseKind(std::string_view type, std::string_view group, std::string_view title, bool hasAddress)
{
    std::optional<Accounts> kind = hintedKind(type);
    if (!kind)
        kind = hintedKind(group);
    if (!kind)
        kind = hintedKind(title);
    // Bitwarden's secure notes and logins without an address are kept as miscellaneous accounts.
    if (hasAddress && (!kind || placesOf(*kind).link < 0))
        kind = Accounts::WebSite;
    return kind.value_or(Accounts::Misc);
}

}  // namespace KhImport::detail
