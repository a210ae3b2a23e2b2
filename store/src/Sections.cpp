/*
 * Translates between the byte sections of an image's trailer and the image's own fields.
 * readSections checks and distributes what the trailer holds, and settleLoaded then fills in
 * absent identifiers and drops outdated deletions. writeSections builds the bytes anew from the
 * image, keeping sections of unknown type as they were. Identifiers and nonces are matched to
 * accounts by position, extras and versions by identifier, so identifiers must be in place before
 * those items are.
 */
#include "Sections.h"

#include "FileFormat.h"
#include "State.h"

#include <algorithm>
#include <cstring>

namespace QX_KH::detail {

namespace {

// Two bytes of type and four of size, written without padding between them.
constexpr size_t HeadSize = 6;
// The size of the packed record, which is copied field by field and need not equal
// sizeof(Deletion).
constexpr size_t DeletionSize = sizeof(Uid) + sizeof(double);

// bytes is a view into the trailer's string, so it must not outlive that string or a change to it.
struct Section {
    uint16_t type;
    std::string_view bytes;
};

// Calls f for every section; the trailer's reader has checked that they fill their room.
template <typename F>
void forEachSection(std::string_view sections, F&& f)
{
    // A section of size 10 takes 6 + 10 = 16 bytes. The min keeps remove_prefix within the view,
    // where a larger count would be undefined; substr limits itself.
    while (sections.size() >= HeadSize) {
        uint16_t type;
        uint32_t size;
        // Sections start at arbitrary offsets, so the numbers are copied out instead of being read
        // through a cast pointer.
        std::memcpy(&type, sections.data(), sizeof type);
        std::memcpy(&size, sections.data() + 2, sizeof size);
        f(Section{type, sections.substr(HeadSize, size)});
        sections.remove_prefix(std::min(sections.size(), HeadSize + size));
    }
}

// A wrong count or a repeated identifier makes a seeded image invalid. In an unseeded one the list
// is merely ignored: uidsRead stays unset, and settleLoaded draws new identifiers. A length that
// is no multiple of an identifier is refused in both.
bool readUids(std::string_view bytes, Image& image)
{
    if (bytes.size() % sizeof(Uid) != 0)
        return false;
    if (bytes.size() / sizeof(Uid) != image.accounts.size())
        return !image.seeded();
    std::vector<Uid> uids(image.accounts.size());
    if (!uids.empty())
        std::memcpy(uids.front().data(), bytes.data(), bytes.size());
    // The duplicates are sought in a copy, because the order of uids is what ties them to the
    // accounts.
    std::vector<Uid> sorted = uids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return !image.seeded();
    // Accounts are touched only after all checks, so a refused list leaves none of them half
    // changed.
    for (size_t i = 0; i < uids.size(); ++i)
        image.accounts[i].uid = uids[i];
    image.uidsRead = true;
    return true;
}

bool readNonces(std::string_view bytes, Image& image)
{
    // Nonces carry no identifier and go to the accounts in order, so there must be exactly one for
    // each.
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

// Takes one item off the front of bytes, so that repeated calls walk through a list. On false,
// bytes may already have lost its head, and the caller must give up. The minimum size is tested
// before TagSize is subtracted, which keeps the remainder test from wrapping.
bool readSealed(std::string_view& bytes, Sealed& sealed)
{
    uint32_t size;
    if (bytes.size() < sizeof(Nonce) + sizeof size)
        return false;
    std::memcpy(sealed.nonce.data(), bytes.data(), sizeof(Nonce));
    std::memcpy(&size, bytes.data() + sizeof(Nonce), sizeof size);
    bytes.remove_prefix(sizeof(Nonce) + sizeof size);
    // A tag and at least one block of padding, in whole blocks.
    if (size > bytes.size() || size < crypto::Siv::TagSize + PadBlock || (size - crypto::Siv::TagSize) % PadBlock != 0)
        return false;
    sealed.bytes.assign(bytes.data(), size);
    bytes.remove_prefix(size);
    return true;
}

// Entries of an identifier and an enciphered item each; false when one is cut short or
// malformed, or an identifier comes twice.
bool readEntries(std::string_view bytes, std::vector<DeletedEntry>& entries)
{
    entries.clear();
    while (!bytes.empty()) {
        DeletedEntry entry;
        if (bytes.size() < sizeof(Uid))
            return false;
        std::memcpy(entry.uid.data(), bytes.data(), sizeof(Uid));
        bytes.remove_prefix(sizeof(Uid));
        if (!readSealed(bytes, entry.content))
            return false;
        entries.push_back(std::move(entry));
    }
    std::vector<Uid> uids;
    uids.reserve(entries.size());
    for (const auto& entry : entries)
        uids.push_back(entry.uid);
    // Only neighbours are compared, so equal identifiers must first be sorted next to each other.
    std::sort(uids.begin(), uids.end());
    return std::adjacent_find(uids.begin(), uids.end()) == uids.end();
}

// The items of a section of extras or versions, each to the account of its identifier;
// false when an identifier is no account's.
bool placeItems(std::vector<DeletedEntry>& entries, Image& image, Sealed StoredAccount::*item)
{
    if (entries.empty())
        return true;
    // Pairs each identifier with its account's index, so that every entry is found by binary
    // search and not by a pass over all accounts.
    std::vector<std::pair<Uid, size_t>> byUid;
    byUid.reserve(image.accounts.size());
    for (size_t i = 0; i < image.accounts.size(); ++i)
        byUid.emplace_back(image.accounts[i].uid, i);
    std::sort(byUid.begin(), byUid.end());
    for (auto& entry : entries) {
        // Index 0 is the smallest partner an identifier can have, so the search stops at the first
        // pair with that identifier or, if there is none, at a larger one. That is why the
        // identifier is compared again.
        const auto found = std::lower_bound(byUid.begin(), byUid.end(), std::make_pair(entry.uid, size_t{0}));
        if (found == byUid.end() || found->first != entry.uid)
            return false;
        image.accounts[found->second].*item = std::move(entry.content);
    }
    return true;
}

void appendSealed(std::string& out, const Sealed& sealed)
{
    out.append(reinterpret_cast<const char*>(sealed.nonce.data()), sealed.nonce.size());
    appendRaw<uint32_t>(out, static_cast<uint32_t>(sealed.bytes.size()));
    out.append(sealed.bytes);
}

void appendEntry(std::string& out, const Uid& uid, const Sealed& sealed)
{
    out.append(reinterpret_cast<const char*>(uid.data()), uid.size());
    appendSealed(out, sealed);
}

// Must agree byte for byte with what appendEntry writes, since the section's size is written ahead
// of its entries.
size_t entrySize(const Sealed& sealed)
{
    return sizeof(Uid) + sizeof(Nonce) + sizeof(uint32_t) + sealed.bytes.size();
}

// The known types form one unbroken range. A type added after EmptiesSection would need this bound
// moved, along with the size of seen in readSections.
bool isKnown(uint16_t type)
{
    return type >= AccountUidsSection && type <= EmptiesSection;
}

void appendHead(std::string& out, uint16_t type, size_t size)
{
    appendRaw<uint16_t>(out, type);
    appendRaw<uint32_t>(out, static_cast<uint32_t>(size));
}

}  // namespace

// Once ok is false, the remaining sections are still walked but no longer parsed. The image may by
// then be partly filled, so it should not be used after a false result.
bool readSections(Image& image)
{
    // Indexed by section type; the isKnown test comes first and keeps the index in range.
    bool seen[EmptiesSection + 1] = {};
    bool ok = true;
    const bool seeded = image.seeded();
    // Extras and versions wait here until all sections are read, as the identifiers they refer to
    // may come later in the trailer.
    std::vector<DeletedEntry> extras;
    std::vector<DeletedEntry> histories;
    forEachSection(image.trailer.sections, [&](const Section& section) {
        if (!isKnown(section.type))
            return;
        // Before version 2 the texts had no nonces and the trailer no enciphered items;
        // such sections mean nothing there.
        if (section.type >= NoncesSection && !seeded)
            return;
        // A known section twice is no file of ours either.
        ok = ok && !seen[section.type];
        seen[section.type] = true;
        switch (section.type) {
        case AccountUidsSection:
            ok = ok && readUids(section.bytes, image);
            break;
        case DeletionsSection:
            ok = ok && readDeletions(section.bytes, image);
            break;
        case NoncesSection:
            ok = ok && readNonces(section.bytes, image);
            break;
        case FileUidSection:
        case EmptiesSection: {
            // readSealed shortens this copy of the view; anything left over means the section
            // holds more than its single item.
            std::string_view bytes = section.bytes;
            ok = ok && readSealed(bytes, section.type == FileUidSection ? image.fileUidSealed : image.emptiesSealed) &&
                 bytes.empty();
            break;
        }
        case ExtrasSection:
            ok = ok && readEntries(section.bytes, extras);
            break;
        case HistorySection:
            ok = ok && readEntries(section.bytes, histories);
            break;
        case DeletedSection:
            ok = ok && readEntries(section.bytes, image.deleted);
            break;
        default:
            break;
        }
    });
    // A seeded image needs both its identifiers, accepted by readUids, and its nonces. The other
    // sections may be absent.
    if (!ok || (seeded && !(seen[AccountUidsSection] && image.uidsRead && seen[NoncesSection])))
        return false;
    // Items are tied to their accounts by identifier: one for an account the file does not
    // hold is no file of ours.
    return placeItems(extras, image, &StoredAccount::extras) && placeItems(histories, image, &StoredAccount::history);
}

// The order matters: deletions are bounded first, because settleDeleted then drops the deleted
// accounts whose deletion is no longer remembered. Call it after readSections, which sets
// uidsRead.
void settleLoaded(Image& image, double now)
{
    if (!image.uidsRead) {
        const std::vector<Uid> fresh = freshUids(image.accounts.size());
        for (size_t i = 0; i < fresh.size(); ++i)
            image.accounts[i].uid = fresh[i];
    }
    boundDeletions(image.deletions, now);
    settleDeleted(image);
    // Records the identifiers as they stand after loading, including those just drawn.
    image.loadedUids.clear();
    image.loadedUids.reserve(image.accounts.size());
    for (const auto& account : image.accounts)
        image.loadedUids.push_back(account.uid);
}

// Both lists are sorted once here, so that each later question costs two binary searches.
KeptDeleted::KeptDeleted(const std::vector<Deletion>& deletions, std::vector<Uid> held) : held_(std::move(held))
{
    remembered_.reserve(deletions.size());
    for (const auto& deletion : deletions)
        remembered_.push_back(deletion.uid);
    std::sort(remembered_.begin(), remembered_.end());
    std::sort(held_.begin(), held_.end());
}

// With deletions A and B remembered and B held by an account again, A is kept and B is not; C,
// never remembered, is not kept either.
bool KeptDeleted::operator()(const Uid& uid) const
{
    return std::binary_search(remembered_.begin(), remembered_.end(), uid) &&
           !std::binary_search(held_.begin(), held_.end(), uid);
}

void settleDeleted(Image& image)
{
    if (image.deleted.empty())
        return;
    std::vector<Uid> held;
    held.reserve(image.accounts.size());
    for (const auto& account : image.accounts)
        held.push_back(account.uid);
    const KeptDeleted kept(image.deletions, std::move(held));
    // Entries are erased in place, and those that stay keep their order.
    std::erase_if(image.deleted, [&](const DeletedEntry& entry) { return !kept(entry.uid); });
}

// Each head states the size of its body and precedes it, so sizes are worked out beforehand and
// must match the bytes appended.
std::string writeSections(const Image& image)
{
    std::string out;
    // Known sections are skipped here because they are written from the image below; copying them
    // too would put them in twice, which readSections refuses.
    forEachSection(image.trailer.sections, [&](const Section& section) {
        if (!isKnown(section.type)) {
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
    // Follows the same account order as the identifiers above, which readNonces relies on.
    appendHead(out, NoncesSection, image.accounts.size() * sizeof(Nonce));
    for (const auto& account : image.accounts)
        out.append(reinterpret_cast<const char*>(account.nonce.data()), account.nonce.size());
    if (!image.fileUidSealed.empty()) {
        appendHead(out, FileUidSection, sizeof(Nonce) + sizeof(uint32_t) + image.fileUidSealed.bytes.size());
        appendSealed(out, image.fileUidSealed);
    }
    // The member pointer lets one body serve both fields. A first pass adds up the size, and the
    // second must skip the same empty items. If no account has such an item, a section of size 0
    // is written, which reads back as no entries.
    for (Sealed StoredAccount::*item : {&StoredAccount::extras, &StoredAccount::history}) {
        size_t size = 0;
        for (const auto& account : image.accounts)
            size += (account.*item).empty() ? 0 : entrySize(account.*item);
        appendHead(out, item == &StoredAccount::extras ? ExtrasSection : HistorySection, size);
        for (const auto& account : image.accounts) {
            if (!(account.*item).empty())
                appendEntry(out, account.uid, account.*item);
        }
    }
    size_t deletedSize = 0;
    for (const auto& entry : image.deleted)
        deletedSize += entrySize(entry.content);
    appendHead(out, DeletedSection, deletedSize);
    for (const auto& entry : image.deleted)
        appendEntry(out, entry.uid, entry.content);
    // Left out when empty, because readSealed would refuse an item without a tag and a block of
    // padding.
    if (!image.emptiesSealed.empty()) {
        appendHead(out, EmptiesSection, sizeof(Nonce) + sizeof(uint32_t) + image.emptiesSealed.bytes.size());
        appendSealed(out, image.emptiesSealed);
    }
    return out;
}

}  // namespace QX_KH::detail
