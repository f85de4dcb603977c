/*
 * Runs the screen where the player picks the card table, card back, names, hand order, sound and
 * display mode, with choices going straight into the live settings or graphics. One loop takes a
 * pointer press and a key each round; Enter on a focused control goes through the same zone
 * handler as a click, and a result of Changed redraws everything. A redraw also renews the click
 * zones and the focus list, so a zone number ties together what is drawn, clicked and focused.
 * Picture names are read at construction, pictures only when a page is marked for reload, and
 * leaving frees them and saves the settings.
 */
#include "game/table/PreferenceScreens.h"

#include <algorithm>
#include <system_error>

#include "game/settings/GamePaths.h"
#include "game/settings/Settings.h"
#include "game/table/GamePictures.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "game/table/PlayerNotices.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);
constexpr qz7::ColorValue NamePink = qz7::MakeRGB(255, 102, 255);

constexpr int32_t KeyBackspace = 8;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyLineFeed = 10;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeyEscape = 27;
// The default font's solid block, shown after the name being edited.
constexpr char NameCursor = static_cast<char>(219);

// The settings files hold a picture's name in at most this many characters.
constexpr int32_t MaxStoredFileName = 254;

// The numbers form four ranges that must not meet: tables from 50, backs from 70, single controls
// from 90 to 99 and names from 110 to 113. The first two bases are 20 apart, so a page may hold at
// most 20 thumbnails.
constexpr int32_t ZoneTableFirst = 50;
constexpr int32_t ZoneBackFirst = 70;
// The loops that find and remove the single controls run from this number to ZoneSound; a new
// control needs a number inside that span, or both loops must be extended.
constexpr int32_t ZoneContinue = 90;
constexpr int32_t ZoneDisplay = 91;
constexpr int32_t ZoneNextTables = 92;
constexpr int32_t ZoneNextBacks = 93;
// The three trump zones stay consecutive and in this order, because TakeZone stores the distance
// from this one as the trump position.
constexpr int32_t ZoneTrumpsUnsorted = 94;
constexpr int32_t ZoneTrumpsLeft = 95;
constexpr int32_t ZoneTrumpsRight = 96;
constexpr int32_t ZoneColours = 97;
constexpr int32_t ZoneUniqueBacks = 98;
constexpr int32_t ZoneSound = 99;
constexpr int32_t ZoneNameFirst = 110;
constexpr int32_t NameFields = 4;

constexpr TableRect TablesPanel = {20, 60, 620, 195};
constexpr TableRect BacksPanel = {20, 200, 620, 330};
constexpr TableRect NamesPanel = {20, 340, 250, 465};
constexpr TableRect HandPanel = {260, 340, 440, 465};

constexpr int32_t BackRowY = 220;
constexpr TablePoint CurrentBackSpot = {460, 220};

// These two sizes are the only ones a back can have once NormalisedBack is done with it;
// ChooseBack tells them apart to set the inset.
constexpr int32_t ThinBackWidth = 69;
constexpr int32_t ThinBackHeight = 94;
constexpr int32_t FramedBackWidth = 64;
constexpr int32_t FramedBackHeight = 90;

