#include "State.h"

#include "crypto/SecureMemory.h"

#include <cstring>

namespace QX_KH::detail {

void scrub(std::string& text)
{
    // A reused buffer may hold the tail of a longer text beyond its size: growing to
    // the capacity (which never reallocates) fills that with zeros first.
    const size_t size = text.size();
    text.resize(text.capacity());
    crypto::wipe(text.data(), text.size());
    text.resize(size);
}

void scrub(Account& account)
{
    for (std::string* text : accountTexts(account))
        scrub(*text);
}

void wipeScratch(State& state)
{
#if defined(KEYHOLD_TEST_NO_WIPES)
    (void)state;
    return;
#endif
    // The secret pool wipes what it gets back; the strings are wiped to their capacity.
    state.plainBuffer = {};
    state.cipherBuffer = {};
    for (std::string* text : {&state.stripped, &state.lowerField, &state.emptySealed}) {
        scrub(*text);
        text->clear();
        text->shrink_to_fit();
    }
    state.emptySealedKey = 0;
    for (auto* texts : {&state.strippedMany, &state.textBatch.plain})
        for (std::string& text : *texts)
            scrub(text);
    state.strippedMany = {};
    state.textBatch = {};
    state.jobs = {};
    state.jobTargets = {};
    state.openTexts = {};
}

}  // namespace QX_KH::detail

namespace QX_KH {

Account::~Account()
{
    detail::scrub(*this);
}

}  // namespace QX_KH

namespace QX_KH::detail {

namespace {

// A stored text in its usual shape: the text form (which has no '_', while the
// marker has one) followed by the marker once.
bool endsInTheOnlyMarker(std::string_view text)
{
    return text.size() >= Marker.size() && text.ends_with(Marker) &&
           text.substr(0, text.size() - Marker.size()).find('_') == std::string_view::npos;
}

}  // namespace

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
    if (endsInTheOnlyMarker(text)) {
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

std::string_view sealedEmpty(State& state, crypto::CipherEngine& engine)
{
    if (state.emptySealedKey != engine.keyGeneration()) {
        sealField(state, engine, {}, state.emptySealed);
        state.emptySealedKey = engine.keyGeneration();
    }
    return state.emptySealed;
}

namespace {

void removeTrailingMarker(std::string& plain)
{
    if (plain.size() >= Marker.size() && plain.find(Marker) == plain.size() - Marker.size())
        plain.resize(plain.size() - Marker.size());
    else
        removeMarkers(plain);
}

}  // namespace

void openFields(State& state, crypto::CipherEngine& engine, const std::string_view* stored, std::string* const* plain,
                size_t count)
{
    // Two passes: first the text forms and their byte counts, so that all bytes go
    // into one buffer, then the deciphering of everything at once.
    auto& jobs = state.jobs;
    auto& targets = state.jobTargets;
    jobs.clear();
    targets.clear();
    if (state.strippedMany.size() < count)
        state.strippedMany.resize(count);
    auto& texts = state.openTexts;
    texts.clear();
    size_t total = 0;
    // The cipher is deterministic: every empty text under this key is stored as the
    // same text, and most fields of most accounts are empty.
    const std::string_view empty = sealedEmpty(state, engine);
    for (size_t i = 0; i < count; ++i) {
        plain[i]->clear();
        if (stored[i] == empty)
            continue;
        std::string_view text = stored[i];
        if (endsInTheOnlyMarker(text)) {
            text.remove_suffix(Marker.size());
        } else {
            state.strippedMany[i].assign(stored[i]);
            removeMarkers(state.strippedMany[i]);
            text = state.strippedMany[i];
        }
        const ptrdiff_t length = crypto::TextCodec::decodedLength(text);
        if (length < static_cast<ptrdiff_t>(crypto::CipherEngine::Overhead))
            continue;
        texts.push_back(text);
        jobs.push_back({nullptr, static_cast<size_t>(length), nullptr, false});
        targets.push_back(plain[i]);
        total += static_cast<size_t>(length);
    }

    auto& bytes = state.cipherBuffer;
    bytes.resize(total);
    size_t offset = 0;
    size_t kept = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const std::string_view text = texts[j];
        uint8_t* in = bytes.data() + offset;
        offset += jobs[j].length;
        if (!crypto::TextCodec::decode(text, in))
            continue;
        targets[j]->resize(jobs[j].length - crypto::CipherEngine::Overhead);
        jobs[kept] = {in, jobs[j].length, reinterpret_cast<uint8_t*>(targets[j]->data()), false};
        targets[kept] = targets[j];
        ++kept;
    }
    jobs.resize(kept);
    targets.resize(kept);
    if (kept > 0)
        engine.decryptMany(jobs.data(), kept);
    for (size_t j = 0; j < kept; ++j) {
        if (jobs[j].ok)
            removeTrailingMarker(*targets[j]);
        else
            targets[j]->clear();
    }
}

}  // namespace QX_KH::detail
