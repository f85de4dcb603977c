// The main menu: six buttons over the title, two cards tumbling at the
// bottom of the screen, and the game, the screens or the exit behind them.
// The options button stands apart, right of the title, where neither the
// column nor the tumbling cards reach, and the buttons of the hand history
// and the statistics stand on the left, above the tumbling cards' reach.

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "game/app/HandHistory.h"
#include "game/app/MainGame.h"
#include "game/app/StatisticsScreen.h"
#include "game/app/TablePresentation.h"
#include "game/flow/ExpertSeat.h"
#include "game/records/Replay.h"
#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/HandSummary.h"
#include "game/table/HelpScreen.h"
#include "game/table/OptionsScreen.h"
#include "game/table/PlayerNotices.h"
#include "game/table/PreferenceScreens.h"
#include "game/table/Speech.h"
#include "game/table/TableLayout.h"
#include "game/table/TitleScreens.h"
#include "game/table/VariationsScreen.h"
#include "game/table/Waiting.h"
#include "lib/core/PumpHook.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

namespace {

constexpr std::array<const char*, 6> MenuCaptions = {"Start New Game", "Continue Game", "Preferences",
                                                     "Variations",     "Credits",       "Exit Game"};
constexpr int32_t MenuNewGame = 0;
constexpr int32_t MenuContinue = 1;
constexpr int32_t MenuPreferences = 2;
constexpr int32_t MenuVariations = 3;
constexpr int32_t MenuCredits = 4;
constexpr int32_t MenuExit = 5;
constexpr int32_t MenuOptions = 6;
constexpr int32_t MenuHistory = 7;
constexpr int32_t MenuStatistics = 8;
constexpr int32_t MenuButtons = 9;
// Not a button of the menu: the ? key alone opens the help page here.
constexpr int32_t MenuHelp = 9;
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
constexpr TableRect OptionsButton = {490, 215, 630, 240};
constexpr TableRect HistoryButton = {10, 215, 150, 240};
// Above the hand history's: the tumbling cards' tops come down to 250.
constexpr TableRect StatisticsButton = {10, 180, 150, 205};
// The keyboard's focus runs in reading order: the statistics' and the
// history's buttons at the left, the column, then the options' button at the
// right.
constexpr std::array<int32_t, MenuButtons> FocusOrder = {MenuStatistics, MenuHistory,     MenuNewGame,
                                                         MenuContinue,   MenuPreferences, MenuVariations,
                                                         MenuCredits,    MenuExit,        MenuOptions};

// The choice a key makes: Escape leaves, O opens the options; -1 for
// any other key.
int32_t KeyChoice(int32_t key)
{
    if (key == KeyEscape)
        return MenuExit;
    if (key == 'o' || key == 'O')
        return MenuOptions;
    if (key == KeyHelp)
        return MenuHelp;
    return -1;
}

// The focus after a key among count buttons: Down, Right or Tab the next,
// Up or Left the one before, the first key the first or the last button.
// NoFocus stays until a key moves it, so the mouse player sees no outline.
constexpr int32_t NoFocus = -1;
int32_t MovedFocus(int32_t focus, int32_t key, int32_t count)
{
    if (key == qz7::KeyDown || key == qz7::KeyRight || key == KeyTab)
        return focus == NoFocus ? 0 : (focus + 1) % count;
    if (key == qz7::KeyUp || key == qz7::KeyLeft)
        return focus == NoFocus ? count - 1 : (focus + count - 1) % count;
    return focus;
}

// Each step of t turns the cards by 135 radians, a little under half a turn,
// so they jump to nearly opposite sides of their centres from frame to frame
// while their faces run through the pack.
void DrawTumblingCards(TGRAPHICS& table, int32_t t)
{
    const double angle = t * 180.0 / 4.0;
    const int32_t x = static_cast<int32_t>(std::lround(100.0 * std::sin(angle)));
    const int32_t y = static_cast<int32_t>(std::lround(180.0 * std::cos(angle)));
    const int32_t card = t % CardCount;
    table.DrawCard(SeatPlayer, x, 430 + y, card, 0);
    table.DrawCard(SeatPlayer, 580 - x, 430 - y, card, 0);
}

// Runs until a button is clicked (Escape clicks "Exit Game", O "Options",
// Enter or Space the button with the keyboard's focus); the last button in
// the menu's order that reports a click is the choice.
int32_t ChooseFromMenu(TGRAPHICS& table, qz7::TGUI& panel,
                       const std::array<qz7::TGUI_BUTTON*, MenuButtons>& buttons)
{
    const auto count = static_cast<int32_t>(buttons.size());
    int32_t focus = NoFocus;
    for (int32_t t = 0;; t += 3) {
        panel.MouseEvent(qz7::MouseX(), qz7::MouseY(), qz7::MouseButtons());
        panel.Update();
        DrawTumblingCards(table, t);
        if (focus != NoFocus) {
            const qz7::TGUIRECT r = buttons[FocusOrder[focus]]->ScreenRect();
            table.DrawKeyFocus(r.X1, r.Y1, r.X2 - 1, r.Y2 - 1);
        }
        PresentAndPump();
        const int32_t key = qz7::KeyPressed() ? qz7::ReadKey() : 0;
        int32_t choice = KeyChoice(key);
        const int32_t moved = MovedFocus(focus, key, count);
        if (moved != focus) {
            if (focus != NoFocus) {
                const qz7::TGUIRECT r = buttons[FocusOrder[focus]]->ScreenRect();
                table.RestoreTable(r.X1 - 3, r.Y1 - 3, r.X2 + 3, r.Y2 + 3);
                buttons[FocusOrder[focus]]->MarkForRepaint();
            }
            focus = moved;
            // A player who cannot see the outline hears where it is.
            Speech().Hush();
            Speech().Say(buttons[FocusOrder[focus]]->GetCaption());
        } else if ((key == KeyEnter || key == KeySpace) && focus != NoFocus) {
            choice = FocusOrder[focus];
        }
        for (int32_t k = 0; k < static_cast<int32_t>(buttons.size()); ++k)
            if (buttons[k]->TakeEvent(qz7::evReleased))
                choice = k;
        if (choice >= 0)
            return choice;
    }
}

// Whose cards the player takes when a deal is played again: the player's
// own, the partner's or an opponent's, each a stone button with the seat's
// name (or the keys 1 to 4); Escape or "Cancel" plays nothing (-1).
int32_t ChooseReplaySeat(TGRAPHICS& table)
{
    constexpr int32_t ZoneFirstSeat = 180;
    constexpr int32_t ZoneCancel = 184;
    constexpr std::array<int32_t, 4> Seats = {SeatPlayer, SeatPartner, SeatLeft, SeatRight};
    const std::array<std::string, 4> captions = {
        "1  My Own Cards", "2  " + PlayerNames[SeatPartner] + "'s (partner)",
        "3  " + PlayerNames[SeatLeft] + "'s (left)", "4  " + PlayerNames[SeatRight] + "'s (right)"};
    table.RestoreWholeTable();
    table.ShowMessage("Play The Deal Again");
    for (int32_t k = 0; k < 4; ++k)
        table.StoneButton(200, 120 + 50 * k, 440, 155 + 50 * k, captions[static_cast<size_t>(k)], false,
                          ZoneFirstSeat + k);
    table.StoneButton(260, 340, 380, 375, "Cancel", false, ZoneCancel);
    qz7::FlushKeys();
    TFRESHPRESS press;
    int32_t chosen = -2;
    while (chosen == -2) {
        PresentAndPump();
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (key >= '1' && key <= '4')
                chosen = Seats[static_cast<size_t>(key - '1')];
            else if (key == KeyEscape)
                chosen = -1;
        } else if (press.Take()) {
            for (int32_t k = 0; k < 4; ++k)
                if (qz7::InZoneId(ZoneFirstSeat + k))
                    chosen = Seats[static_cast<size_t>(k)];
            if (qz7::InZoneId(ZoneCancel))
                chosen = -1;
        }
    }
    for (int32_t zone = ZoneFirstSeat; zone <= ZoneCancel; ++zone)
        qz7::RemoveZones(zone);
    qz7::FlushKeys();
    return chosen;
}

} // namespace

