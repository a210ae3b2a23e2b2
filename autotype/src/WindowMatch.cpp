/*
 * Finds the candidates whose description, site name or host occurs in a window title, best match
 * first. matchWindow() folds the title and each key in the same way, so that plain code point
 * comparison is enough afterwards. A key must pass usable() before occursIn() looks for it, and
 * boundedAt() then refuses places where it is only part of a longer word or host. Addresses go
 * through hostOf() first and are held to stricter bounds than names.
 */
#include <kh_autotype/WindowMatch.h>

#include "Utf8.h"

#include <utf8proc.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

namespace KhAutoType {

namespace {

using Folded = std::u32string;

// Case, width and compatibility forms folded away, blanks collapsed to one space and
// trimmed. The text is made valid UTF-8 and cut first.
Folded fold(std::string_view text, size_t maxBytes)
{
    const std::string clean = detail::sanitized(text, maxBytes);
    utf8proc_uint8_t* mapped = nullptr;
    // LUMP turns look-alikes such as typographic hyphens into their ASCII forms, and IGNORE drops
    // invisible characters such as the soft hyphen, which would otherwise split a key in the
    // title.
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                                         UTF8PROC_CASEFOLD | UTF8PROC_LUMP | UTF8PROC_IGNORE);
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()),
                                                 static_cast<utf8proc_ssize_t>(clean.size()), &mapped, options);
    // utf8proc_map() allocates the result and leaves freeing it to the caller. It is owned before
    // the length is tested, so each return frees it; folded is only a view into it and must not
    // outlive it.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(mapped, &std::free);
    if (length < 0)
        return {};
    const std::string_view folded(reinterpret_cast<const char*>(mapped), static_cast<size_t>(length));

    Folded out;
    bool blank = false;
    for (size_t at = 0; at < folded.size();) {
        const detail::Decoded d = detail::decodeAt(folded, at);
        at += d.length ? d.length : 1;
        const char32_t c = d.length ? d.codePoint : detail::Replacement;
        const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        const bool isBlank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || category == UTF8PROC_CATEGORY_ZS;
        if (isBlank) {
            // A blank is only remembered here and written when a further character follows. "  A
            // \t b " becomes "a b": leading blanks find out empty, and trailing ones are never
            // written.
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += U' ';
        blank = false;
        out += c;
    }
    return out;
}

// Scripts written without blanks between words: a key there needs no boundary.
bool unspaced(char32_t c)
{
    // Hangul is not in these ranges, so a Korean key needs word boundaries like a Latin one.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool letterOrDigit(char32_t c)
{
    // Combining marks count, so a key does not end between a letter and its accent. Punctuation,
    // the underscore included, does not count and so ends a word.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: return true;
    default: return false;
    }
}

// A character that would make the key part of a longer word.
bool joins(char32_t c)
{
    return letterOrDigit(c) && !unspaced(c);
}

struct SearchKey {
    Folded text;
    bool host = false;
};

// A character of a script without blanks says as much as two of another: a Chinese
// name of two characters is a key, an English one of two is not.
bool usable(const Folded& key)
{
    size_t weight = 0;
    for (const char32_t c : key)
        weight += unspaced(c) ? 2 : 1;
    // The second test refuses keys made of punctuation alone, and the empty key, which would be
    // found at every position of a title.
    return weight >= MinimumKeyLength && std::any_of(key.begin(), key.end(), letterOrDigit);
}

// A side of the key is tested only if its own outermost character joins; one that ends in
// punctuation or in an unspaced script is bounded there by itself. "art" is refused in "start".
// For a host a hyphen before it also refuses, as in "my-example.com", but a dot does not, so
// "login.example.com" matches "example.com".
bool boundedAt(const Folded& title, size_t at, const SearchKey& key)
{
    const size_t end = at + key.text.size();
    if (at > 0 && joins(key.text.front())) {
        const char32_t before = title[at - 1];
        if (joins(before) || (key.host && before == U'-'))
            return false;
    }
    if (end < title.size() && joins(key.text.back())) {
        const char32_t after = title[end];
        // A dot or hyphen after a host matters only if a word goes on behind it, so "example.com."
        // at the end of a sentence still matches.
        if (joins(after))
            return false;
        // "example.com.evil.org": the host goes on.
        if (key.host && (after == U'.' || after == U'-') && end + 1 < title.size() && joins(title[end + 1]))
            return false;
    }
    return true;
}

bool occursIn(const Folded& title, const SearchKey& key)
{
    // A refused place does not end the search. For "art" in "start art", position 2 is refused and
    // position 6 accepted.
    for (size_t at = title.find(key.text); at != Folded::npos; at = title.find(key.text, at + 1))
        if (boundedAt(title, at, key))
            return true;
    return false;
}

}  // namespace

std::string hostOf(std::string_view address)
{
    std::string_view rest = address.substr(0, MaximumKeyBytes * 4);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?# \t"));
    if (const size_t user = rest.rfind('@'); user != std::string_view::npos)
        rest.remove_prefix(user + 1);
    if (rest.starts_with('[')) {
        // An IPv6 address keeps its brackets, and the colons inside them are not taken for the
        // start of a port.
        rest = rest.substr(0, rest.find(']') == std::string_view::npos ? rest.size() : rest.find(']') + 1);
    } else {
        rest = rest.substr(0, rest.find(':'));
    }
    while (rest.ends_with('.'))
        rest.remove_suffix(1);
    std::string host(rest);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (host.starts_with("www.") && host.size() > 4)
        host.erase(0, 4);
    return host;
}

std::vector<WindowMatch> matchWindow(std::string_view title, const std::vector<Candidate>& candidates)
{
    const Folded foldedTitle = fold(title, MaximumTitleBytes);
    std::vector<WindowMatch> matches;
    if (foldedTitle.empty())
        return matches;
    for (size_t index = 0; index < candidates.size(); ++index) {
        const Candidate& candidate = candidates[index];
        WindowMatch match{candidate.id, index, 0, 0};
        // Adds one key's result to match. The bits are or-ed, so several matching addresses count
        // as one kind, and keyLength keeps the longest key that matched, in folded code points.
        const auto tryKey = [&](std::string_view text, bool host, MatchedBy by) {
            const SearchKey key{fold(text, MaximumKeyBytes), host};
            if (usable(key.text) && occursIn(foldedTitle, key)) {
                match.matchedBy |= by;
                match.keyLength = std::max(match.keyLength, key.text.size());
            }
        };
        tryKey(candidate.description, false, MatchedDescription);
        tryKey(candidate.siteName, false, MatchedSiteName);
        for (const std::string& address : candidate.addresses)
            tryKey(hostOf(address), true, MatchedHost);
        if (match.matchedBy != 0)
            matches.push_back(match);
    }
    const auto kinds = [](unsigned bits) { return std::popcount(bits); };
    // A longer key says more about the window: "example bank" with 12 characters goes before
    // "example" with 7. At equal length more kinds of match win, and after that the stable sort
    // keeps the candidates' own order.
    std::stable_sort(matches.begin(), matches.end(), [&](const WindowMatch& a, const WindowMatch& b) {
        if (a.keyLength != b.keyLength)
            return a.keyLength > b.keyLength;
        return kinds(a.matchedBy) > kinds(b.matchedBy);
    });
    return matches;
}

}  // namespace KhAutoType
