/*
 * Each call of Hash builds its own digest object, so no state passes between calls; the 16 digest
 * bytes become 32 hex digits, even for an empty text.
 */
#include "crypto/HashEngine.h"

#include <botan/exceptn.h>
#include <botan/hash.h>
#include <botan/hex.h>

namespace QX_KH::crypto {

std::string HashEngine::Hash(int32_t algorithm, std::string_view text) const
{
    if (algorithm != Md5)
        throw Botan::Invalid_Argument("unknown digest algorithm");
    auto md5 = Botan::HashFunction::create_or_throw("MD5");
    md5->update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const auto digest = md5->final();
    return Botan::hex_encode(digest.data(), digest.size(), false);
}

}  // namespace QX_KH::crypto