void TMAINGAME::DrawMenuTitle()
{
    DrawTitle(*Graphics);
}

void TMAINGAME::OpenPreferences()
{
    PreferencesScreen(*Graphics);
}

void TMAINGAME::OpenVariations()
{
    VariationsScreen(*Graphics, *Gui);
}

void TMAINGAME::OpenOptions()
{
    OptionsScreen(*Graphics);
}

void TMAINGAME::OpenStatistics()
{
    TSTATISTICSHOOKS hooks;
    hooks.Count = [this] { return Records ? Records->File.Read().Totals : TSTATISTICS{}; };
    hooks.Confirm = [this](const std::string& caption, const std::string& text) {
        return qz7::RunGuiBox(caption, text, true, BoxLook);
    };
    if (Records)
        hooks.Reset = [this] { ResetRecords(); };
    StatisticsScreen(*Graphics, hooks);
}

// The game in progress has its first line written again, in the recorder
// and in its saved game, so that its remaining hands start the new record as
// a game of their own. The saved game keeps its state as the last step left
// it: the table at the menu may stand in the middle of a trick.
void TMAINGAME::ResetRecords()
{
    Records->File.Reset();
    if (Phase == PhaseIdle || !Recorder)
        return;
    Recorder->RecordEmptied();
    std::string message;
    if (std::optional<TSAVEDGAME> saved = SavedGame->Load(message)) {
        RecordEmptied(saved->Record);
        try {
            SavedGame->Save(*saved);
        } catch (const std::exception& failure) {
            TellPlayer(std::string("The game in progress was not saved: ") + failure.what());
        }
    }
}

