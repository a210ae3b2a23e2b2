#pragma once

#include <functional>
#include <string>

// The checked profile-file helpers through which every INI access of the library goes.
namespace QX_Language::Functions {

// Shows an error message box (error icon, OK) with the given text and title. The library
// has no windows of its own: the client installs the function that shows the box.
using MessageReporter = std::function<void(const std::string &text, const std::string &title)>;

// Installs the reporter (an empty function drops the messages, which is the default).
void set_MessageReporter(MessageReporter reporter);

std::string check_IniParameters(const std::string &file, const std::string &section, const std::string &key);
// The value read through a 254-character buffer (so at most 253 bytes), or the empty text.
std::string read_IniValue(const std::string &file, const std::string &section, const std::string &key);
void write_IniValue(const std::string &file, const std::string &section, const std::string &key,
                    const std::string &value);
bool delete_IniKey(const std::string &file, const std::string &section, const std::string &key);

} // namespace QX_Language::Functions
