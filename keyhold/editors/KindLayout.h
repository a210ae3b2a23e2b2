#pragma once

#include <qx_kh/Records.h>

#include <span>
#include <string>

namespace Keyhold {

// Where a box stands on its tab page: a row of the page's grid, the left or right half
// of the row or all of it, and how many lines of text it shows. A box of more than one
// line is a multi-line box that grows with the window.
enum class Column { Left, Right, Whole };
struct GridCell {
    int row;
    Column column;
    int lines;

    bool severalLines() const { return lines > 1; }
};

// One box of a kind's "Specific" tab: its place in the Texts and Labels arrays and the
// field of the kind record it edits, in both directions.
struct SpecificBox {
    int textIndex;
    int labelIndex;
    const char *caption;
    std::string &(*field)(QX_KH::Account &);
    GridCell place;
};

// The Labels indices of the common frame's captions; they differ between windows only as
// the identities under which the translator finds them.
struct CommonLabelIndices {
    int description;
    int accountName;
    int notes;
    int expiration;
    int remindPhrase;
    int remindAnswer;
    int id;
};

// How Save checks the account name: plainly, or letting the kind's first specific box
// (file name, software name) stand in for a blank account name.
enum class NameRule { Required, FirstSpecificStandsIn };

// Everything that differs between the thirteen editors.
struct KindLayout {
    QX_KH::Accounts kind;
    const char *windowName;
    const char *caption;
    int nameMissingText;
    int savedText;
    int refusedText;
    CommonLabelIndices labels;
    std::span<const SpecificBox> boxes;
    NameRule nameRule;
    // The bank editor does not count Ctrl+C (copy) as typing.
    bool copyKeyIsTyping;
};

// The thirteen layouts, in kind order (index = kind value).
std::span<const KindLayout> kindLayouts();
// The layout of a kind; nullptr for a value that is no kind.
const KindLayout *kindLayout(int kind);

} // namespace Keyhold
