#include "ClientName.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace KhSecretService {
namespace {

// Length of the UTF-8 sequence starting at text[at], or 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3f);
    }
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    // The C1 controls, and the marks that turn text around.
    if (code < 0xa0 || code == 0x202e || code == 0x202d || (code >= 0x2066 && code <= 0x2069))
        return 0;
    return length;
}

}  // namespace

std::string displaySafe(std::string_view raw, std::size_t maxBytes)
{
    std::string safe;
    std::size_t at = 0;
    while (at < raw.size()) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        std::size_t length = sequenceLength(raw, at);
        std::string_view piece = raw.substr(at, length);
        if (length == 0 || byte < 0x20 || byte == 0x7f) {
            piece = "?";
            length = 1;
        }
        if (safe.size() + piece.size() > maxBytes)
            break;
        safe += piece;
        at += length;
    }
    return safe;
}

std::string programOfProcess(std::uint32_t pid, const std::string &procRoot)
{
    if (pid == 0)
        return {};
    const std::filesystem::path process = std::filesystem::path(procRoot) / std::to_string(pid);
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(process / "exe", error);
    if (!error && !exe.filename().empty())
        return displaySafe(exe.filename().string());
    std::ifstream comm(process / "comm");
    std::string name;
    // comm holds at most 16 bytes; read no more than a line's worth.
    char buffer[ClientNameBytes + 1] = {};
    comm.read(buffer, ClientNameBytes);
    name.assign(buffer, static_cast<std::size_t>(comm.gcount()));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return displaySafe(name);
}

}  // namespace KhSecretService