// Only A to Z change; other bytes, accented letters among them, pass through as they are, whatever
// the locale.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares just the tail of the name: for "oak.JPG" and ".jpg" it starts at 7 - 4 = 3 and matches.
bool EndsWithInAnyCase(std::string_view name, std::string_view ending)
{
    // A shorter name has to be turned away first: the unsigned subtraction below would wrap to a
    // huge start, and substr would throw.
    if (name.size() < ending.size())
        return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

// A name the settings store keeps as it is: one line, and no separator that
// could lead out of the picture's folder when it is read back.
bool IsStorableName(const std::string& name)
{
    return name.find_first_of("/\\\r\n") == std::string::npos;
}

// A picture for a thumbnail; none when the file cannot be decoded or is
// larger than the game's pictures may be, so that one damaged or oversized
// file in a folder only leaves its place empty.
std::unique_ptr<qz7::TIMAGE> LoadThumbnail(const fs::path& file)
{
    return LoadPictureQuietly(file.string());
}

// A card back as the table uses it: 69 x 94 and 64 x 90 pictures as they
// are, any other size stretched into 64 x 90.
std::unique_ptr<qz7::TIMAGE> NormalisedBack(std::unique_ptr<qz7::TIMAGE> back)
{
    // A picture that failed to load stays null, which the drawing code takes as a gap in the row.
    if (!back)
        return back;
    const bool thin = back->Width == ThinBackWidth && back->Height == ThinBackHeight;
    const bool framed = back->Width == FramedBackWidth && back->Height == FramedBackHeight;
    if (thin || framed)
        return back;
    // A 128 x 128 picture, for example, comes out as 64 x 90 without keeping its proportions. The
    // given back is owned here and freed on return.
    auto stretched = std::make_unique<qz7::TIMAGE>(FramedBackWidth, FramedBackHeight);
    back->DrawStretched(*stretched, 0, 0, FramedBackWidth - 1, FramedBackHeight - 1);
    return stretched;
}

// The old rectangle goes before the new one is added, so that repeated redraws leave one rectangle
// for each zone number.
void SetZone(int32_t zone, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    qz7::RemoveZones(zone);
    qz7::AddZone(zone, x1, y1, x2, y2);
}

// The first of the screen's zones under the pointer, 0 for none. No two of
// the zones a redraw sets overlap.
int32_t ZoneUnderPointer()
{
    // Tables and backs share one loop because both pages have the same number of places. The order
    // of the tests does not matter as long as the zones do not overlap.
    for (int32_t k = 0; k < ThumbnailsPerPage; ++k) {
        if (qz7::InZoneId(ZoneTableFirst + k))
            return ZoneTableFirst + k;
        if (qz7::InZoneId(ZoneBackFirst + k))
            return ZoneBackFirst + k;
    }
    for (int32_t zone = ZoneContinue; zone <= ZoneSound; ++zone)
        if (qz7::InZoneId(zone))
            return zone;
    for (int32_t s = 0; s < NameFields; ++s)
        if (qz7::InZoneId(ZoneNameFirst + s))
            return ZoneNameFirst + s;
    return 0;
}

// Covers the same three ranges as ZoneUnderPointer; a range added to one belongs in the other too,
// or its zones would outlast the screen.
void RemoveScreenZones()
{
    for (int32_t k = 0; k < ThumbnailsPerPage; ++k) {
        qz7::RemoveZones(ZoneTableFirst + k);
        qz7::RemoveZones(ZoneBackFirst + k);
    }
    for (int32_t zone = ZoneContinue; zone <= ZoneSound; ++zone)
        qz7::RemoveZones(zone);
    for (int32_t s = 0; s < NameFields; ++s)
        qz7::RemoveZones(ZoneNameFirst + s);
}

const char* YesNo(bool flag)
{
    return flag ? "Y" : "N";
}

const char* Marker(bool selected)
{
    return selected ? "*" : " ";
}

void FreePictures(TTHUMBNAILPAGE& page)
{
    for (auto& picture : page.Pictures)
        picture.reset();
}

// The page's pictures loaded afresh from the folder when it must be.
template <class F>
void ReloadPage(TTHUMBNAILPAGE& page, const std::vector<std::string>& names, const fs::path& folder, F load)
{
    if (!page.Reload)
        return;
    // Emptied first, so that places without an entry on the new page do not keep a picture of the
    // old one.
    FreePictures(page);
    for (int32_t i = 0; i < ThumbnailsPerPage; ++i) {
        // Entries count from the page's first: with First at 3, place 2 shows entry 5.
        const size_t entry = static_cast<size_t>(page.First + i);
        // Places past the end of the list stay null. A picture that is present therefore proves
        // that its name exists, which ChooseTable and ChooseBack rely on when they index the list.
        if (entry < names.size())
            page.Pictures[i] = load(folder / names[entry]);
    }
    // Cleared even when a picture failed to load, so that a damaged file is not tried again at
    // every redraw.
    page.Reload = false;
}

} // namespace

