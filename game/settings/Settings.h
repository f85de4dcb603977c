#pragma once
// The game's preferences and rule variations: program-wide values that the
// whole game reads, stored in five text files under resource/settings/.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/rules/Variations.h"
#include "game/settings/GamePaths.h"

namespace carrowby {

// Every stored setting's value as the program starts, written once: the
// program-wide values below start from it and DefaultSettings puts them back.
struct TSETTINGDEFAULTS {
    std::array<std::string, 4> PlayerNames = {"Marten", "Odile", "Runa", "Tobin"};
    std::string TableFile = "felt.jpg";
    std::string BackFile = "1logo.gif";
    int32_t TrumpPosition = TrumpsRight;
    bool AlternateColours = false;
    bool SoundEnabled = false;
    bool Windowed = true;
    bool Shadows = true;
    bool UniqueBacks = false;
    // Index 0 is unused: seats 1-3 have their own backs.
    std::array<std::string, 4> SeatBackFiles = {"", "buf_oru.gif", "buf_welt.gif", "buf_numa.gif"};
    bool MulliganRule = true;
    int32_t NonBidderLimit = 460;
    bool MisereAllowed = true;
    // Never stored; toggled with F11.
    bool ShowAllHands = false;
};
inline const TSETTINGDEFAULTS SettingDefaults{};

// Seat names, index = seat.
inline std::array<std::string, 4> PlayerNames = SettingDefaults.PlayerNames;
inline std::string TableFile = SettingDefaults.TableFile;
inline std::string BackFile = SettingDefaults.BackFile;
inline int32_t TrumpPosition = SettingDefaults.TrumpPosition;
inline bool AlternateColours = SettingDefaults.AlternateColours;
inline bool SoundEnabled = SettingDefaults.SoundEnabled;
inline bool Windowed = SettingDefaults.Windowed;
inline bool Shadows = SettingDefaults.Shadows;
inline bool UniqueBacks = SettingDefaults.UniqueBacks;
inline std::array<std::string, 4> SeatBackFiles = SettingDefaults.SeatBackFiles;
inline bool MulliganRule = SettingDefaults.MulliganRule;
inline int32_t NonBidderLimit = SettingDefaults.NonBidderLimit;
inline bool MisereAllowed = SettingDefaults.MisereAllowed;
inline bool ShowAllHands = SettingDefaults.ShowAllHands;

// The display order and the rule variations as the settings hold them now.
DisplayOrder CurrentDisplayOrder();
RuleVariations CurrentVariations();

// Sets PlayerNames to the four defaults.
void DefaultNames();
// Puts every setting back to its value at program start.
void DefaultSettings();
// Reads the settings files that exist in the settings folder, after
// finishing or clearing what an interrupted save left there. A file that
// cannot be used (unreadable, not a regular file, a link that leads nowhere,
// larger than 64 KiB) is taken as missing, and the player is told once
// (NoteForPlayer) which file it was.
void LoadSettings();
// Writes all five files as one set (SettingsSet.h): after a failure or a
// crash the folder holds the old five or the new five. Raises EQZ7FILEERROR
// (a std::filesystem::filesystem_error) naming the file when one cannot be
// written (a read-only file or one that is not a regular file is left as it
// is), or the folder when it cannot be made; the old five are then unchanged.
void SaveSettings();

} // namespace carrowby
