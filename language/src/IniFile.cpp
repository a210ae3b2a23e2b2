/*
 * Edits INI text as a list of lines, so that comments, blank lines and the order of entries
 * survive a change elsewhere. IniDocument splits the text, finds sections and keys by parsing
 * lines on demand, and joins the lines again when saving. The IniFile functions load a fresh
 * document for each call, and the changing ones write it back through LanguageFile::replaceFile.
 * Names match without regard to case, and the first matching section and key win.
 */
#include <qx_language/IniFile.h>

#include <qx_language/LanguageFile.h>

#include "Text.h"

#include <filesystem>
#include <system_error>

namespace QX_Language {
namespace {

bool isBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

// The views point into the line given to parseLine, so they must not be used once that line has
// been changed or erased.
struct Parsed {
    enum class Kind { Other, Header, Key } kind = Kind::Other;
    std::string_view name;  // section name or key
    std::string_view value; // value of a key line
};

Parsed parseLine(std::string_view line) {
    const std::string_view t = trim(line);
    // Only a semicolon starts a comment; a line such as #a=1 is a key line with the key #a.
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        std::string_view name = t.substr(1);
        // Text after the closing bracket is ignored, and without one the rest of the line is the
        // name, so "[Main" still opens Main.
        if (const auto close = name.find(']'); close != std::string_view::npos)
            name = name.substr(0, close);
        return {Parsed::Kind::Header, trim(name), {}};
    }
    // The first equals sign splits the line: a=b=c is key a with value b=c. A line without one is
    // kept but never matched.
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return {};
    std::string_view value = trim(t.substr(eq + 1));
    // One matching pair of quotes is taken off after trimming, which lets a quoted value keep its
    // outer spaces. The size test stops a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return {Parsed::Kind::Key, trim(t.substr(0, eq)), value};
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    // One CRLF anywhere selects CRLF for the whole document, so a file with mixed line ends is
    // saved with uniform ones.
    if (text.find("\r\n") != std::string_view::npos)
        doc.eol_ = "\r\n";
    // Remembered so that text() gives back a last line without a line end as it was.
    doc.finalEol_ = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    // A closing newline adds no empty line: "a\nb\n" gives two lines, as start then equals the
    // size.
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        doc.lines_.emplace_back(line);
        start = nl + 1;
    }
    return doc;
}

std::optional<IniDocument> IniDocument::load(const std::string &path) {
    if (path.empty())
        return std::nullopt;
    // No result means the file could not be read; an empty file gives a document without lines.
    const auto bytes = LanguageFile::readFile(path);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<IniDocument::Location> IniDocument::findSection(std::string_view section) const {
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind != Parsed::Kind::Header || !Text::equalsIgnoreCase(p.name, wanted))
            continue;
        // The range is half open: end is the index of the next header, or the line count for the
        // last section.
        Location where{i, lines_.size()};
        for (std::size_t j = i + 1; j < lines_.size(); ++j) {
            if (parseLine(lines_[j]).kind == Parsed::Kind::Header) {
                where.end = j;
                break;
            }
        }
        return where;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Location &where, std::string_view key) const {
    const std::string_view wanted = trim(key);
    for (std::size_t i = where.header + 1; i < where.end; ++i) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind == Parsed::Kind::Key && Text::equalsIgnoreCase(p.name, wanted))
            return i;
    }
    return std::nullopt;
}

