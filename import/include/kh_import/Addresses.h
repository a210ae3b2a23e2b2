// The addresses of a foreign export's address field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KhImport {

// The addresses of a field that holds one or several joined by commas, as Bitwarden joins
// them. A comma starts a new address only where a scheme ("name://") or a host name
// ("example.com", "www.example", an IPv4 address, "localhost") follows it; any other comma
// belongs to the address. Blanks around each address are dropped, and so are empty ones.
std::vector<std::string> splitAddresses(std::string_view field);

// The host of an address ("https://user@www.example.com:8443/a" gives "www.example.com");
// the text up to its first '/', '?' or '#' for one without a scheme.
std::string hostOf(std::string_view address);

}  // namespace KhImport
