// The values of arguments that several subcommands read: numbers, account IDs, kinds,
// file names. A value that does not read is a usage error.
#pragma once

#include <qx_kh/Records.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace KhCli {

// The longest password that --generate and generate make.
inline constexpr int32_t MaximumPasswordLength = 1000;

bool isBlank(std::string_view text);
// what names the value in the usage error ("the account ID").
int32_t parseNumber(const std::string& text, int32_t lowest, int32_t highest, const std::string& what);
int32_t parseId(const std::string& text);
QX_KH::Accounts parseKind(const std::string& text);
// The file as an absolute path without "." and ".." steps; as given when that fails.
std::string fullPath(const std::string& file);

}  // namespace KhCli
