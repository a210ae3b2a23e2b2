// The copies that synchronisation services make of a file when two computers wrote it
// at once: "vault.sync-conflict-20261216-120000-ABCDEFG.kh" (Syncthing),
// "vault (conflicted copy 2026-12-16 120000).kh" (Nextcloud), "vault (Alice's
// conflicted copy 2026-12-16).kh" (Dropbox), "vault_conflict-20261216-120000.kh" (ownCloud).
#pragma once

#include <string_view>

namespace KhMerge {

// True when the file named candidate (a name, not a path) is a conflict copy of the file
// named original, in the same folder.
bool isConflictCopy(std::string_view candidate, std::string_view original);

}  // namespace KhMerge
