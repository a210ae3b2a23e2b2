/*
 * Puts a check in front of INI reads and writes: a blank file or section name is reported through
 * a replaceable callback and the access is dropped, otherwise the call goes on to IniFile.
 * Deletion skips that check and instead takes the brackets off the section name.
 */
#include <qx_language/Functions.h>

#include <qx_language/IniFile.h>

#include "Text.h"

#include <utility>

namespace QX_Language::Functions {
namespace {

// The buffer the profile functions read through; one place is kept for the terminating zero.
constexpr std::size_t kIniBuffer = 254;

// The function-local static is built on first use, so a reporter can be set even while other
// files' statics are still being initialized.
MessageReporter &reporter() {
    static MessageReporter r;
    return r;
}

void report(const std::string &text, const std::string &title) {
    // The reporter starts out empty; until one is set, messages are dropped here.
    if (reporter())
        reporter()(text, title);
}

} // namespace

void set_MessageReporter(MessageReporter r) {
    reporter() = std::move(r);
}

std::string check_IniParameters(const std::string &file, const std::string &section, const std::string &key) {
    // An empty result means the parameters pass. The key is quoted in the message but not tested.
    if (!Text::isBlank(file) && !Text::isBlank(section))
        return {};
    return "Some parameter has been modified!\r\n"
           "IniFileName : " + file + "\r\n"
           "Application : " + section + "\r\n"
           "Parameter   : " + key + "\r\n";
}

std::string read_IniValue(const std::string &file, const std::string &section, const std::string &key) {
    if (const std::string error = check_IniParameters(file, section, key); !error.empty()) {
        report(error, "Reading IniFileName");
        return {};
    }
    return IniFile::readValue(file, section, key, kIniBuffer);
}

void write_IniValue(const std::string &file, const std::string &section, const std::string &key,
                    const std::string &value) {
    if (const std::string error = check_IniParameters(file, section, key); !error.empty()) {
        report(error, "Writing IniFileName");
        return;
    }
    IniFile::writeValue(file, section, key, value);
}

bool delete_IniKey(const std::string &file, const std::string &section, const std::string &key) {
    std::string name = section;
    // Each bracket is looked for separately: "[Main]", "[Main" and "Main]" all become "Main".
    if (!name.empty() && name.front() == '[')
        name.erase(0, 1);
    if (!name.empty() && name.back() == ']')
        name.pop_back();
    return IniFile::deleteKey(file, name, key);
}

} // namespace QX_Language::Functions