void TMAINGAME::OpenCredits()
{
    CreditsScreen(*Graphics, *Gui);
}

// The history lists the rotated file's hands too, before the file's own. A
// review left with "Replay" plays that deal again from the seat the player
// then chooses; without a state folder there is no record to list.
void TMAINGAME::OpenHistory()
{
    TRECORD record = Records ? Records->File.Read() : TRECORD{};
    if (Records) {
        std::vector<TRECORDEDHAND> older = Records->File.RotatedHands();
        record.Hands.insert(record.Hands.begin(), std::make_move_iterator(older.begin()),
                            std::make_move_iterator(older.end()));
    }
    TREVIEWOPTIONS options;
    options.OfferReplay = Records != nullptr;
    const TREVIEWRESULT result = HandHistoryScreen(*Graphics, record, options);
    if (result.Exit != TREVIEWEXIT::Replay)
        return;
    const int32_t seat = ChooseReplaySeat(*Graphics);
    if (seat >= 0 && !ReplayDeal(result.Lines, seat))
        TellPlayerNotes();
}

// The preference and variation screens may have changed the settings since
// the game last ran; play goes on under what they say now.
void TMAINGAME::TakeSettings()
{
    Variations = CurrentVariations();
    Order = CurrentDisplayOrder();
    SeatNames = PlayerNames;
    // The computer seats play at the levels the settings name now; a seat
    // whose level is unchanged keeps its player. An Expert lets the window's
    // messages through between the layouts it solves, so the table stays
    // responsive while it thinks.
    // A seat whose name the table lights while it decides is judged by the
    // player inside, and a new player is lit like the one it replaces.
    for (int32_t seat = 1; seat < 4; ++seat) {
        const bool expert = ComputerLevel(seat) == LevelExpert;
        TSEAT* current = Seats[seat].get();
        if (auto* marked = dynamic_cast<TTURNSEAT*>(current))
            current = &marked->InnerSeat();
        if (expert == (dynamic_cast<TEXPERTSEAT*>(current) != nullptr))
            continue;
        std::unique_ptr<TSEAT> fresh;
        if (expert)
            fresh = std::make_unique<TEXPERTSEAT>(Random.StateWord() + uint64_t(seat), ExpertSettings{},
                                                  [] { qz7::CallPumpHook(); });
        else
            fresh = std::make_unique<TCOMPUTERSEAT>();
        Seats[seat] = Graphics ? std::make_unique<TTURNSEAT>(std::move(fresh), *Graphics) : std::move(fresh);
    }
}

void TMAINGAME::StartNewGame()
{
    // A new game replaces the saved one, which cannot be had back.
    if (Phase != PhaseIdle && SavedGame &&
        !qz7::RunGuiBox("Start New Game", "A game is in progress. Start a new game and give that one up?",
                        true, BoxLook))
        return;
    BeginGame();
    PlayOn();
}

void TMAINGAME::BeginGame()
{
    NewGame();
    TakeSettings();
    // Whether the game allows undo is settled now, for the whole game: its
    // record says from its first line that it is a practice game.
    UndoAllowed = AllowUndo;
    if (Recorder)
        Recorder->StartGame(NewGameInfo(), Records->File.Read().LastGame + 1);
}

// The game is over when PlayGame says so; with the summaries on, its final
// score stays until the player chooses what comes next.
void TMAINGAME::PlayOn()
{
    const qz7::TZONESCOPE table(ZoneSetTable);
    for (;;) {
        const GameStop stop = PlayGame();
        if (stop.Why != StopReason::GameOver || !HandSummaryOn || !LastHand)
            return;
        // The record holds the game's last hand by now, which the review
        // takes when no hand is in progress.
        std::function<void()> review;
        if (Recorder)
            review = [this] { ReviewLastHand(); };
        if (ShowFinalScore(*Graphics, *LastHand, stop.Result, review) != TAFTERGAME::NewGame)
            return;
        BeginGame();
    }
}

