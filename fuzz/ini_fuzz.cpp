#include <qx_language/IniFile.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// Feeds arbitrary text to the INI reader, then writes a key into it: the written value must
// read back and every key read before must read the same after.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    QX_Language::IniDocument doc = QX_Language::IniDocument::parse(text);
    const auto sections = doc.sections();
    for (const auto &section : sections)
        for (const auto &entry : section.entries)
            (void)doc.value(section.name, entry.key);

    if (!doc.set("Fuzz", "written", "value"))
        std::abort();
    const QX_Language::IniDocument reread = QX_Language::IniDocument::parse(doc.text());
    if (reread.value("fuzz", "WRITTEN") != std::optional<std::string>("value"))
        std::abort();
    for (const auto &section : sections)
        for (const auto &entry : section.entries)
            if (!(lower(section.name) == "fuzz" && lower(entry.key) == "written") &&
                reread.value(section.name, entry.key) != doc.value(section.name, entry.key))
                std::abort();
    return 0;
}
