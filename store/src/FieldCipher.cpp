#include "State.h"

#include <botan/mem_ops.h>

#include <cstring>

namespace QX_KH::detail {

void removeMarkers(std::string& text)
{
    size_t found = text.find(Marker);
    if (found == std::string::npos)
        return;
    char* data = text.data();
    size_t out = found;
    size_t in = found + Marker.size();
    while ((found = text.find(Marker, in)) != std::string::npos) {
        std::memmove(data + out, data + in, found - in);
        out += found - in;
        in = found + Marker.size();
    }
    const size_t tail = text.size() - in;
    std::memmove(data + out, data + in, tail);
    text.resize(out + tail);
}

bool sealField(State& state, crypto::CipherEngine& engine, std::string_view plain, std::string& stored)
{
    auto& in = state.plainBuffer;
    in.resize(plain.size() + Marker.size());
    std::copy(plain.begin(), plain.end(), in.begin());
    std::copy(Marker.begin(), Marker.end(), in.begin() + static_cast<ptrdiff_t>(plain.size()));
    auto& out = state.cipherBuffer;
    out.resize(in.size() + crypto::CipherEngine::Overhead);
    engine.encrypt(in.data(), in.size(), out.data());
    stored.clear();
    stored.reserve(crypto::TextCodec::encodedLength(out.size()) + Marker.size());
    crypto::TextCodec::encode(out.data(), out.size(), stored);
    stored.append(Marker);
    return true;
}

bool openField(State& state, crypto::CipherEngine& engine, std::string_view stored, std::string& plain)
{
    plain.clear();
    // Stored texts end in the marker and hold it nowhere else; anything else takes the
    // general path.
    std::string_view text = stored;
    if (text.size() >= Marker.size() && text.find(Marker) == text.size() - Marker.size()) {
        text.remove_suffix(Marker.size());
    } else {
        state.stripped.assign(stored);
        removeMarkers(state.stripped);
        text = state.stripped;
    }

    const ptrdiff_t length = crypto::TextCodec::decodedLength(text);
    if (length < static_cast<ptrdiff_t>(crypto::CipherEngine::Overhead))
        return false;
    auto& bytes = state.cipherBuffer;
    bytes.resize(static_cast<size_t>(length));
    if (!crypto::TextCodec::decode(text, bytes.data()))
        return false;
    plain.resize(bytes.size() - crypto::CipherEngine::Overhead);
    if (!engine.decrypt(bytes.data(), bytes.size(), reinterpret_cast<uint8_t*>(plain.data()))) {
        plain.clear();
        return false;
    }
    if (plain.size() >= Marker.size() && plain.find(Marker) == plain.size() - Marker.size())
        plain.resize(plain.size() - Marker.size());
    else
        removeMarkers(plain);
    return true;
}

}  // namespace QX_KH::detail