// Gives the names in the order the folder yields them, without sorting; a caller that needs a
// fixed order sorts them itself.
std::vector<std::string> PictureNames(const fs::path& folder, std::string_view extension)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed in, a missing or unreadable folder ends the loop before it starts
    // and gives an empty list instead of an exception.
    fs::directory_iterator it(folder, error);
    // The limit counts accepted names, not the folder's entries, so other files use up none of it.
    // An error while stepping ends the walk and keeps the names found so far.
    for (; !error && it != fs::directory_iterator() && names.size() < MaxPictureChoices;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        // An entry whose kind cannot be read counts as not regular and is skipped.
        if (!it->is_regular_file(kindError))
            continue;
        if (EndsWithInAnyCase(name, extension) && IsStorableName(name))
            names.push_back(name);
    }
    return names;
}

// Counts the places that really hold a picture, so gaps left by files that did not load are not
// included.
int32_t TTHUMBNAILPAGE::Shown() const
{
    return static_cast<int32_t>(std::count_if(Pictures.begin(), Pictures.end(), [](auto& p) { return !!p; }));
}

TPREFERENCESCREEN::TPREFERENCESCREEN(TGRAPHICS& graphics) : Graphics(graphics), Focus(graphics)
{
    // The focus begins on "Continue", so Enter pressed at once leaves the screen.
    Focus.Start(ZoneContinue);
    Graphics.RestoreWholeTable();
    Graphics.ShowMessage("Loading");
    const fs::path tree = ResourceDirectory();
    // Only names are gathered here; the pictures themselves are loaded by the first Redraw.
    Tables = PictureNames(tree / "tables", ".jpg");
    Backs = PictureNames(tree / "cardsets", ".gif");
    // Folder order is not specified, so the backs are sorted to keep their places from visit to
    // visit. The comparison is by byte: "Zebra.gif" comes before "apple.gif".
    std::sort(Backs.begin(), Backs.end());
}

TPREFERENCESCREEN::~TPREFERENCESCREEN() = default;

// Both pages load quietly, but backs are also brought to a usable size here, so that drawing and
// choosing see the same picture.
void TPREFERENCESCREEN::ReloadPages()
{
    const fs::path tree = ResourceDirectory();
    ReloadPage(TableThumbs, Tables, tree / "tables",
               [](const fs::path& file) { return LoadThumbnail(file); });
    ReloadPage(BackThumbs, Backs, tree / "cardsets",
               [](const fs::path& file) { return NormalisedBack(LoadThumbnail(file)); });
}

// Paints from the back forwards: the table first, then the panels with their zones, and the focus
// last so that its outline is not painted over.
void TPREFERENCESCREEN::Redraw()
{
    ReloadPages();
    Graphics.RestoreWholeTable();
    const std::string display = Graphics.IsWindowed() ? "Play FullScreen" : "Play in Window";
    Button({460, 423, 580, 460}, "Continue", false, ZoneContinue, "Continue");
    Button({450, 340, 605, 360}, display, false, ZoneDisplay, display);
    Graphics.ShowMessage("PREFERENCES", false);
    DrawTables();
    DrawBacks();
    DrawNames();
    DrawHandDisplay();
    DrawSwitches();
    Focus.Redrawn();
    Focus.Draw();
}

// The caption is what is drawn on the stone; the label is what the focus is given for the control,
// such as "Next tables" for "Next ->".
void TPREFERENCESCREEN::Button(const TableRect& r, const std::string& caption, bool dimmed, int32_t zone,
                               const std::string& label)
{
    Graphics.StoneButton(r.X1, r.Y1, r.X2, r.Y2, caption, dimmed, zone);
    // A dimmed button does nothing; the focus passes it by.
    if (dimmed)
        Focus.Remove(zone);
    else
        Focus.Add(zone, r, label);
}

