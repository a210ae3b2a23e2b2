/*
 * Recognises a conflict copy by its name alone, without looking at any file. The original name is
 * split into stem and extension, the candidate must begin and end with these, and the text left
 * between them is tested against the form of each service.
 */
#include <kh_merge/ConflictCopies.h>

#include <algorithm>
#include <cctype>

namespace KhMerge {

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The casts matter because tolower is undefined for negative char values, which bytes outside
// ASCII can have.
bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "20261216-120000", as the services write the time of the conflict.
bool isStamp(std::string_view text)
{
    // The length test comes first and keeps the later positions in range: 8 digits, a hyphen and 6
    // digits make 15. Only the shape counts, not whether the date exists.
    return text.size() == 15 && allDigits(text.substr(0, 8)) && text[8] == '-' && allDigits(text.substr(9));
}

}  // namespace

bool isConflictCopy(std::string_view candidate, std::string_view original)
{
    // The services keep the extension and put their mark before it.
    const size_t dot = original.rfind('.');
    // Only the last dot starts an extension. A name whose only dot comes first, such as ".vault",
    // is all stem.
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? original : original.substr(0, dot);
    const std::string_view extension = original.substr(stem.size());
    // The candidate must be longer than the original, so that stem and extension cannot overlap in
    // it and the mark is not empty.
    if (candidate == original || !startsWith(candidate, stem) || !endsWith(candidate, extension) ||
        candidate.size() <= original.size())
        return false;
    const std::string_view mark = candidate.substr(stem.size(), candidate.size() - original.size());

    // Syncthing: ".sync-conflict-<date>-<time>-<device id>".
    if (startsWith(mark, ".sync-conflict-")) {
        // The prefix has 15 characters. What follows needs the 15 of the stamp, a hyphen and at
        // least one character of device id, hence more than 16.
        const std::string_view rest = mark.substr(15);
        return rest.size() > 16 && isStamp(rest.substr(0, 15)) && rest[15] == '-';
    }
    // ownCloud: "_conflict-<date>-<time>".
    if (startsWith(mark, "_conflict-"))
        return isStamp(mark.substr(10));
    // Nextcloud and Dropbox: " (... conflicted copy ...)".
    return startsWith(mark, " (") && endsWith(mark, ")") && containsIgnoringCase(mark, "conflicted copy");
}

}  // namespace KhMerge
