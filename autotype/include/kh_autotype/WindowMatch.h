// Which accounts belong to a window, judged by its title. An account's keys are its
// description, its site name and the host names of its addresses (without "www.").
// A key matches when it occurs in the title as whole words: case and width are ignored
// (Unicode case folding and compatibility forms), blanks count as one, and the
// characters next to it must not be letters or digits, so "Bank" matches "My Bank - Login"
// and not "Banking". Scripts written without blanks (Chinese, Japanese) need no
// boundary. A host also matches a page of a subdomain ("mail.example.com" for
// "example.com") but not a longer name ("example.com.evil.org", "my-example.com").
// Keys shorter than MinimumKeyLength characters (a Chinese or Japanese character counts
// as two), or without a letter or digit, are ignored, so that "a" does not match every title.
//
// A window's title is chosen by whoever made the window (a web page sets its own), so a
// match is a suggestion to show the user, not proof of the site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KhAutoType {

inline constexpr size_t MinimumKeyLength = 3;  // characters, after folding
inline constexpr size_t MaximumKeyBytes = 256;  // longer keys are cut
inline constexpr size_t MaximumTitleBytes = 1024;

struct Candidate {
    int32_t id = 0;
    std::string description;
    std::string siteName;
    std::vector<std::string> addresses;  // links as stored: "https://www.example.com/login", "example.com"
};

enum MatchedBy : unsigned {
    MatchedDescription = 1u << 0,
    MatchedSiteName = 1u << 1,
    MatchedHost = 1u << 2,
};

struct WindowMatch {
    int32_t id = 0;
    size_t index = 0;       // into the candidates
    unsigned matchedBy = 0; // MatchedBy bits
    size_t keyLength = 0;   // characters of the longest key that matched
    bool operator==(const WindowMatch&) const = default;
};

// Every matching candidate, best first: the longest matching key first (the more of
// the title an account explains, the likelier it is the one), then the one matched by
// more kinds of key, then in the candidates' order. The title is cut to MaximumTitleBytes.
[[nodiscard]] std::vector<WindowMatch> matchWindow(std::string_view title, const std::vector<Candidate>& candidates);

// The host name of an address in lower case, without scheme, user, port, path and a
// leading "www."; empty when it has none.
[[nodiscard]] std::string hostOf(std::string_view address);

}  // namespace KhAutoType