void TPREFERENCESCREEN::Field(const TableRect& r, const std::string& text, qz7::ColorValue colour,
                              int32_t zone, const std::string& label)
{
    Graphics.TextField(r.X1, r.Y1, r.X2, r.Y2, text, colour, zone);
    Focus.Add(zone, r, label);
}

void TPREFERENCESCREEN::DrawTables()
{
    qz7::TIMAGE& screen = Screen();
    Graphics.TitledPanel(TablesPanel, "SELECT CARD TABLE");
    Button({540, 105, 610, 135}, "Next ->", Tables.size() <= ThumbnailsPerPage, ZoneNextTables,
           "Next tables");
    for (int32_t k = 0; k < ThumbnailsPerPage; ++k) {
        // Four boxes to a row: place 2 lies at x 250, y 80, and place 4 starts the second row at x
        // 30, y 130.
        const int32_t x = 30 + 110 * (k % 4);
        const int32_t y = 80 + 50 * (k / 4);
        qz7::TIMAGE* picture = TableThumbs.Pictures[k].get();
        if (static_cast<size_t>(k) >= Tables.size() || !picture) {
            // Both the zone and the focus entry go, so that an empty place answers neither the
            // pointer nor the keyboard.
            qz7::RemoveZones(ZoneTableFirst + k);
            Focus.Remove(ZoneTableFirst + k);
            continue;
        }
        screen.BevelRectangle(x, y, x + 100, y + 40, Black, White);
        // One pixel inside the bevel on every side, so that the tiles leave the frame in sight.
        picture->DrawTiled(screen, x + 1, y + 1, x + 99, y + 39);
        SetZone(ZoneTableFirst + k, x, y, x + 100, y + 40);
        Focus.Add(ZoneTableFirst + k, {x, y, x + 100, y + 40},
                  "Table " + std::to_string(TableThumbs.First + k + 1) + " of " +
                      std::to_string(Tables.size()));
    }
}

void TPREFERENCESCREEN::DrawBacks()
{
    Graphics.TitledPanel(BacksPanel, "SELECT CARDSET BACK");
    Button({540, 245, 610, 275}, "Next ->", Backs.size() <= ThumbnailsPerPage, ZoneNextBacks, "Next backs");
    const int32_t shown = std::min<int32_t>(ThumbnailsPerPage, static_cast<int32_t>(Backs.size()));
    for (int32_t i = 0; i < ThumbnailsPerPage; ++i) {
        qz7::TIMAGE* picture = BackThumbs.Pictures[i].get();
        // A back that could not be decoded leaves a gap in the row; so do
        // places past the list's end, whose zones may be left from a visit
        // when the folder held more.
        if (i >= shown || !picture) {
            qz7::RemoveZones(ZoneBackFirst + i);
            Focus.Remove(ZoneBackFirst + i);
            continue;
        }
        const int32_t x = 30 + 50 * i;
        Graphics.DrawBackInFrame(x, BackRowY, *picture);
        // The backs overlap: only the last one shown is clickable over its
        // whole width.
        const int32_t x2 = i == shown - 1 ? x + 71 : x + 49;
        SetZone(ZoneBackFirst + i, x, BackRowY, x2, 316);
        Focus.Add(ZoneBackFirst + i, {x, BackRowY, x2, 316},
                  "Card back " + std::to_string(BackThumbs.First + i + 1) + " of " +
                      std::to_string(Backs.size()));
    }
    // Drawn through the ordinary card routine, so that the back now in use is seen beside the
    // choices.
    Graphics.DrawCard(SeatPlayer, CurrentBackSpot.X, CurrentBackSpot.Y, DrawBack, 0);
}

