// The texts that an import writes into the accounts it makes. The library has no translator:
// a program passes them in the user's language; these are the English ones.
#pragma once

#include <string>

namespace KhImport {

struct ImportTexts {
    // Stands in the notes when they were too long for the field and went whole into an
    // attachment; %1 is the attachment's name.
    std::string notesAttached = "The notes were too long for this field: they are kept whole in the attachment %1.";
    // The attachment's name.
    std::string notesFileName = "Notes.txt";
    // Stands before the value of a custom field without a name, in the note line that keeps it.
    std::string unnamedField = "Field without a name";
};

}  // namespace KhImport