TGAMEINFO TMAINGAME::NewGameInfo()
{
    TGAMEINFO info;
    info.Seed = Random.StateWord();
    info.Stream = Random.IncrementWord();
    info.Limit = Variations.NonBidderLimit;
    info.Practice = UndoAllowed;
    info.Time = Recorder ? Recorder->Clock() : 0;
    // Each computer seat's level as it plays this game, so that the
    // record can tell the Expert's hands from the computer rules'.
    for (int32_t seat = 1; seat < 4; ++seat)
        info.Levels[seat] = ComputerLevel(seat) == LevelExpert ? LevelNameExpert : LevelNameNormal;
    return info;
}

// The replay is an interlude: the game in progress (its state, what its
// seats carry, where its record stands) is put aside and taken up again,
// and the saved game is left alone, so that a stop during the replay still
// continues the game it interrupted. The replay's record goes on in the
// game numbers after both.
bool TMAINGAME::ReplayDeal(const std::vector<std::string>& lines, int32_t seat)
{
    TRECORDEDDEAL deal;
    std::string error;
    if (!ReadRecordedDeal(lines, deal, error)) {
        NoteForPlayer("This deal cannot be played again: " + error + ".");
        return false;
    }
    deal = RotatedDeal(deal, seat);
    const GAMESTATE aside = State();
    std::array<std::any, 4> memories;
    for (size_t s = 0; s < Seats.size(); ++s)
        memories[s] = Seats[s]->Remember();
    std::optional<THANDRECORDER::TPROGRESS> record;
    THANDEVENTS* const watcher = Watcher;
    NewGame();
    TakeSettings();
    UndoAllowed = AllowUndo;
    NextOpener = deal.Opener;
    DealNext(deal.Hands, deal.Kitty);
    if (Recorder) {
        record = Recorder->Progress();
        TGAMEINFO info = NewGameInfo();
        info.Replay = true;
        const int64_t inProgress = aside.Phase != PhaseIdle ? record->Game : 0;
        Recorder->StartGame(info, std::max(Records->File.Read().LastGame, inProgress) + 1);
        if (Watcher == Keeper.get())
            Watcher = Recorder.get();
    }
    PlayLimits oneHand;
    oneHand.Hands = 1;
    PlayGame(oneHand);
    State() = aside;
    for (size_t s = 0; s < Seats.size(); ++s)
        Seats[s]->Recall(memories[s]);
    if (record)
        Recorder->Restore(*record);
    Watcher = watcher;
    return true;
}

void TMAINGAME::RunMainMenu()
{
    const qz7::TZONESCOPE zones(ZoneSetMenu);
    qz7::TGUI* panel = qz7::NewGui(*Gui);
    std::array<qz7::TGUI_BUTTON*, MenuButtons> buttons{};
    for (int32_t k = 0; k < static_cast<int32_t>(MenuCaptions.size()); ++k)
        buttons[k] = qz7::NewButton(*panel, 245, 270 + 30 * k, 395, 295 + 30 * k, MenuCaptions[k]);
    const TableRect& o = OptionsButton;
    buttons[MenuOptions] = qz7::NewButton(*panel, o.X1, o.Y1, o.X2, o.Y2, "Options");
    const TableRect& h = HistoryButton;
    buttons[MenuHistory] = qz7::NewButton(*panel, h.X1, h.Y1, h.X2, h.Y2, "Hand History");
    const TableRect& st = StatisticsButton;
    buttons[MenuStatistics] = qz7::NewButton(*panel, st.X1, st.Y1, st.X2, st.Y2, "Statistics");
    for (int32_t choice = -1; choice != MenuExit;) {
        qz7::FlushKeys();
        Graphics->RestoreWholeTable();
        DrawMenuTitle();
        panel->MarkForRepaint();
        choice = ChooseFromMenu(*Graphics, *panel, buttons);
        switch (choice) {
        case MenuNewGame:
            StartNewGame();
            break;
        case MenuContinue:
            if (Phase != PhaseIdle) {
                TakeSettings();
                PlayOn();
            }
            break;
        case MenuPreferences:
            OpenPreferences();
            break;
        case MenuVariations:
            OpenVariations();
            break;
        case MenuCredits:
            OpenCredits();
            break;
        case MenuOptions:
            OpenOptions();
            break;
        case MenuHistory:
            OpenHistory();
            break;
        case MenuStatistics:
            OpenStatistics();
            break;
        case MenuHelp:
            HelpScreen(*Graphics);
            break;
        default:
            break;
        }
    }
    qz7::FreeGui(panel);
}

} // namespace carrowby
