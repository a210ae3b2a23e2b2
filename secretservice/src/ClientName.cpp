#include "ClientName.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <utf8proc.h>

namespace KhSecretService {
namespace {

// Length of the UTF-8 character starting at text[at] when it is one fit to show, else 0.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    utf8proc_int32_t code = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(text.data() + at),
                                                     static_cast<utf8proc_ssize_t>(text.size() - at), &code);
    if (length <= 0)
        return 0;
    // The C0 and C1 controls, and the marks that turn text around.
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x202e || code == 0x202d ||
        (code >= 0x2066 && code <= 0x2069))
        return 0;
    return static_cast<std::size_t>(length);
}

}  // namespace

std::string displaySafe(std::string_view raw, std::size_t maxBytes)
{
    std::string safe;
    std::size_t at = 0;
    while (at < raw.size()) {
        std::size_t length = sequenceLength(raw, at);
        std::string_view piece = raw.substr(at, length);
        if (length == 0) {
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
