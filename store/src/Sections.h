// The trailer's typed sections that this version knows: the accounts' identifiers and
// the remembered deletions. docs/FORMAT.md describes their bytes.
#pragma once

#include "Image.h"

#include <string>

namespace QX_KH::detail {

inline constexpr uint16_t AccountUidsSection = 1;
inline constexpr uint16_t DeletionsSection = 2;

// Takes the known sections of the image's trailer into its accounts and deletions.
// Identifiers that are not one per account, all distinct, are left out as if absent
// (uidsRead stays false). False when a known section is malformed: a sealed file that
// only our writers write cannot hold one unless something is wrong with it.
bool readSections(Image& image);

// After a load: accounts of a file without identifiers get fresh ones, kept in memory
// until the next save writes them; the deletions are bounded; loadedUids remembers the
// identifiers for the file as loaded.
void settleLoaded(Image& image, double now);

// The trailer's sections for a save of the image: the sections it does not know as they
// were read, then both known ones written from the image.
std::string writeSections(const Image& image);

}  // namespace QX_KH::detail
