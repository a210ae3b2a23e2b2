// The trailer's typed sections that this version knows: the accounts' identifiers, the
// remembered deletions, the accounts' nonces, the file's identifier, the accounts' extras
// and earlier versions, and the deleted accounts. docs/FORMAT.md describes their bytes.
#pragma once

#include "Image.h"

#include <string>

namespace QX_KH::detail {

inline constexpr uint16_t AccountUidsSection = 1;
inline constexpr uint16_t DeletionsSection = 2;
inline constexpr uint16_t NoncesSection = 3;
inline constexpr uint16_t FileUidSection = 4;
inline constexpr uint16_t ExtrasSection = 5;
inline constexpr uint16_t HistorySection = 6;
inline constexpr uint16_t DeletedSection = 7;
inline constexpr uint16_t EmptiesSection = 8;

// Takes the known sections of the image's trailer into its accounts and deletions.
// Identifiers that are not one per account, all distinct, are left out as if absent
// (uidsRead stays false), except in a file of trailer version 2, whose texts cannot be
// read without them and their nonces: there both sections must be there, one entry
// per account and the identifiers distinct. False when a known section is malformed: a
// sealed file that only our writers write cannot hold one unless something is wrong with it.
bool readSections(Image& image);

// After a load: accounts of a file without identifiers get fresh ones, kept in memory
// until the next save writes them; the deletions are bounded, and the deleted accounts
// whose deletion is forgotten (or which the file holds again) go with them; loadedUids
// remembers the identifiers for the file as loaded.
void settleLoaded(Image& image, double now);

// Drops the deleted accounts without a deletion in the image's deletions, or whose
// identifier an account of the image holds.
void settleDeleted(Image& image);

// Which deleted accounts a file keeps: each lives as long as its deletion is remembered,
// and not beside an account of its identifier.
class KeptDeleted {
public:
    KeptDeleted(const std::vector<Deletion>& deletions, std::vector<Uid> held);
    bool operator()(const Uid& uid) const;

private:
    std::vector<Uid> remembered_;
    std::vector<Uid> held_;
};

// The trailer's sections for a save of the image: the sections it does not know as they
// were read, then the known ones written from the image (identifiers, deletions, nonces,
// and the enciphered items as the image holds them).
std::string writeSections(const Image& image);

}  // namespace QX_KH::detail
