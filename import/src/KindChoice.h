// Which kind a foreign row becomes, and where that kind keeps a title and an address.
#pragma once

#include <qx_kh/Records.h>

#include <string_view>

namespace KhImport::detail {

// Where a kind keeps the account's title and its address (positions in accountTexts; -1: none).
struct KindPlaces {
    QX_KH::Accounts kind;
    int title;
    int link;
};
// A value that is no kind has neither.
const KindPlaces& placesOf(QX_KH::Accounts kind);

// The kind that a word of the item type, else of the group or folder, else of the title
// names ("banking", "Credit cards", "licence"); an account with an address whose kind has no
// place for one is a web site, and one named by no word is a web site with an address and a
// Misc account without.
QX_KH::Accounts chooseKind(std::string_view type, std::string_view group, std::string_view title, bool hasAddress);

}  // namespace KhImport::detail
