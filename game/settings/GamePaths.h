#pragma once
// Where the game finds its resource tree and keeps its settings.
//
// A game run from its build folder has resource/ beside the program and keeps
// its settings in resource/settings/ there. An installed game has its tree
// under ../share/carrowby/resource/ of the program's real folder, which the
// player cannot write, so its settings live in the player's configuration
// folder: $XDG_CONFIG_HOME/carrowby/, or ~/.config/carrowby/.

#include <filesystem>

namespace carrowby {

// resource/ beside the program when it is there, else the installed tree;
// resource/ beside the program when neither exists (loading then reports
// the missing files there).
std::filesystem::path ResourceDirectory();
// The installed tree's place, ../share/carrowby/resource/ of the program.
std::filesystem::path InstalledResourceDirectory();
// resource/settings/ of a tree beside the program unless that folder exists
// and cannot be written; the player's configuration folder for an installed
// tree or an unwritable one (created by the first save).
std::filesystem::path SettingsDirectory();
// The player's configuration folder for the game, from the environment.
std::filesystem::path UserSettingsDirectory();

// The player's state folder for the game (the hand records, the game in
// progress): $XDG_STATE_HOME/carrowby/, else ~/.local/state/carrowby/; empty
// when the environment names neither.
std::filesystem::path StateDirectory();

} // namespace carrowby
