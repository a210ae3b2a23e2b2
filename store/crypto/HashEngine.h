// Message digests of texts; algorithm 3 is MD5 (RFC 1321) of the UTF-8 bytes, as
// lower-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace QX_KH::crypto {

class HashEngine {
public:
    static constexpr int32_t Md5 = 3;
    // Throws on an unknown algorithm or a failure of the digest.
    std::string Hash(int32_t algorithm, std::string_view text) const;
};

}  // namespace QX_KH::crypto
