#include <kh_health/BreachList.h>

#include <botan/hash.h>
#include <botan/hex.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace KhHealth {

namespace {

constexpr size_t HashDigits = 40;
// "HASH:COUNT" with a count of up to 20 digits and a CR LF: no line of the form is longer.
constexpr size_t LongestLine = HashDigits + 1 + 20 + 2;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string BreachList::sha1Hex(std::string_view text)
{
    const auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    sha1->update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const auto digest = sha1->final();
    return Botan::hex_encode(digest.data(), digest.size(), true);
}

bool BreachList::refuse(uint64_t start, const std::string& why)
{
    error_ = "the breached-password list is " + why + " at byte " + std::to_string(start);
    return false;
}

bool BreachList::open(const std::string& path)
{
    error_.clear();
    file_.close();
    file_.clear();
    file_.open(path, std::ios::binary);
    if (!file_) {
        error_ = "cannot read " + path;
        return false;
    }
    file_.seekg(0, std::ios::end);
    size_ = static_cast<uint64_t>(file_.tellg());
    if (size_ == 0) {
        error_ = path + " is empty";
        return false;
    }
    Line first;
    Line last;
    uint64_t lastStart = 0;
    // The last line: the one that starts after the last line break before the end.
    uint64_t from = size_ > LongestLine + 1 ? size_ - LongestLine - 1 : 0;
    if (!readLine(0, first) || !nextLineStart(from, lastStart))
        return false;
    while (lastStart < size_) {
        if (!readLine(lastStart, last))
            return false;
        lastStart = last.end;
    }
    if (last.hash < first.hash)
        return refuse(0, "not sorted by hash");
    return true;
}

bool BreachList::readLine(uint64_t start, Line& line)
{
    std::array<char, LongestLine> bytes{};
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(start));
    file_.read(bytes.data(), static_cast<std::streamsize>(std::min<uint64_t>(bytes.size(), size_ - start)));
    const auto got = static_cast<size_t>(file_.gcount());
    const std::string_view text(bytes.data(), got);
    size_t length = text.find('\n');
    if (length == std::string_view::npos) {
        if (start + got != size_)
            return refuse(start, "not of the form HASH:COUNT");
        length = got;  // the last line may lack its line break
    }
    std::string_view content = text.substr(0, length);
    if (content.ends_with('\r'))
        content.remove_suffix(1);
    if (content.size() < HashDigits + 2 || content[HashDigits] != ':' ||
        !std::all_of(content.begin(), content.begin() + HashDigits, isHex))
        return refuse(start, "not of the form HASH:COUNT");
    const std::string_view digits = content.substr(HashDigits + 1);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), line.count);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return refuse(start, "not of the form HASH:COUNT");
    line.hash.assign(content.substr(0, HashDigits));
    std::transform(line.hash.begin(), line.hash.end(), line.hash.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    line.end = std::min<uint64_t>(start + length + 1, size_);
    return true;
}

bool BreachList::nextLineStart(uint64_t offset, uint64_t& start)
{
    if (offset == 0) {
        start = 0;
        return true;
    }
    // A line starts after the line break before it.
    std::array<char, LongestLine + 1> bytes{};
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset - 1));
    file_.read(bytes.data(), static_cast<std::streamsize>(std::min<uint64_t>(bytes.size(), size_ - offset + 1)));
    const std::string_view text(bytes.data(), static_cast<size_t>(file_.gcount()));
    const size_t at = text.find('\n');
    if (at == std::string_view::npos) {
        if (offset - 1 + text.size() == size_) {
            start = size_;
            return true;
        }
        return refuse(offset, "not of the form HASH:COUNT");
    }
    start = offset - 1 + at + 1;
    return true;
}

std::optional<uint64_t> BreachList::count(std::string_view secretCode)
{
    // The hash of a secret code stands for it: wiped once the search is done.
    std::string hash = sha1Hex(secretCode);
    const std::optional<uint64_t> found = countHash(hash);
    std::fill(hash.begin(), hash.end(), '\0');
    return found;
}

std::optional<uint64_t> BreachList::countHash(const std::string& target)
{
    if (size_ == 0)
        return std::nullopt;
    // Lines starting in [low, high) may hold the target; the hashes met so far bound
    // every line between them, so a line out of that range is a list out of order.
    uint64_t low = 0;
    uint64_t high = size_;
    std::string below;
    std::string above = "G";  // after every hex text
    Line line;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        uint64_t start = 0;
        if (!nextLineStart(middle, start))
            return std::nullopt;
        if (start >= high) {
            high = middle;
            continue;
        }
        if (!readLine(start, line))
            return std::nullopt;
        if (line.hash <= below || line.hash >= above) {
            refuse(start, "not sorted by hash");
            return std::nullopt;
        }
        if (line.hash == target)
            return line.count;
        if (target < line.hash) {
            high = start;
            above = line.hash;
        } else {
            low = line.end;
            below = line.hash;
        }
    }
    return uint64_t{0};
}

}  // namespace KhHealth
