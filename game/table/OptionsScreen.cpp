#include "game/table/OptionsScreen.h"

#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/HelpScreen.h"
#include "game/table/KeyFocus.h"
#include "game/table/PlayerNotices.h"
#include "game/table/Speech.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);

// One stone panel a row, its title on the left and its choices beside it
// on the same line, each panel's shadow band the gap to the next: ten rows
// fit above the buttons. The small font's letters reach 20 pixels down from
// where they are drawn, which the panel's stone holds.
constexpr int32_t FirstRowTop = 62;
constexpr int32_t RowPitch = 34;
constexpr int32_t RowHeight = 33;
constexpr int32_t TextTop = 3;
constexpr int32_t MarkerTop = 5;
// The choices of a row start here, right of the longest title, each in a
// column of its own.
constexpr int32_t FirstChoiceX = 180;
constexpr int32_t ChoicePitch = 120;
constexpr int32_t ButtonsTop = 423;
constexpr int32_t ButtonsBottom = 460;
constexpr int32_t ZoneFirstChoice = 120;
constexpr int32_t ZoneContinue = 119;
constexpr int32_t ZoneHelp = 117;
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyEnter = 13;

int32_t ChoiceZone(size_t row, size_t choice)
{
    return ZoneFirstChoice + static_cast<int32_t>(4 * row + choice);
}

TableRect RowRect(size_t row)
{
    const int32_t top = FirstRowTop + RowPitch * static_cast<int32_t>(row);
    return {20, top, 620, top + RowHeight - 1};
}

TablePoint MarkerAt(size_t row, size_t choice)
{
    const TableRect r = RowRect(row);
    return {FirstChoiceX + ChoicePitch * static_cast<int32_t>(choice), r.Y1 + MarkerTop};
}

void DrawRows(TGRAPHICS& graphics)
{
    const std::vector<TOPTIONROW>& rows = OptionRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const TableRect r = RowRect(row);
        graphics.StonePanel(r.X1, r.Y1, r.X2, r.Y2);
        graphics.OutlinedText(r.X1 + 3, r.Y1 + TextTop, rows[row].Title, Gold);
        for (size_t c = 0; c < rows[row].Labels.size(); ++c) {
            const TablePoint p = MarkerAt(row, c);
            graphics.OutlinedText(p.X + 20, r.Y1 + TextTop, rows[row].Labels[c], Gold);
        }
    }
}

void DrawMarkers(TGRAPHICS& graphics)
{
    const std::vector<TOPTIONROW>& rows = OptionRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const int32_t value = rows[row].Get();
        for (size_t c = 0; c < rows[row].Labels.size(); ++c) {
            const TablePoint p = MarkerAt(row, c);
            graphics.TextField(p.X, p.Y, p.X + 15, p.Y + 14, value == static_cast<int32_t>(c) ? "*" : " ",
                               Yellow, ChoiceZone(row, c));
        }
    }
}

void DrawScreen(TGRAPHICS& graphics)
{
    graphics.RestoreWholeTable();
    graphics.ShowMessage("Options");
    DrawRows(graphics);
    graphics.StoneButton(260, ButtonsTop, 380, ButtonsBottom, "Continue", false, ZoneContinue);
    graphics.StoneButton(500, ButtonsTop, 620, ButtonsBottom, "Help", false, ZoneHelp);
}

// The control under the pointer: a choice's zone, "Continue" or "Help";
// NoControl elsewhere.
int32_t ControlUnderPointer()
{
    if (qz7::InZoneId(ZoneContinue))
        return ZoneContinue;
    if (qz7::InZoneId(ZoneHelp))
        return ZoneHelp;
    const std::vector<TOPTIONROW>& rows = OptionRows();
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t c = 0; c < rows[row].Labels.size(); ++c)
            if (qz7::InZoneId(ChoiceZone(row, c)))
                return ChoiceZone(row, c);
    return NoControl;
}

// Every choice, row by row, then the two buttons, each named as it is
// heard: the row, the choice and whether it is the one in force.
void AddControls(TKEYFOCUS& focus)
{
    const std::vector<TOPTIONROW>& rows = OptionRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const int32_t value = rows[row].Get();
        for (size_t c = 0; c < rows[row].Labels.size(); ++c) {
            const TablePoint p = MarkerAt(row, c);
            const bool chosen = value == static_cast<int32_t>(c);
            focus.Add(ChoiceZone(row, c), {p.X, p.Y, p.X + 15, p.Y + 14},
                      rows[row].Title + ": " + rows[row].Labels[c] + (chosen ? ", chosen" : ""));
        }
    }
    focus.Add(ZoneContinue, {260, 423, 380, 460}, "Continue");
    focus.Add(ZoneHelp, {500, 423, 620, 460}, "Help");
}

// Sets the choice, or opens the help page and comes back; true for "Continue".
bool TakeControl(TGRAPHICS& graphics, TKEYFOCUS& focus, int32_t control)
{
    if (control == ZoneContinue)
        return true;
    if (control == ZoneHelp) {
        HelpScreen(graphics);
        DrawScreen(graphics);
        focus.Redrawn();
        focus.Draw();
        return false;
    }
    const std::vector<TOPTIONROW>& rows = OptionRows();
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t c = 0; c < rows[row].Labels.size(); ++c)
            if (control == ChoiceZone(row, c))
                rows[row].Set(graphics, static_cast<int32_t>(c));
    return false;
}