void TPREFERENCESCREEN::DrawNames()
{
    Graphics.TitledPanel(NamesPanel, "PLAYER NAMES");
    static const char* const labels[NameFields] = {"Player", "Opponent #1", "Partner", "Opponent #2"};
    for (int32_t s = 0; s < NameFields; ++s) {
        Graphics.OutlinedText(28, 365 + 20 * s, labels[s], Green);
        std::string text = PlayerNames[s];
        qz7::ColorValue colour = text.empty() ? Gold : NamePink;
        // The cursor is added to a copy of the text; PlayerNames itself and the label below stay
        // without it.
        if (s == EditedField) {
            text += NameCursor;
            colour = Yellow;
        }
        Field({130, 365 + 20 * s, 235, 383 + 20 * s}, text, colour, ZoneNameFirst + s,
              std::string(labels[s]) + ": " + PlayerNames[s]);
    }
}

void TPREFERENCESCREEN::DrawHandDisplay()
{
    Graphics.TitledPanel(HandPanel, "HAND DISPLAY");
    Graphics.OutlinedText(281, 365, "Keep Trumps Left", Green);
    Graphics.OutlinedText(281, 385, "Keep Trumps Right", Green);
    Graphics.OutlinedText(281, 405, "Don't move Trumps", Green);
    Graphics.OutlinedText(281, 425, "Separate by colour", Green);
    // The marker is only a sign on the screen, so the label given to the focus says in words which
    // choice is set.
    const auto chosen = [](bool on) { return std::string(on ? ", chosen" : ""); };
    Field({263, 365, 276, 383}, Marker(TrumpPosition == TrumpsLeft), Yellow, ZoneTrumpsLeft,
          "Keep Trumps Left" + chosen(TrumpPosition == TrumpsLeft));
    Field({263, 385, 276, 403}, Marker(TrumpPosition == TrumpsRight), Yellow, ZoneTrumpsRight,
          "Keep Trumps Right" + chosen(TrumpPosition == TrumpsRight));
    Field({263, 405, 276, 423}, Marker(TrumpPosition == TrumpsUnsorted), Yellow, ZoneTrumpsUnsorted,
          "Don't move Trumps" + chosen(TrumpPosition == TrumpsUnsorted));
    Field({263, 425, 276, 443}, YesNo(AlternateColours), Yellow, ZoneColours,
          std::string("Separate by colour: ") + (AlternateColours ? "yes" : "no"));
}

void TPREFERENCESCREEN::DrawSwitches()
{
    Graphics.StonePanel(450, 370, 605, 423);
    Graphics.OutlinedText(471, 374, "Unique Cardbacks", Green);
    Graphics.OutlinedText(471, 394, "Sound Effects", Green);
    Field({453, 374, 466, 392}, YesNo(UniqueBacks), Yellow, ZoneUniqueBacks,
          std::string("Unique Cardbacks: ") + (UniqueBacks ? "yes" : "no"));
    Field({453, 394, 466, 412}, YesNo(SoundEnabled), Yellow, ZoneSound,
          std::string("Sound Effects: ") + (SoundEnabled ? "yes" : "no"));
}

// The arrows move a focus over every control, and one on a name makes it
// the name being edited; Enter presses the focused control (on "Continue"
// or a name it leaves, as Enter always has). Every other key is as it was:
// Tab moves to the next name and the characters edit it.
TPREFERENCESCREEN::TRESULT TPREFERENCESCREEN::TakeKey(int32_t key)
{
    // Tab is kept from the focus, since here it steps through the names instead.
    if (key != KeyTab && Focus.Move(key)) {
        // Gives 0 to 3 on a name and a number outside that range elsewhere: zone 112 gives 2,
        // while "Continue" gives 90 - 110 = -20. Only a move to another name needs a full redraw.
        const int32_t field = Focus.Focused() - ZoneNameFirst;
        if (field < 0 || field >= NameFields || field == EditedField)
            return TRESULT::Nothing;
        EditedField = field;
        return TRESULT::Changed;
    }
    if (key == KeyEnter) {
        // With no control pressed, or with "Continue" or a name, Enter falls through to the test
        // below and leaves.
        const int32_t zone = Focus.Pressed(key);
        const bool name = zone >= ZoneNameFirst && zone < ZoneNameFirst + NameFields;
        if (zone != NoControl && zone != ZoneContinue && !name)
            return TakeZone(zone);
    }
    // Escape does not undo anything: the choices are already in the live settings, and both keys
    // lead to the same saving exit.
    if (key == KeyEscape || key == KeyEnter)
        return TRESULT::Leave;
    if (key == KeyTab) {
        // After the last name it wraps to the first: (3 + 1) % 4 = 0.
        EditedField = (EditedField + 1) % NameFields;
        return TRESULT::Changed;
    }
    // A line feed (Ctrl+Enter, Ctrl+J) would split the name over two lines
    // of the names file and shift every later name; it types nothing here.
    if (key > 255 || key == KeyLineFeed)
        return TRESULT::Nothing;
    // A reference, so each keystroke changes the live name at once; there is no separate
    // confirmation.
    std::string& name = PlayerNames[EditedField];
    if (key == KeyBackspace) {
        if (!name.empty())
            name.pop_back();
    } else {
        name += static_cast<char>(key);
    }
    // Cut after the character is added, so at full length the newly typed one is dropped and the
    // name stays as it was.
    name = qz7::TextLeft(name, static_cast<int32_t>(MaxEditedNameLength));
    return TRESULT::Changed;
}

