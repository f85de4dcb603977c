#pragma once
// The settings files written as one set: after a crash at any moment the
// folder holds either the old files or the new ones, never a mixture.
//
// A save writes every file to a temporary beside it and syncs it; then it
// writes a commit marker that names each file with its temporary; then it
// renames the temporaries over the files, and removes the marker. A start
// that finds the marker finishes the renames it names (the new set was whole
// on the disk before the marker was written); temporaries without a marker
// belong to a save that never reached its commit and are removed.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace carrowby {

// One file of the set: its name in the folder, and its whole content.
using TSETTINGSFILE = std::pair<std::string, std::string>;

// The marker's name in the settings folder.
inline constexpr const char* SettingsCommitMarker = "settings.commit";

// Writes the files into the folder as one set. Raises EQZ7FILEERROR naming
// the file when one cannot be written or replaced (a target that is not a
// regular file, or a read-only one, is refused before anything changes);
// the old set is then whole.
void WriteSettingsSet(const std::filesystem::path& folder, const std::vector<TSETTINGSFILE>& files);

// Finishes or clears what an interrupted save left in the folder, for the
// file names given: the marker's renames are done, stray temporaries go.
// Never raises: what cannot be done is noted for the player.
void RecoverSettingsSet(const std::filesystem::path& folder, const std::vector<std::string>& names);

} // namespace carrowby
