#include "game/app/MainGame.h"

#include <algorithm>

#include "game/analysis/Claim.h"
#include "game/app/ReviewScreen.h"
#include "game/app/TablePresentation.h"
#include "game/settings/GamePaths.h"
#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "game/table/PlayerNotices.h"
#include "game/table/Speech.h"
#include "game/table/TableLayout.h"
#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/gui/GuiBox.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

TMAINGAME::TMAINGAME(const std::vector<std::string>& arguments)
{
    LoadSettings();
    TakeSettings();
    Graphics = std::make_unique<TGRAPHICS>(arguments);
    // Closing the window in the middle of a game asks first.
    qz7::ConfirmQuit = true;
    if (SoundEnabled)
        LoadGameSounds();
    Phase = PhaseIdle;
    {
        const qz7::TZONESCOPE table(ZoneSetTable);
        qz7::ClearZones();
        RegisterCardZones();
    }
    BuildGameStyle();
    Gui = qz7::NewGui();
    Gui->SetStyle(&GameStyle);
    Gui->SetFont(Graphics->FontMedium.get());
    // The quit confirmation and the notices are drawn on the table in the
    // game's stone, where the keys can answer them as well as the mouse.
    BoxLook = {&GameStyle, Graphics->FontMedium.get(), qz7::TiledPaint(*Graphics->StoneTexture, 0, 0),
               qz7::CustomPaint(qz7::DoubleBevel, 0x02FFFFFF, 0x02000000)};
    qz7::UseGuiBoxes(BoxLook);
    Seats[SeatPlayer] = std::make_unique<THUMANSEAT>(*Graphics);
    for (int32_t seat = 1; seat < 4; ++seat)
        Seats[seat] = std::make_unique<TTURNSEAT>(std::move(Seats[seat]), *Graphics);
    Show = std::make_unique<TTABLEPRESENTATION>(*this, *Graphics);
    SpokenHand = std::make_unique<TSPOKENHAND>(Announcer, SeatNames);
    Herald = SpokenHand.get();
    // The player's prompts are said as the strip's messages are: a player
    // who cannot see the table hears when it is the turn to act.
    Graphics->SayPrompt = [this](const std::string& text) {
        Announcer.TurnsOnly = SpeechTurnsOnly;
        Announcer.Message(text);
    };
    // The player's claims are refereed with every hand in view: the
    // referee is no seat, and what it sees reaches no computer player.
    ClaimReferee = [](const TableState& table, int32_t seat) { return ClaimHolds(table, seat); };
    // Speech is the player's choice; without speech-dispatcher the game
    // stays silent and plays on.
    if (SpeechOn)
        SetSpeech(OpenVoice(SpeechRate));
    ReadingKeyHandler = [this](int32_t key) {
        SayReading(key, Table, Bids, ScoreUs, ScoreThem, PlayerNames);
    };
    if (const std::filesystem::path state = StateDirectory(); !state.empty()) {
        Records = std::make_unique<TFILESINK>(state);
        Recorder = std::make_unique<THANDRECORDER>(*Records);
        SavedGame = std::make_unique<TGAMESAVE>(state);
        Keeper = std::make_unique<TGAMEKEEPER>(*Recorder, *SavedGame);
        // The engine's one listener besides the table (the record and the
        // saved game); a test that sets its own in its place plays without.
        Watcher = Keeper.get();
        TakeSavedGame();
    }
    // Files passed over at the start are told once the table is up.
    TellPlayerNotes();
}

// The seat and the presentation that draw on the table go before it.
TMAINGAME::~TMAINGAME()
{
    ReadingKeyHandler = nullptr;
    SetSpeech(nullptr);
    qz7::UseNativeBoxes();
    Herald = nullptr;
    Gui.reset();
    UnloadGameSounds();
    Show.reset();
    for (auto& seat : Seats)
        seat.reset();
    Graphics.reset();
}

// The default style with stone buttons, black label text turning blue when
// hovered, no text shadow and a double-bevelled button frame.
void TMAINGAME::BuildGameStyle()
{
    GameStyle = qz7::DefaultGuiStyle;
    GameStyle[qz7::gsButtonFace] = qz7::TiledPaint(*Graphics->StoneTexture, 0, 0);
    GameStyle[qz7::gsButtonFacePressed] = qz7::TiledPaint(*Graphics->StoneTextureDark, 2, 2);
    GameStyle[qz7::gsLabelText] = qz7::SolidPaint(0x02000000);
    GameStyle[qz7::gsLabelTextHighlight] = qz7::SolidPaint(0x020000FF);
    GameStyle[qz7::gsTextShadow] = qz7::PaintRecord{qz7::pkNone, 0x02000000};
    GameStyle[qz7::gsButtonFrame] = qz7::CustomPaint(qz7::DoubleBevel, 0x02FFFFFF, 0x02000000);
}

void TMAINGAME::TakeSavedGame()
{
    std::string message;
    const std::optional<TSAVEDGAME> saved = SavedGame->Load(message);
    if (!message.empty())
        NoteForPlayer(message);
    if (!saved)
        return;
    State() = saved->State;
    Recorder->Restore(saved->Record);
}

// The hand in progress is the recorder's until its record is written, which
// happens once every listener has heard its score; after that (and between
// games) the last hand of the record file is the one just played.
void TMAINGAME::ReviewLastHand()
{
    if (!Recorder)
        return;
    std::vector<std::string> lines;
    const std::string text = Recorder->Progress().Lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const bool dealt = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("{\"event\":\"deal\"", 0) == 0;
    });
    if (!dealt && Records) {
        TRECORD record = Records->File.Read();
        if (!record.Hands.empty())
            lines = std::move(record.Hands.back().Lines);
    }
    ReviewScreen(*Graphics, lines);
    Graphics->RestoreWholeTable();
    Graphics->DrawSeatNames();
    Graphics->DrawScorePanel(Table, ScoreUs, ScoreThem);
}

void StartGameUnit()
{
    TheGame = nullptr;
}

// A game object that an error left for the report stays reachable through
// TheGame until the program ends.
void StopGameUnit() {}

} // namespace carrowby
