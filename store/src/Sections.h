// The trailer's typed sections that this version knows: the accounts' identifiers and
// the remembered deletions. docs/FORMAT.md describes their bytes.
#pragma once

#include "Image.h"

#include <string>

namespace QX_KH::detail {

inline constexpr uint16_t AccountUidsSection = 1;
inline constexpr uint16_t DeletionsSection = 2;
inline constexpr uint16_t NoncesSection = 3;

// Takes the known sections of the image's trailer into its accounts and deletions.
// Identifiers that are not one per account, all distinct, are left out as if absent
// (uidsRead stays false), except in a file of trailer version 2, whose texts cannot be
// read without them and their nonces: there both sections must be there, one entry
// per account and the identifiers distinct. False when a known section is malformed: a
// sealed file that only our writers write cannot hold one unless something is wrong with it.
bool readSections(Image& image);

// After a load: accounts of a file without identifiers get fresh ones, kept in memory
// until the next save writes them; the deletions are bounded; loadedUids remembers the
// identifiers for the file as loaded.
void settleLoaded(Image& image, double now);

// The trailer's sections for a save of the image: the sections it does not know as they
// were read, then the known ones written from the image (identifiers, deletions, nonces).
std::string writeSections(const Image& image);

}  // namespace QX_KH::detail