void RemoveZones()
{
    qz7::RemoveZones(ZoneContinue);
    qz7::RemoveZones(ZoneHelp);
    for (size_t row = 0; row < OptionRows().size(); ++row)
        for (size_t c = 0; c < 4; ++c)
            qz7::RemoveZones(ChoiceZone(row, c));
}

// The voice as the speech settings now say: speech-dispatcher when speech
// is on (silent where it is missing), else none.
void UseSpeechSettings()
{
    SetSpeech(SpeechOn ? OpenVoice(SpeechRate) : nullptr);
}

constexpr int32_t SpeechRates[3] = {-50, 0, 50};

} // namespace

const std::vector<TOPTIONROW>& OptionRows()
{
    static const std::vector<TOPTIONROW> rows = {
        {"Window Scaling",
         {"Sharp", "Smooth"},
         [] { return FrameScalingMode; },
         [](TGRAPHICS&, int32_t v) {
             FrameScalingMode = v;
             UseFrameScaling();
         }},
        {"Card Deck",
         {"Classic", "Four Colour", "Large Index"},
         [] { return CardDeck; },
         [](TGRAPHICS& g, int32_t v) {
             if (v != CardDeck) {
                 CardDeck = v;
                 g.UseCardDeck();
             }
         }},
        {"Pace",
         {"x0.25", "x0.5", "x1 (usual)", "x2"},
         [] { return GamePace; },
         [](TGRAPHICS&, int32_t v) { GamePace = v; }},
        {"Lone Legal Card",
         {"Ask Me", "Automatically"},
         [] { return AutoPlay ? 1 : 0; },
         [](TGRAPHICS&, int32_t v) { AutoPlay = v == 1; }},
        {"Speech",
         {"Off", "Everything", "My Turns Only"},
         [] { return SpeechOn ? (SpeechTurnsOnly ? 2 : 1) : 0; },
         [](TGRAPHICS&, int32_t v) {
             const bool wasOn = SpeechOn;
             SpeechOn = v > 0;
             SpeechTurnsOnly = v == 2;
             if (SpeechOn != wasOn)
                 UseSpeechSettings();
         }},
        {"Speech Rate",
         {"Slow", "Usual", "Fast"},
         [] { return SpeechRate < -25  ? 0
                     : SpeechRate > 25 ? 2
                                       : 1; },
         [](TGRAPHICS&, int32_t v) {
             if (SpeechRates[v] == SpeechRate)
                 return;
             SpeechRate = SpeechRates[v];
             if (SpeechOn)
                 UseSpeechSettings();
         }},
        // Both levels in one row: the partner's is the low bit, the
        // opponents' the high one.
        {"Expert Players",
         {"None", "Partner", "Opponents", "All"},
         [] { return PartnerLevel + 2 * OpponentsLevel; },
         [](TGRAPHICS&, int32_t v) {
             PartnerLevel = v & 1 ? LevelExpert : LevelNormal;
             OpponentsLevel = v & 2 ? LevelExpert : LevelNormal;
         }},
        // The summary after each hand and the final score after a game.
        {"Score Summaries",
         {"Show", "Off"},
         [] { return HandSummaryOn ? 0 : 1; },
         [](TGRAPHICS&, int32_t v) { HandSummaryOn = v == 0; }},
        // A game keeps what it started with: the record says from its first
        // line whether it is a practice game.
        {"Allow Undo",
         {"Off", "In New Games (practice)"},
         [] { return AllowUndo ? 1 : 0; },
         [](TGRAPHICS&, int32_t v) { AllowUndo = v == 1; }},
    };
    return rows;
}

// Tab and the arrows move a focus over the choices and the buttons, and
// Enter or Space press what it shows; without it Enter leaves, as Escape
// does.
void OptionsScreen(TGRAPHICS& graphics)
{
    const qz7::TZONESCOPE zones(ZoneSetOptions);
    DrawScreen(graphics);
    TKEYFOCUS focus(graphics);
    focus.Start(ZoneContinue);
    qz7::FlushKeys();
    TFRESHPRESS press;
    for (bool leave = false; !leave;) {
        DrawMarkers(graphics);
        AddControls(focus);
        PresentAndPump();
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (focus.Move(key))
                continue;
            const int32_t control = focus.Pressed(key);
            if (control != NoControl) {
                leave = TakeControl(graphics, focus, control);
                // The choice is said as it now stands (with speech just
                // switched on, the first thing heard).
                AddControls(focus);
                focus.SayFocused();
            } else
                leave = key == KeyEscape || key == KeyEnter;
        } else if (press.Take()) {
            focus.Hide();
            leave = TakeControl(graphics, focus, ControlUnderPointer());
        }
    }
    qz7::FlushKeys();
    RemoveZones();
    SaveSettingsOrTell();
}

} // namespace carrowby
