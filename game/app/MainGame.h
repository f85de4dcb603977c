#pragma once
// The game as the program runs it: the hand engine (game/flow) inside the
// application shell that owns everything a player sees and hears: the
// settings, the card table, the sounds, the player's card zones, the GUI root
// and its style, the main menu and its screens. The player sits in seat 0
// and decides through the table's panels; every step of a hand is drawn,
// paced and heard on the card table.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "game/records/SavedGame.h"
#include "game/table/HandSummary.h"
#include "game/table/Speech.h"
#include "lib/gui/GuiBox.h"
#include "lib/gui/GuiPaint.h"

namespace qz7 {
class TGUI;
}

namespace carrowby {

class TGRAPHICS;

class TMAINGAME : public TENGINE {
public:
    // Loads the settings, opens the card table as the arguments (without the
    // program's name) say, starts the sounds, registers the card zones and
    // builds the GUI root.
    explicit TMAINGAME(const std::vector<std::string>& arguments);
    ~TMAINGAME() override;

    // The main menu loop; returns when "Exit Game" is chosen.
    void RunMainMenu();
    // Plays a recorded hand's deal again with the given seat's cards in the
    // player's hands (0: the player's own), at the computer levels and with
    // the variations the settings hold now, as a game of its own that the
    // record marks a replay. It ends with the hand (or when the player
    // leaves it); the game in progress, if any, is then back as it was,
    // and stays the saved game meanwhile. False, with a note for the
    // player, when the hand's deal cannot be read.
    bool ReplayDeal(const std::vector<std::string>& lines, int32_t seat);

    std::unique_ptr<qz7::TGUI> Gui;
    qz7::GuiStyle GameStyle{};
    // The boxes that ask or tell the player something, on the table in the
    // game's stone.
    qz7::TGUIBOXLOOK BoxLook{};
    // The card table.
    std::unique_ptr<TGRAPHICS> Graphics;
    // The record of every hand, in the state folder (none without one).
    std::unique_ptr<TFILESINK> Records;
    std::unique_ptr<THANDRECORDER> Recorder;
    // The game in progress, saved beside the records after every step.
    std::unique_ptr<TGAMESAVE> SavedGame;
    std::unique_ptr<TGAMEKEEPER> Keeper;

    // The review of the hand just played (the recorder's lines of the hand
    // in progress, or the record's last hand once it is written); the table
    // is drawn again as it stood once the review is closed.
    void ReviewLastHand();
    // The last hand scored, for the final score of its game.
    std::optional<THANDSUMMARY> LastHand;

    // What is said aloud: the strip's messages through the presentation,
    // the hand's events through the engine's herald.
    TANNOUNCER Announcer;
    std::unique_ptr<THANDEVENTS> SpokenHand;

private:
    void BuildGameStyle();
    void StartNewGame();
    // A new game from 0 to 0 under the settings as they are now.
    void BeginGame();
    // Plays on at the card table, with the table's mouse zones in use, until
    // the player leaves for the menu or the game ends; after a game the final
    // score may start the next one.
    void PlayOn();
    // The first line's values of a game starting now.
    TGAMEINFO NewGameInfo();
    // The game a earlier run left unfinished, put back for "Continue Game".
    void TakeSavedGame();
    // The rule variations, the display order and the names as the settings
    // hold them now, for the game about to be played or continued.
    void TakeSettings();
    void DrawMenuTitle();
    void OpenPreferences();
    void OpenVariations();
    void OpenOptions();
    void OpenCredits();
    void OpenHistory();
    void OpenStatistics();
    // Empties the record; a game in progress goes on into the empty one.
    void ResetRecords();
};

// The program's game object; null until the entry creates it.
inline TMAINGAME* TheGame = nullptr;

// Start and stop of the game unit.
void StartGameUnit();
void StopGameUnit();

} // namespace carrowby
