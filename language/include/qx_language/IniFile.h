#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QX_Language {

// A profile (INI) file held as its lines, read and changed with the profile-file rules:
// section and key names match without regard to ASCII letter case, the first matching
// section and key win, names and values lose surrounding blanks and a value one pair of
// enclosing quotes, lines starting with ';' are comments. A change touches only its own
// line, so the rest of the file (comments, order, blank lines) stays as it was.
class IniDocument {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries; // in file order, duplicates included
    };

    static IniDocument parse(std::string_view text);
    // std::nullopt when the file cannot be read (a missing file among them).
    static std::optional<IniDocument> load(const std::string &path);

    // The whole value of the key, never cut; std::nullopt when the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Sets key = value, creating the section and the key as needed. False for names or
    // values that cannot stand on one line (a line break, a key with '=' or starting with
    // '[' or ';', a section with ']'); nothing changes then.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line; false when there was none.
    bool remove(std::string_view section, std::string_view key);

    // Every section in file order with its entries (duplicates and all), for bulk readers.
    std::vector<Section> sections() const;
    std::string text() const;
    // Writes the document over the file through a temporary file; false on failure.
    bool save(const std::string &path) const;

private:
    struct Location {
        std::size_t header = 0; // the section's header line
        std::size_t end = 0;    // one past its last line
    };
    std::optional<Location> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Location &where, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string eol_ = "\n";
    bool finalEol_ = true;
};

// Profile-file access by file name, as the platform's profile functions do it: each call
// reads the file anew, a missing file reads as a file without keys, a write creates file,
// section and key as needed.
namespace IniFile {

// The key's value cut to bufferSize - 1 bytes (never inside a UTF-8 sequence), the empty
// text when the key or the file is missing.
std::string readValue(const std::string &file, std::string_view section, std::string_view key,
                      std::size_t bufferSize = 254);
bool writeValue(const std::string &file, std::string_view section, std::string_view key, std::string_view value);
bool deleteKey(const std::string &file, std::string_view section, std::string_view key);

} // namespace IniFile
} // namespace QX_Language
