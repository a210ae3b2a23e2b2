#include "Sections.h"

#include "FileFormat.h"

#include <algorithm>
#include <cstring>

namespace QX_KH::detail {

namespace {

constexpr size_t HeadSize = 6;
constexpr size_t DeletionSize = sizeof(Uid) + sizeof(double);

struct Section {
    uint16_t type;
    std::string_view bytes;
};

// Calls f for every section; the trailer's reader has checked that they fill their room.
template <typename F>
void forEachSection(std::string_view sections, F&& f)
{
    while (sections.size() >= HeadSize) {
        uint16_t type;
        uint32_t size;
        std::memcpy(&type, sections.data(), sizeof type);
        std::memcpy(&size, sections.data() + 2, sizeof size);
        f(Section{type, sections.substr(HeadSize, size)});
        sections.remove_prefix(std::min(sections.size(), HeadSize + size));
    }
}

bool readUids(std::string_view bytes, Image& image)
{
    if (bytes.size() % sizeof(Uid) != 0)
        return false;
    if (bytes.size() / sizeof(Uid) != image.accounts.size())
        return !image.seeded();
    std::vector<Uid> uids(image.accounts.size());
    if (!uids.empty())
        std::memcpy(uids.front().data(), bytes.data(), bytes.size());
    std::vector<Uid> sorted = uids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return !image.seeded();
    for (size_t i = 0; i < uids.size(); ++i)
        image.accounts[i].uid = uids[i];
    image.uidsRead = true;
    return true;
}

bool readNonces(std::string_view bytes, Image& image)
{
    if (bytes.size() != image.accounts.size() * sizeof(Nonce))
        return false;
    for (auto& account : image.accounts) {
        std::memcpy(account.nonce.data(), bytes.data(), sizeof(Nonce));
        bytes.remove_prefix(sizeof(Nonce));
    }
    return true;
}

bool readDeletions(std::string_view bytes, Image& image)
{
    if (bytes.size() % DeletionSize != 0)
        return false;
    image.deletions.resize(bytes.size() / DeletionSize);
    for (auto& deletion : image.deletions) {
        std::memcpy(deletion.uid.data(), bytes.data(), sizeof(Uid));
        std::memcpy(&deletion.when, bytes.data() + sizeof(Uid), sizeof(double));
        bytes.remove_prefix(DeletionSize);
    }
    return true;
}

void appendHead(std::string& out, uint16_t type, size_t size)
{
    appendRaw<uint16_t>(out, type);
    appendRaw<uint32_t>(out, static_cast<uint32_t>(size));
}

}  // namespace

bool readSections(Image& image)
{
    bool uidsSeen = false;
    bool deletionsSeen = false;
    bool noncesSeen = false;
    bool ok = true;
    const bool seeded = image.seeded();
    forEachSection(image.trailer.sections, [&](const Section& section) {
        // A known section twice is no file of ours either.
        if (section.type == AccountUidsSection) {
            ok = ok && !uidsSeen && readUids(section.bytes, image);
            uidsSeen = true;
        } else if (section.type == DeletionsSection) {
            ok = ok && !deletionsSeen && readDeletions(section.bytes, image);
            deletionsSeen = true;
        } else if (section.type == NoncesSection && seeded) {
            // Before version 2 the texts had no nonces; such a section means nothing there.
            ok = ok && !noncesSeen && readNonces(section.bytes, image);
            noncesSeen = true;
        }
    });
    return ok && (!seeded || (uidsSeen && image.uidsRead && noncesSeen));
}

void settleLoaded(Image& image, double now)
{
    if (!image.uidsRead) {
        const std::vector<Uid> fresh = freshUids(image.accounts.size());
        for (size_t i = 0; i < fresh.size(); ++i)
            image.accounts[i].uid = fresh[i];
    }
    boundDeletions(image.deletions, now);
    image.loadedUids.clear();
    image.loadedUids.reserve(image.accounts.size());
    for (const auto& account : image.accounts)
        image.loadedUids.push_back(account.uid);
}

std::string writeSections(const Image& image)
{
    std::string out;
    forEachSection(image.trailer.sections, [&](const Section& section) {
        if (section.type != AccountUidsSection && section.type != DeletionsSection &&
            section.type != NoncesSection) {
            appendHead(out, section.type, section.bytes.size());
            out.append(section.bytes);
        }
    });
    appendHead(out, AccountUidsSection, image.accounts.size() * sizeof(Uid));
    for (const auto& account : image.accounts)
        out.append(reinterpret_cast<const char*>(account.uid.data()), account.uid.size());
    appendHead(out, DeletionsSection, image.deletions.size() * DeletionSize);
    for (const auto& deletion : image.deletions) {
        out.append(reinterpret_cast<const char*>(deletion.uid.data()), deletion.uid.size());
        appendRaw<double>(out, deletion.when);
    }
    appendHead(out, NoncesSection, image.accounts.size() * sizeof(Nonce));
    for (const auto& account : image.accounts)
        out.append(reinterpret_cast<const char*>(account.nonce.data()), account.nonce.size());
    return out;
}

}  // namespace QX_KH::detail