// An absent key gives no result, while a key with nothing after the equals sign gives an empty
// string.
std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const auto where = findSection(section);
    if (!where)
        return std::nullopt;
    const auto line = findKey(*where, key);
    if (!line)
        return std::nullopt;
    return std::string(parseLine(lines_[*line]).value);
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view s = trim(section);
    const std::string_view k = trim(key);
    // Refuses whatever would not read back as the same entry: a line break would split the line, a
    // closing bracket would end the section name early, an equals sign would cut the key short,
    // and a leading bracket or semicolon would turn the key into a header or a comment.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || s.find(']') != std::string_view::npos ||
        k.empty() || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
        return false;
    const std::string line = std::string(k) + "=" + std::string(value);

    const auto where = findSection(s);
    if (!where) {
        std::string header = "[";
        header.append(s).append("]");
        lines_.push_back(std::move(header));
        lines_.push_back(line);
        return true;
    }
    if (const auto existing = findKey(*where, k)) {
        // The whole line is replaced, so spacing around the old key and value is not kept.
        lines_[*existing] = line;
        return true;
    }
    // A new key goes after the section's last non-blank line, ahead of the blank lines
    // that part it from the next section.
    std::size_t insertAt = where->end;
    while (insertAt > where->header + 1 && trim(lines_[insertAt - 1]).empty())
        --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    return true;
}

bool IniDocument::remove(std::string_view section, std::string_view key) {
    const auto where = findSection(section);
    if (!where)
        return false;
    const auto line = findKey(*where, key);
    if (!line)
        return false;
    // Only the first match goes; a duplicate further down the section is what later lookups find.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

std::vector<IniDocument::Section> IniDocument::sections() const {
    std::vector<Section> out;
    for (const std::string &line : lines_) {
        const Parsed p = parseLine(line);
        // Unlike findSection, this lists a repeated header as a separate section. Keys ahead of
        // the first header belong to none and are left out.
        if (p.kind == Parsed::Kind::Header)
            out.push_back({std::string(p.name), {}});
        else if (p.kind == Parsed::Kind::Key && !out.empty())
            out.back().entries.push_back({std::string(p.name), std::string(p.value)});
    }
    return out;
}

std::string IniDocument::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || finalEol_)
            out += eol_;
    }
    return out;
}

bool IniDocument::save(const std::string &path) const {
    const std::string t = text();
    return LanguageFile::replaceFile(path, std::vector<std::uint8_t>(t.begin(), t.end()));
}

namespace IniFile {

std::string readValue(const std::string &file, std::string_view section, std::string_view key,
                      std::size_t bufferSize) {
    const auto doc = IniDocument::load(file);
    // A zero buffer size must be caught here, as bufferSize - 1 would wrap to a huge value below.
    if (!doc || bufferSize == 0)
        return {};
    std::string v = doc->value(section, key).value_or(std::string());
    // The profile functions hand back a zero-terminated text.
    if (const auto zero = v.find('\0'); zero != std::string::npos)
        v.resize(zero);
    if (v.size() > bufferSize - 1) {
        // v[cut] is the first byte to be dropped. With a buffer of 4 and the bytes 61 62 C3 A9,
        // cut starts at 3 on a continuation byte and moves to 2, so both bytes of the last
        // character go.
        std::size_t cut = bufferSize - 1;
        // Back off to the start of a UTF-8 sequence so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
            --cut;
        v.resize(cut);
    }
    return v;
}

bool writeValue(const std::string &file, std::string_view section, std::string_view key, std::string_view value) {
    if (file.empty())
        return false;
    auto doc = IniDocument::load(file);
    if (!doc) {
        // Only a missing file starts empty; one that exists but cannot be read is left alone.
        std::error_code ec;
        if (std::filesystem::exists(file, ec) || ec)
            return false;
        doc = IniDocument();
    }
    // A refused entry stops before save, leaving the file on disk untouched.
    return doc->set(section, key, value) && doc->save(file);
}

// The file is rewritten only if the key was found.
bool deleteKey(const std::string &file, std::string_view section, std::string_view key) {
    auto doc = IniDocument::load(file);
    if (!doc) {
        std::error_code ec;
        // With no file there is nothing to delete, which counts as success; an empty path or a
        // file that exists but cannot be read does not.
        return !file.empty() && !std::filesystem::exists(file, ec) && !ec;
    }
    // Like the platform's profile functions, removing a key that is not there succeeds.
    return !doc->remove(section, key) || doc->save(file);
}

} // namespace IniFile
} // namespace QX_Language