void TPREFERENCESCREEN::NextTablePage()
{
    // When everything fits on one page there is nothing to turn to, and the pictures need no
    // reloading.
    if (Tables.size() <= ThumbnailsPerPage)
        return;
    TableThumbs.First += ThumbnailsPerPage;
    if (TableThumbs.First > static_cast<int32_t>(Tables.size()) + 1)
        TableThumbs.First = 0;
    TableThumbs.Reload = true;
}

// Moves on by one back, not by a whole page, so neighbouring views share all but one picture. Once
// the last place would pass the end of the list, the row starts again at the first back.
void TPREFERENCESCREEN::NextBackPage()
{
    BackThumbs.First += 1;
    if (BackThumbs.First + ThumbnailsPerPage - 1 >= static_cast<int32_t>(Backs.size()))
        BackThumbs.First = 0;
    BackThumbs.Reload = true;
}

void TPREFERENCESCREEN::ChooseTable(int32_t k)
{
    qz7::TIMAGE* picture = TableThumbs.Pictures[k].get();
    if (!picture)
        return;
    // A copy is needed because the page keeps its own picture and frees it on a page turn or on
    // leaving.
    Graphics.TableCloth = qz7::TIMAGE::CreateCopy(*picture);
    // The index is within the list, since a loaded picture exists only for an entry that has a
    // name.
    TableFile = qz7::TextLeft(Tables[static_cast<size_t>(TableThumbs.First + k)], MaxStoredFileName);
}

void TPREFERENCESCREEN::ChooseBack(int32_t k)
{
    qz7::TIMAGE* picture = BackThumbs.Pictures[k].get();
    if (!picture)
        return;
    Graphics.CardBack = qz7::TIMAGE::CreateCopy(*picture);
    BackFile = qz7::TextLeft(Backs[static_cast<size_t>(BackThumbs.First + k)], MaxStoredFileName);
    // The page holds backs already normalised, so whatever is not 69 x 94 is 64 x 90 and gets the
    // wider inset of 4.
    const bool thin = picture->Width == ThinBackWidth && picture->Height == ThinBackHeight;
    Graphics.BackInset = thin ? 1 : 4;
}

// The sounds are held only while the setting is on: switching it on loads them, switching it off
// releases them.
void TPREFERENCESCREEN::ToggleSound()
{
    SoundEnabled = !SoundEnabled;
    if (SoundEnabled) {
        LoadGameSounds();
        // A sound that could not be prepared is named as it is switched on.
        TellPlayerNotes();
    } else {
        UnloadGameSounds();
    }
}

// The button's caption follows the new mode because TakeZone reports a change and the redraw asks
// IsWindowed again.
void TPREFERENCESCREEN::ToggleDisplay()
{
    if (Graphics.IsWindowed())
        Graphics.SwitchToFullScreen();
    else
        Graphics.SwitchToWindow();
}

