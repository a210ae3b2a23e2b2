// Saving the open password file without ever writing over a change that another
// program (a synchronisation service, another computer, kh-cli) made to it since the
// store read it: such a change is merged into the image first.
#pragma once

#include <kh_merge/StoreMerge.h>

#include <functional>
#include <string>

namespace KhMerge {

enum class SaveStatus {
    Saved,           // nothing had changed on disk: the image was written as it was
    Merged,          // the file had changed: merged with it, then written
    PasswordNeeded,  // the file on disk does not open with the kept password: ask, and try again with it
    Gone,            // the file was deleted or moved away: nothing written
    Foreign,         // the file is now damaged or not a password file: left alone, nothing written
    Costly,          // the file now asks for an unusually slow key derivation: left alone, nothing written
    OtherFile,       // the file is now a copy of another file (another identifier, or none): nothing written;
                     // ask, and try again with SaveOptions::merge.acceptForeign to merge it all the same
    KeptChanging,    // it changed again during every merge tried: nothing written
    Failed,          // the write (or storing a merged account) failed
};

struct SaveOutcome {
    SaveStatus status = SaveStatus::Failed;
    Summary summary;  // what the merges did, when there were any
};

struct SaveOptions {
    // With acceptForeign, a file on disk that is a copy of another file is merged as
    // docs/MERGE.md says for foreign files, instead of OtherFile.
    Options merge;
    // The password of the file on disk, when the kept one no longer opens it because the
    // master password was changed on another computer; the file is written under it.
    const std::string *password = nullptr;
    int tries = 3;
    // Runs after each merge, just before the file is looked at again and written: where
    // a test plays the other computer saving once more.
    std::function<void()> afterMerge;
};

// Writes the store's image to its file; when the file changed since the store read it,
// merges it in with the file as then read as the common base, and merges again (with the
// copy just merged as the base) when it changes during the merge.
SaveOutcome saveMerging(QX_KH::KH &store, const SaveOptions &options = {});

}  // namespace KhMerge
