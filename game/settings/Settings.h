#pragma once
// The game's preferences and rule variations: program-wide values that the
// whole game reads, stored in five text files under resource/settings/.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Variations.h"
#include "game/settings/GamePaths.h"

namespace carrowby {

// How the 640 x 480 frame is shown in a larger window or screen.
inline constexpr int32_t ScalingSharp = 0;  // at the largest whole multiple that fits
inline constexpr int32_t ScalingSmooth = 1; // filling the window, filtered

// The card faces: the classic deck, the four-colour deck (spades black,
// hearts red, diamonds blue, clubs green) and the large-index deck.
inline constexpr int32_t DeckClassic = 0;
inline constexpr int32_t DeckFourColour = 1;
inline constexpr int32_t DeckLargeIndex = 2;

// The pace of the table's pauses and animations: each lasts its usual time
// multiplied by PaceFactor (a quarter, a half, once or twice).
inline constexpr int32_t PaceQuarter = 0;
inline constexpr int32_t PaceHalf = 1;
inline constexpr int32_t PaceNormal = 2;
inline constexpr int32_t PaceDouble = 3;

// The computer players' levels: the computer rules, or the Expert players.
inline constexpr int32_t LevelNormal = 0;
inline constexpr int32_t LevelExpert = 1;

// Every stored setting's value as the program starts, written once: the
// program-wide values below start from it and DefaultSettings puts them back.
struct TSETTINGDEFAULTS {
    std::array<std::string, 4> PlayerNames = DefaultSeatNames;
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
    // Stored in miscpref.txt after the first five keys, each only when it
    // differs from its default, so that an untouched file keeps its five
    // lines and a folder from before them reads as the defaults.
    int32_t FrameScalingMode = ScalingSharp; // key frame_scaling: "sharp" or "smooth"
    int32_t CardDeck = DeckClassic;          // key card_deck: "classic", "four_colour", "large_index"
    // How the computer players play: the partner (seat 2) and the two
    // opponents apart (keys partner_level and opponents_level: "normal" or
    // "expert"). A folder from before them reads as the computer rules.
    int32_t PartnerLevel = LevelNormal;
    int32_t OpponentsLevel = LevelNormal;
    int32_t GamePace = PaceNormal; // key game_pace: "quarter", "half", "normal", "double"
    bool AutoPlay = false;         // key auto_play: the player's one legal card plays itself
    // Key hand_summary: the summary of every hand, waiting for a click or a
    // key, and the final score of a game with "New Game" and "Menu"; off,
    // the next deal follows the score message and the menu the game's end.
    bool HandSummaryOn = true;
    bool SpeechOn = false;         // key speech: the game speaks through speech-dispatcher
    int32_t SpeechRate = 0;        // key speech_rate: -100 (slowest) to 100
    bool SpeechTurnsOnly = false;  // key speech_verbosity: "all" or "turns" (the player's own)
    // Key allow_undo: a game started with it on lets the player take back its
    // choices of the hand in progress, and is recorded as a practice game.
    bool AllowUndo = false;
    // The window's client area as the player left it (keys window_x,
    // window_y, window_width, window_height, in decimal); a width of 0 means
    // that the window has never been moved or sized, and it opens at the
    // largest whole multiple of the frame within most of the desktop.
    int32_t WindowX = 0, WindowY = 0, WindowWidth = 0, WindowHeight = 0;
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
inline int32_t FrameScalingMode = SettingDefaults.FrameScalingMode;
inline int32_t CardDeck = SettingDefaults.CardDeck;
inline int32_t PartnerLevel = SettingDefaults.PartnerLevel;
inline int32_t OpponentsLevel = SettingDefaults.OpponentsLevel;
inline int32_t GamePace = SettingDefaults.GamePace;
inline bool AutoPlay = SettingDefaults.AutoPlay;
inline bool HandSummaryOn = SettingDefaults.HandSummaryOn;
inline bool SpeechOn = SettingDefaults.SpeechOn;
inline int32_t SpeechRate = SettingDefaults.SpeechRate;
inline bool SpeechTurnsOnly = SettingDefaults.SpeechTurnsOnly;
inline bool AllowUndo = SettingDefaults.AllowUndo;
inline int32_t WindowX = SettingDefaults.WindowX;
inline int32_t WindowY = SettingDefaults.WindowY;
inline int32_t WindowWidth = SettingDefaults.WindowWidth;
inline int32_t WindowHeight = SettingDefaults.WindowHeight;
inline bool ShowAllHands = SettingDefaults.ShowAllHands;

// The package of card faces of a deck, within resource/misc/; the classic
// one for a deck it does not know.
const char* DeckPackageName(int32_t deck);

// What the pauses and animations of the table are multiplied by under the
// pace setting; 1 for a pace it does not know.
double PaceFactor();

// The display order and the rule variations as the settings hold them now.
DisplayOrder CurrentDisplayOrder();
RuleVariations CurrentVariations();

// The level of the computer player in a seat 1-3 as the settings hold it now.
int32_t ComputerLevel(int32_t seat);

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
// naming the file when one cannot be
// written (a read-only file or one that is not a regular file is left as it
// is), or the folder when it cannot be made; the old five are then unchanged.
void SaveSettings();

} // namespace carrowby