TPREFERENCESCREEN::TRESULT TPREFERENCESCREEN::TakePress()
{
    // A pointer press puts the keyboard's outline away before the press is acted on, wherever it
    // lands.
    Focus.Hide();
    return TakeZone(ZoneUnderPointer());
}

// Clicks and Enter on a focused control both end here. Any known zone reports a change, even a
// choice that was already set; zone 0, for a press on no control, reports nothing.
TPREFERENCESCREEN::TRESULT TPREFERENCESCREEN::TakeZone(int32_t zone)
{
    if (zone >= ZoneTableFirst && zone < ZoneTableFirst + ThumbnailsPerPage) {
        ChooseTable(zone - ZoneTableFirst);
    } else if (zone >= ZoneBackFirst && zone < ZoneBackFirst + ThumbnailsPerPage) {
        ChooseBack(zone - ZoneBackFirst);
    } else if (zone >= ZoneNameFirst && zone < ZoneNameFirst + NameFields) {
        EditedField = zone - ZoneNameFirst;
    } else {
        switch (zone) {
        case ZoneContinue:
            return TRESULT::Leave;
        case ZoneDisplay:
            ToggleDisplay();
            break;
        case ZoneNextTables:
            NextTablePage();
            break;
        case ZoneNextBacks:
            NextBackPage();
            break;
        case ZoneTrumpsUnsorted:
        case ZoneTrumpsLeft:
        case ZoneTrumpsRight:
            // Stores 0 for unsorted, 1 for left and 2 for right: zone 96 gives 96 - 94 = 2. The
            // constants that DrawHandDisplay compares with must keep these values.
            TrumpPosition = zone - ZoneTrumpsUnsorted;
            break;
        case ZoneColours:
            AlternateColours = !AlternateColours;
            break;
        case ZoneUniqueBacks:
            UniqueBacks = !UniqueBacks;
            break;
        case ZoneSound:
            ToggleSound();
            break;
        default:
            return TRESULT::Nothing;
        }
    }
    return TRESULT::Changed;
}

void TPREFERENCESCREEN::Run()
{
    Redraw();
    // A press counts once: a switch held down for several rounds toggles
    // once, not once for every redraw it lasts.
    TFRESHPRESS press;
    for (;;) {
        PresentAndPump();
        // The press is taken where the pointer is now, before the keyboard
        // is asked: asking it lets the window messages through again.
        TRESULT result = press.Take() ? TakePress() : TRESULT::Nothing;
        // A press on "Continue" wins over a waiting key, which is then not read as input to the
        // screen.
        if (result != TRESULT::Leave && qz7::KeyPressed()) {
            // One key is taken each round. A key that does nothing must not hide a change the
            // press has made, so it leaves the result alone.
            const TRESULT typed = TakeKey(qz7::ReadKey());
            if (typed != TRESULT::Nothing)
                result = typed;
        }
        if (result == TRESULT::Leave)
            break;
        if (result == TRESULT::Changed)
            Redraw();
    }
    // The screen has this one way out, so the clearing up and the saving happen for the button,
    // Escape and Enter alike.
    Leave();
}

void TPREFERENCESCREEN::Leave()
{
    // Keys still waiting are dropped, so that they do not act on whatever is shown next.
    qz7::FlushKeys();
    FreePictures(TableThumbs);
    FreePictures(BackThumbs);
    // The pictures are gone, so the pages must be marked, or the next redraw would take the empty
    // places as loaded.
    TableThumbs.Reload = BackThumbs.Reload = true;
    RemoveScreenZones();
    // Comes last, after the screen is cleared up; a failed save is told to the player and does not
    // keep the screen open.
    SaveSettingsOrTell();
}

void PreferencesScreen(TGRAPHICS& graphics)
{
    // Declared before the screen, so that it is destroyed after it and the preferences' zone set
    // stands for the whole visit, the removal of the zones included.
    const qz7::TZONESCOPE zones(ZoneSetPreferences);
    TPREFERENCESCREEN screen(graphics);
    screen.Run();
}

} // namespace carrowby
