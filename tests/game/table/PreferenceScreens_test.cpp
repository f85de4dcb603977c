// The preference screen, driven by a scripted mouse and keyboard on a copy of
// the resource tree: the picture lists and their pages, the choices, the
// names, the switches and the five settings files written on leaving.

#include "game/table/PreferenceScreens.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>

#include <sys/resource.h>

#include "game/settings/Settings.h"
#include "game/table/GamePictures.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

// Keys and characters travel as one int32_t code, so a control key such as this one can stand in
// the same key list as 'Z' or '2'.
constexpr int32_t Escape = 27;
constexpr int32_t Enter = 13;

// "p7.jpg" from "p", 7 and ".jpg". Built by appending, since GCC 12 warns
// falsely (-Wrestrict) about a chain of string additions in release builds.
std::string NumberedName(const char* stem, int32_t number, const char* ending)
{
    // The number is not padded, so names sort in number order only while all numbers have the same
    // count of digits; tests that rely on the order start at 10.
    std::string name = stem;
    name += std::to_string(number);
    name += ending;
    return name;
}
constexpr int32_t Tab = 9;
constexpr int32_t Backspace = 8;

// Centres of the other places to click.
constexpr TablePoint NextTables = {575, 120};
// Moves the row of card backs on, as NextTables does for the table pictures; the two lists page
// separately.
constexpr TablePoint NextBacks = {575, 260};
constexpr TablePoint ContinueButton = {520, 441};
constexpr TablePoint DisplayButton = {527, 350};
constexpr TablePoint TrumpsLeftMarker = {269, 374};
constexpr TablePoint TrumpsRightMarker = {269, 394};
constexpr TablePoint TrumpsUnsortedMarker = {269, 414};
constexpr TablePoint ColoursMarker = {269, 434};
constexpr TablePoint UniqueBacksMarker = {459, 383};
constexpr TablePoint SoundMarker = {459, 403};

// Adds to the shared fixture a screen that outlives its own run. A test hands RunScreen a list of
// timed steps, watches through the probe while the screen is up, and afterwards reads the
// settings, the files and Screen itself.
class PreferencesTest : public ScreensTest {
protected:
    // Opens the screen, plays the steps (the last of which must leave it)
    // with the probe called at every pump, and leaves the screen's state for
    // the test to look at.
    void RunScreen(std::vector<TSTEP> steps, std::function<void(double)> probe = nullptr)
    {
        // A new screen for each run: pages and the edited name start afresh, while the settings
        // keep what an earlier run in the same test left in them.
        Screen = std::make_unique<TPREFERENCESCREEN>(*Graphics);
        auto play = Steps(std::move(steps));
        // The probe is given seconds since this moment, the same scale as the times in the steps;
        // the player of the steps gets the clock's time as it is.
        const double start = Now();
        // The steps are played before the probe is called, so at the pump where a step falls due
        // the probe already finds its input entered. The test of leaving needs this order to put a
        // second key behind the one that leaves.
        Script = [play, probe, start](double t) {
            play(t);
            if (probe)
                probe(t - start);
        };
        Screen->Run();
        // Probes capture locals of the test by reference. A pump after the run must not call them
        // any more, as those locals may be gone.
        Script = nullptr;
    }
    // Whether the screen shows the picture tiled with its origin at the
    // screen's corner, at a few points of the rectangle.
    bool ShowsTiled(qz7::TIMAGE& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        // Both ends belong to the rectangle, and samples lie 9 rows and 13 columns apart. Taking
        // the screen position modulo the picture's size gives the tile's own pixel: with a picture
        // 100 wide, screen column 269 is compared with picture column 69. A 91 x 31 thumbnail area
        // is checked at 7 x 4 points.
        for (int32_t y = y1; y <= y2; y += 9)
            for (int32_t x = x1; x <= x2; x += 13)
                if (At(x, y) != PixelOf(picture, x % picture.Width, y % picture.Height))
                    return false;
        return true;
    }
    // Turns a colour into the form the screen image stores, so that it can be compared directly
    // with a pixel read by At.
    uint32_t Native(qz7::ColorValue colour) { return ScreenImage().ToTaggedNative(colour); }
    static bool SamePixels(qz7::TIMAGE& a, qz7::TIMAGE& b)
    {
        // The sizes are compared first because the loops below index both pictures by the size of
        // the first.
        if (a.Width != b.Width || a.Height != b.Height)
            return false;
        // Pixels are compared as RGB through each picture's own palette: equal palette indices may
        // mean different colours, and different indices the same one.
        for (int32_t y = 0; y < a.Height; ++y)
            for (int32_t x = 0; x < a.Width; ++x)
                if (a.Palette.ToRGB(a.GetPixel(x, y)) != b.Palette.ToRGB(b.GetPixel(x, y)))
                    return false;
        return true;
    }

    // Kept after Run returns, so that tests can ask for its lists, pages and edited name. It is
    // built on *Graphics, so tests that close the display reset it before Graphics.
    std::unique_ptr<TPREFERENCESCREEN> Screen;
};

// ---- picture lists ----

struct TLISTCASE {
    const char* Name;
    std::vector<std::string> Files;
    std::vector<std::string> Folders;
    const char* Extension;
    // A set, since the order in which a folder yields its files is not part of this test.
    std::set<std::string> Listed;
};

// Each case fills an empty folder with files and subfolders and compares the names returned with
// those expected. The files hold only an "x", so a name is listed by its ending and kind, without
// the picture being decoded.
TEST_F(PreferencesTest, PictureListsTakeTheEndingInAnyCaseAndOnlyPlainFiles)
{
    const std::vector<TLISTCASE> cases = {
        {"endings in any case",
         {"felt.jpg", "FELT.JPG", "Oak.Jpg", "cork.jpeg", "notes.txt", "slate.jpg.bak"},
         {},
         ".jpg",
         {"felt.jpg", "FELT.JPG", "Oak.Jpg"}},
        {"backs", {"1logo.gif", "STARS.GIF", "felt.jpg"}, {}, ".gif", {"1logo.gif", "STARS.GIF"}},
        {"folders are not pictures", {"felt.jpg"}, {"more.jpg"}, ".jpg", {"felt.jpg"}},
        // The settings files keep a name on one line and read it back as a
        // plain name in its folder: these could be neither.
        {"names the settings could not hold",
         {"a\\b.jpg", "line\nbreak.jpg", "return\r.jpg", "ok.jpg"},
         {},
         ".jpg",
         {"ok.jpg"}},
    };
    for (const TLISTCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = Root / "list";
        // The cases share one folder, so what the last case wrote has to go before the next is set
        // up.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& file : c.Files)
            WriteFile(folder / file, "x");
        for (const std::string& sub : c.Folders)
            fs::create_directories(folder / sub);
        const std::vector<std::string> names = PictureNames(folder, c.Extension);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.Listed);
        // Turning the names into a set hides duplicates; comparing the counts as well catches a
        // name listed twice.
        EXPECT_EQ(names.size(), c.Listed.size());
    }
}

TEST_F(PreferencesTest, PictureListsHoldAtMost51NamesAndAMissingFolderNone)
{
    const fs::path folder = Root / "many";
    fs::create_directories(folder);
    // Nine files more than the list may hold. Which 51 of them are kept is left open; only the
    // count is checked.
    for (int32_t i = 0; i < 60; ++i)
        WriteFile(folder / NumberedName("p", i, ".jpg"), "x");
    EXPECT_EQ(PictureNames(folder, ".jpg").size(), 51u);
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(PictureNames(Root / "no-such-folder", ".jpg").empty());
}

TEST_F(PreferencesTest, TheScreenListsUpperCaseTablesAndSortsTheBacksByteWise)
{
    // Two names that differ only in case must both be listed, which needs a file system that tells
    // them apart. The tree has ten tables of its own, so the copy makes eleven.
    fs::copy_file(Tables() / "felt.jpg", Tables() / "FELT.JPG");
    EmptyFolder(Backs());
    for (const char* name : {"b.gif", "B.gif", "a.gif", "_x.gif", "Z.GIF"})
        WriteBack(name, 64, 90, qz7::MakeRGB(200, 0, 0));
    OpenTable();
    // A step is a time in seconds, the pointer's x and y, whether the button is down, and
    // optionally a key. Here Escape leaves at once, since only the lists made for the screen are
    // of interest.
    RunScreen({{0.1, 600, 10, false, Escape}});
    const auto& tables = Screen->TableNames();
    EXPECT_NE(std::find(tables.begin(), tables.end(), "FELT.JPG"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "felt.jpg"), tables.end());
    EXPECT_EQ(tables.size(), 11u);
    // Byte order puts capitals before the underscore and the underscore before small letters: B is
    // 66, Z is 90, _ is 95 and a is 97. A sort that ignored case would put a.gif before B.gif.
    EXPECT_EQ(Screen->BackNames(), (std::vector<std::string>{"B.gif", "Z.GIF", "_x.gif", "a.gif", "b.gif"}));
}

// ---- pages ----

struct TPAGINGCASE {
    const char* Name;
    int32_t Tables; // 0: the tree's own
    int32_t Backs;  // 0: the tree's own
    // Chooses which "Next ->" is clicked and which of the two pages is read.
    bool TablePages;
    // The page's first index and the number of pictures shown, before the
    // first click on "Next ->" and after each.
    std::vector<int32_t> Firsts;
    // Runs parallel to Firsts; both hold one entry more than there are clicks, the first being the
    // page as opened.
    std::vector<int32_t> Shown;
};

// Tables turn by whole pages of eight, backs by a single card. With 10 backs and eight places,
// First goes 0, 1, 2; at 2 the row ends with entry 9, the last, so the next click returns to 0.
TEST_F(PreferencesTest, NextPagesMoveForwardAndWrap)
{
    const std::vector<TPAGINGCASE> cases = {
        {"9 tables: the ninth alone, then the first page", 9, 0, true, {0, 8, 0}, {8, 1, 8}},
        {"16 tables: two pages, an empty one, the first again", 16, 0, true, {0, 8, 16, 0}, {8, 8, 0, 8}},
        {"15 tables: an empty page before the first again", 15, 0, true, {0, 8, 16, 0}, {8, 7, 0, 8}},
        {"8 tables: Next does nothing", 8, 0, true, {0, 0}, {8, 8}},
        {"10 backs scroll by one card", 0, 10, false, {0, 1, 2, 0}, {8, 8, 8, 8}},
        {"5 backs: nothing to scroll", 0, 5, false, {0, 0}, {5, 5}},
    };
    for (const TPAGINGCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Tables)
            MakeTables(c.Tables);
        if (c.Backs) {
            EmptyFolder(Backs());
            // Starting at b10 keeps all numbers at two digits, so the byte-wise order of the names
            // is also the order of i. Each i has its own colour, from which the probe tells the
            // entry; the sums stay within 0 to 255 up to i = 12.
            for (int32_t i = 0; i < c.Backs; ++i)
                WriteBack(NumberedName("b", 10 + i, ".gif"), 64, 90, qz7::MakeRGB(20 * i, 255 - 20 * i, 60));
        }
        OpenTable();
        std::vector<TSTEP> steps;
        // The first entry of Firsts is seen before any click, so three entries mean two clicks.
        const size_t clicks = c.Firsts.size() - 1;
        for (size_t j = 0; j < clicks; ++j)
            Click(steps, 0.2 + 0.2 * static_cast<double>(j), c.TablePages ? NextTables : NextBacks);
        Key(steps, 0.2 + 0.2 * static_cast<double>(clicks), Escape);
        // One entry is added per page seen, and the size of firsts also tells the probe which
        // sample is next. Samples fall at 0.1, 0.3, 0.5 and so on, between clicks at 0.2, 0.4 and
        // so on; Escape follows 0.1 after the last sample.
        std::vector<int32_t> firsts, shown;
        std::vector<bool> drawn;
        RunScreen(steps, [&](double t) {
            // Halfway between two clicks, the redraw of the last one is on the screen.
            if (firsts.size() > clicks || t < 0.1 + 0.2 * static_cast<double>(firsts.size()))
                return;
            const TTHUMBNAILPAGE& page = c.TablePages ? Screen->TablePage() : Screen->BackPage();
            firsts.push_back(page.First);
            shown.push_back(page.Shown());
            bool ok = true;
            for (int32_t k = 0; k < ThumbnailsPerPage; ++k) {
                qz7::TIMAGE* picture = page.Pictures[k].get();
                // A place past the end of the list holds no picture. It is passed over here, and
                // the count from Shown() checks how many places are filled.
                if (!picture)
                    continue;
                if (c.TablePages) {
                    const TablePoint p = TableThumb(k);
                    // Thumbnails of tables are cut from a tiling that starts at the screen's
                    // corner, not at the thumbnail's own, so ShowsTiled can check them as it does
                    // the cloth.
                    ok = ok && ShowsTiled(*picture, p.X - 45, p.Y - 15, p.X + 45, p.Y + 15);
                } else {
                    // The back of list entry First + k, by its colour.
                    const int32_t i = page.First + k;
                    // The backs overlap, lying 50 apart and 64 wide, so one pixel in the part of
                    // each card left uncovered is read.
                    ok = ok && At(BackThumb(k).X - 5, 268) == Native(qz7::MakeRGB(20 * i, 255 - 20 * i, 60));
                }
            }
            drawn.push_back(ok);
        });
        EXPECT_EQ(firsts, c.Firsts);
        EXPECT_EQ(shown, c.Shown);
        // Comparing with a vector of full length also fails when a sample was never taken.
        EXPECT_EQ(drawn, std::vector<bool>(c.Firsts.size(), true));
        // The screen goes first, then the graphics it was built on, then the video, so that the
        // next case can open the table anew on its changed folders.
        Screen.reset();
        Graphics.reset();
        qz7::CloseVideo();
    }
}

// ---- choices ----

TEST_F(PreferencesTest, ChoicesTakeEffectAtOnceAndTheFiveFilesHoldThem)
{
    OpenTable();
    std::vector<TSTEP> steps;
    // The first clicks lie 0.2 apart, which leaves the probe a moment after each redraw and before
    // the next input.
    Click(steps, 0.1, TableThumb(2));
    Click(steps, 0.3, BackThumb(3));
    Click(steps, 0.5, NameField(2));
    double t = 0.7;
    // Four backspaces empty "Runa" before "Zed" is typed. The seven keys fall from 0.75 to 1.05,
    // ahead of the next click at 1.3. The casts give the braced list a single element type.
    for (int32_t key : {Backspace, Backspace, Backspace, Backspace, int32_t('Z'), int32_t('e'), int32_t('d')})
        Key(steps, t += 0.05, key);
    Click(steps, 1.3, TrumpsLeftMarker);
    Click(steps, 1.5, ColoursMarker);
    Click(steps, 1.7, UniqueBacksMarker);
    Click(steps, 1.9, SoundMarker);
    Click(steps, 2.1, ContinueButton);
    bool clothShown = false, backShown = false;
    RunScreen(steps, [&](double at) {
        // Between the clicks, the new cloth lies on the table and the new back
        // is the current one.
        if (at > 0.25 && at < 0.3)
            clothShown = ShowsTiled(*Graphics->TableCloth, 0, 467, 639, 478);
        if (at > 0.45 && at < 0.5)
            backShown = ShowsImage(*Graphics->CardBack, 460 + Graphics->BackInset, 220 + Graphics->BackInset);
    });
    // The third thumbnail of the first page is entry 2 of the list. The name is taken from the
    // screen, so the test does not depend on which table that is.
    const std::string table = Screen->TableNames()[2];
    EXPECT_EQ(TableFile, table);
    EXPECT_EQ(BackFile, "buf_welt.gif"); // the fourth of the sorted backs
    EXPECT_TRUE(clothShown);
    EXPECT_TRUE(backShown);
    // Decoded afresh from the chosen file, to show that the cloth is that whole picture at its own
    // size and not the thumbnail.
    const auto cloth = qz7::TIMAGE::CreateFromFile((Tables() / table).string());
    EXPECT_TRUE(SamePixels(*Graphics->TableCloth, *cloth));
    EXPECT_EQ(Graphics->CardBack->Width, 64);
    EXPECT_EQ(Graphics->BackInset, 4);
    EXPECT_TRUE(SoundsLoaded);

    EXPECT_EQ(ReadText(SettingsFile("players.txt")), "Marten\nOdile\nZed\nTobin\n");
    EXPECT_EQ(ReadText(SettingsFile("graphics.txt")), table + "\nbuf_welt.gif\n");
    EXPECT_EQ(ReadText(SettingsFile("miscpref.txt")), "view_trumps=\"left\"\nalternate_colour=\"true\"\n"
                                                      "sound_enabled=\"true\"\nfull_screen=\"false\"\n"
                                                      "gfx_shadows=\"true\"\n");
    EXPECT_EQ(ReadText(SettingsFile("cusbacks.txt")), "true\nbuf_oru.gif\nbuf_welt.gif\nbuf_numa.gif\n");
    // No click above changes this file: the test of leaving finds the same three lines without any
    // choice made.
    EXPECT_EQ(ReadText(SettingsFile("variants.txt")), "true\n460\ntrue\n");

    // The next start reads them back.
    DefaultSettings();
    // With the defaults put back first, the values checked below can only have come from the
    // files.
    LoadSettings();
    EXPECT_EQ(TableFile, table);
    EXPECT_EQ(BackFile, "buf_welt.gif");
    EXPECT_EQ(PlayerNames[2], "Zed");
    EXPECT_EQ(TrumpPosition, TrumpsLeft);
    EXPECT_TRUE(AlternateColours);
    EXPECT_TRUE(UniqueBacks);
    EXPECT_TRUE(SoundEnabled);
}

TEST_F(PreferencesTest, AThinBackSetsTheInsetToOne)
{
    // The button goes down on the card and comes up elsewhere, so the choice is made by the press
    // and not by the release.
    OpenTable();
    // The sorted backs: 1logo, buf_numa, buf_oru, buf_welt, checks, lattice, mosaic (69 x 94).
    RunScreen(
        {{0.1, BackThumb(6).X, BackThumb(6).Y, true}, {0.15, 600, 10, false}, {0.3, 600, 10, false, Escape}});
    EXPECT_EQ(BackFile, "mosaic.gif");
    EXPECT_EQ(Graphics->CardBack->Width, 69);
    // The inset follows the width of the back: this one is 69 wide and gets 1, while the backs 64
    // wide in the other tests get 4.
    EXPECT_EQ(Graphics->BackInset, 1);
}

TEST_F(PreferencesTest, OnlyTheLastBackShownIsClickableOverItsWholeWidth)
{
    struct TCASE {
        int32_t Backs;
        int32_t X;
        const char* Chosen;
    };
    // Card k starts at 30 + 50 * k and is 64 wide. Of 5 backs, the last starts at 230, and x = 290
    // still hits it although a sixth card would start at 280. In the third case x = 135 lies on
    // card 1, from 80 to 143, but also on card 2, which starts at 130 and lies above it, so b12 is
    // chosen.
    const std::vector<TCASE> cases = {
        {5, 30 + 50 * 4 + 60, "b14.gif"},  // the last of the row, right of where a next card would lie
        {10, 30 + 50 * 7 + 60, "b17.gif"}, // the last place of the row
        {10, 30 + 50 * 1 + 55, "b12.gif"}, // the uncovered strip of the card on top
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.X);
        EmptyFolder(Backs());
        for (int32_t i = 0; i < c.Backs; ++i)
            WriteBack(NumberedName("b", 10 + i, ".gif"), 64, 90, qz7::MakeRGB(20 * i, 0, 0));
        // Puts the default back in place, so that the choice of the case before cannot pass for
        // this one's.
        DefaultSettings();
        OpenTable();
        RunScreen({{0.1, c.X, 300, true}, {0.15, c.X, 300, false}, {0.3, 600, 10, false, Escape}});
        EXPECT_EQ(BackFile, c.Chosen);
        Screen.reset();
        Graphics.reset();
        qz7::CloseVideo();
    }
}

TEST_F(PreferencesTest, AnOddSizedBackIsStretchedLikeTheTablesOwn)
{
    EmptyFolder(Backs());
    // A plain colour at 100 x 140; once chosen it must have the usual 64 x 90 and with it the
    // inset of 4.
    WriteBack("big.gif", 100, 140, qz7::MakeRGB(10, 20, 200));
    OpenTable();
    RunScreen(
        {{0.1, BackThumb(0).X, BackThumb(0).Y, true}, {0.15, 600, 10, false}, {0.3, 600, 10, false, Escape}});
    EXPECT_EQ(BackFile, "big.gif");
    EXPECT_EQ(Graphics->CardBack->Width, 64);
    EXPECT_EQ(Graphics->CardBack->Height, 90);
    EXPECT_EQ(Graphics->BackInset, 4);
}

TEST_F(PreferencesTest, TheHandDisplayMarkersSetTheirPosition)
{
    const std::vector<std::pair<TablePoint, int32_t>> cases = {{TrumpsLeftMarker, TrumpsLeft},
                                                               {TrumpsRightMarker, TrumpsRight},
                                                               {TrumpsUnsortedMarker, TrumpsUnsorted}};
    OpenTable();
    for (const auto& [marker, position] : cases) {
        SCOPED_TRACE(position);
        // Starts from a position other than the expected one; otherwise a click without effect
        // would pass too.
        TrumpPosition = position == TrumpsRight ? TrumpsLeft : TrumpsRight;
        std::vector<TSTEP> steps;
        Click(steps, 0.1, marker);
        Key(steps, 0.3, Escape);
        RunScreen(steps);
        EXPECT_EQ(TrumpPosition, position);
    }
}

TEST_F(PreferencesTest, ALongFileNameIsCutTo254WhenStored)
{
    EmptyFolder(Tables());
    // 251 letters and the ending make 255 characters, the longest file name common Linux file
    // systems take.
    const std::string name = std::string(251, 'a') + ".jpg";
    // Copied from the original resources, since the working copy of the folder has just been
    // emptied.
    fs::copy_file(ResourceRoot() / "resource" / "tables" / "felt.jpg", Tables() / name);
    OpenTable();
    RunScreen({{0.1, TableThumb(0).X, TableThumb(0).Y, true},
               {0.15, 600, 10, false},
               {0.3, 600, 10, false, Escape}});
    // One character is dropped, so the stored name ends in ".jp".
    EXPECT_EQ(TableFile, name.substr(0, 254));
}

// ---- names ----

struct TNAMECASE {
    const char* Name;
    std::vector<int32_t> Keys;
    std::array<std::string, 4> Names;
    // Index from 0 to 3 of the name that takes the typing when the screen is left.
    int32_t Edited;
    // At -1 no name is clicked first; the default lets most cases leave it out.
    int32_t ClickField = -1;
};

TEST_F(PreferencesTest, KeysEditTheNames)
{
    const std::array<std::string, 4> d = SettingDefaults.PlayerNames;
    // "Marten" has six letters, so "abcd" fills the ten allowed and "ef" is dropped. Eight
    // backspaces are two more than it has letters. Five tabs go from name 0 over 1, 2, 3 and 0 to
    // 1.
    const std::vector<TNAMECASE> cases = {
        {"typing appends", {'-', '2'}, {"Marten-2", d[1], d[2], d[3]}, 0},
        {"an eleventh character changes nothing",
         {'a', 'b', 'c', 'd', 'e', 'f'},
         {"Martenabcd", d[1], d[2], d[3]},
         0},
        {"backspace removes the last character", {Backspace, Backspace}, {"Mart", d[1], d[2], d[3]}, 0},
        {"backspace on an empty name", std::vector<int32_t>(8, Backspace), {"", d[1], d[2], d[3]}, 0},
        {"tab moves to the next name", {Tab, 'X'}, {d[0], "OdileX", d[2], d[3]}, 1},
        {"tab wraps after the fourth", {Tab, Tab, Tab, Tab, Tab}, d, 1},
        {"function and cursor keys are ignored", {qz7::KeyF1, qz7::KeyLeft, qz7::KeyF12}, d, 0},
        // A line feed would break the names file's lines.
        {"a line feed types nothing", {10, 'y'}, {"Marteny", d[1], d[2], d[3]}, 0},
        {"a click picks the name", {'Q'}, {d[0], d[1], d[2], "TobinQ"}, 3, 3},
    };
    OpenTable();
    for (const TNAMECASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // The names typed in one case are settings and would otherwise be the start of the next.
        DefaultSettings();
        std::vector<TSTEP> steps;
        // Falls before the first key, which is sent at 0.25, so that the typing goes to the
        // clicked name.
        if (c.ClickField >= 0)
            Click(steps, 0.05, NameField(c.ClickField));
        double t = 0.2;
        for (int32_t key : c.Keys)
            Key(steps, t += 0.05, key);
        Key(steps, t + 0.1, Escape);
        RunScreen(steps);
        EXPECT_EQ(PlayerNames, c.Names);
        EXPECT_EQ(Screen->EditedName(), c.Edited);
        // An empty name still has a line of its own, so the file has four lines in every case.
        std::string file;
        for (const std::string& name : c.Names)
            file += name + "\n";
        EXPECT_EQ(ReadText(SettingsFile("players.txt")), file);
    }
}

// The arrows move a focus over every control of the screen and Enter presses
// it; a name reached so is the one edited. Tab and the characters keep to
// the names.
TEST_F(PreferencesTest, TheArrowsMoveAFocusThatEnterPresses)
{
    const std::array<std::string, 4> d = SettingDefaults.PlayerNames;
    const int32_t r = SettingDefaults.TrumpPosition;
    // The first Left only brings the focus up, on Continue. The second reaches the sound switch,
    // the third a trumps marker and the fourth the name with index 1. From there 'Z' goes to name
    // 1, Tab moves on, and 'Y' goes to name 2. Enter toggles a switch but leaves on Continue or a
    // name, so only the cases that press a switch or type need Escape.
    const struct {
        const char* Name;
        std::vector<int32_t> Keys;
        bool Sound;
        int32_t Trumps;
        std::array<std::string, 4> Names;
        int32_t Edited;
    } cases[] = {
        {"the first arrow shows Continue, Enter leaves", {qz7::KeyLeft, Enter}, true, r, d, 0},
        {"left to the sound switch", {qz7::KeyLeft, qz7::KeyLeft, Enter, Escape}, false, r, d, 0},
        {"on to a trumps marker and up",
         {qz7::KeyLeft, qz7::KeyLeft, qz7::KeyLeft, qz7::KeyUp, Enter, Escape},
         true,
         TrumpsLeft,
         d,
         0},
        {"on to a name, which takes the typing",
         {qz7::KeyLeft, qz7::KeyLeft, qz7::KeyLeft, qz7::KeyLeft, 'Z', Tab, 'Y', Escape},
         true,
         r,
         {d[0], d[1] + "Z", d[2] + "Y", d[3]},
         2},
        {"Enter on a name leaves",
         {qz7::KeyLeft, qz7::KeyLeft, qz7::KeyLeft, qz7::KeyLeft, Enter},
         true,
         r,
         d,
         1},
    };
    OpenTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DefaultSettings();
        // Starting with sound on makes the press visible: Enter on the switch turns it off, and
        // every other case must leave it on.
        SoundEnabled = true;
        std::vector<TSTEP> steps;
        double t = 0.1;
        for (int32_t key : c.Keys)
            Key(steps, t += 0.1, key);
        RunScreen(steps);
        EXPECT_EQ(SoundEnabled, c.Sound);
        EXPECT_EQ(TrumpPosition, c.Trumps);
        EXPECT_EQ(PlayerNames, c.Names);
        EXPECT_EQ(Screen->EditedName(), c.Edited);
    }
    DefaultSettings();
}

// ---- switches ----

TEST_F(PreferencesTest, ASwitchHeldDownTogglesOncePerPress)
{
    OpenTable();
    // Held for a second: one toggle, one page.
    RunScreen({{0.1, ColoursMarker.X, ColoursMarker.Y, true},
               {1.1, ColoursMarker.X, ColoursMarker.Y, false},
               {1.2, UniqueBacksMarker.X, UniqueBacksMarker.Y, true},
               {2.2, NextBacks.X, NextBacks.Y, false},
               {2.3, NextBacks.X, NextBacks.Y, true},
               {3.3, 600, 10, false, Escape}});
    EXPECT_TRUE(AlternateColours);
    EXPECT_TRUE(UniqueBacks);
    // One press moves the row by one card. Neither the second for which the button stays down nor
    // its release over "Next ->" at 2.2 may count as another.
    EXPECT_EQ(Screen->BackPage().First, 1);
    // Two presses: back where it started.
    std::vector<TSTEP> steps;
    // The run before left the colours switched on, so two presses go off and on again and must end
    // at true.
    Click(steps, 0.1, ColoursMarker);
    Click(steps, 0.3, ColoursMarker);
    Key(steps, 0.5, Escape);
    RunScreen(steps);
    EXPECT_TRUE(AlternateColours);
}

struct TSOUNDCASE {
    const char* Name;
    bool StartOn;
    // Whether SDL can open an audio device in this case.
    bool Device;
    // The state expected afterwards, for the setting, the loaded sounds, the marker and the file
    // alike.
    bool On;
};

TEST_F(PreferencesTest, SoundIsLoadedAndFreedAsItIsSwitched)
{
    const std::vector<TSOUNDCASE> cases = {
        {"switched on", false, true, true},
        {"switched off", true, true, false},
        {"switched on without a device stays off", false, false, false},
    };
    OpenTable();
    for (const TSOUNDCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // SDL takes its audio driver from this variable. "dummy" is its driver without real
        // output; an unknown name makes opening the audio fail. The last argument replaces the
        // value already set.
        setenv("SDL_AUDIODRIVER", c.Device ? "dummy" : "no-such-driver", 1);
        SoundEnabled = c.StartOn;
        LoadGameSounds();
        // If the start is not as the case wants it, what the click does proves nothing, so the
        // test stops here.
        ASSERT_EQ(SoundsLoaded, c.StartOn);
        std::vector<TSTEP> steps;
        Click(steps, 0.1, SoundMarker);
        Key(steps, 0.3, Escape);
        bool marker = false;
        RunScreen(steps, [&](double t) {
            // The field shows the setting as it now is.
            if (t > 0.2 && t < 0.25)
                marker = AlreadyDrawn(453, 394, 466, 412, [&] {
                    Graphics->TextField(453, 394, 466, 412, c.On ? "Y" : "N", qz7::MakeRGB(255, 255, 0), 0);
                });
        });
        EXPECT_TRUE(marker);
        EXPECT_EQ(SoundEnabled, c.On);
        EXPECT_EQ(SoundsLoaded, c.On);
        // In the case without a device, this also shows that the failed switch is saved as off.
        EXPECT_NE(ReadText(SettingsFile("miscpref.txt"))
                      .find(c.On ? "sound_enabled=\"true\"" : "sound_enabled=\"false\""),
                  std::string::npos);
        // Frees what the case loaded, so that the next starts without sounds and loads them only
        // if its setting asks for it.
        UnloadGameSounds();
    }
    // The variable belongs to the whole process, and the last case leaves an unusable driver in
    // it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(PreferencesTest, TheDisplayButtonSwitchesBetweenWindowAndFullScreen)
{
    OpenTable();
    // Driven by hand instead of through Run: each press is taken by one call, so the display and
    // the button can be checked between the two switches.
    TPREFERENCESCREEN screen(*Graphics);
    screen.Redraw();
    // The button names the mode it would switch to, not the present one.
    EXPECT_TRUE(AlreadyDrawn(
        450, 340, 605, 360, [&] { Graphics->StoneButton(450, 340, 605, 360, "Play FullScreen", false, 0); }));

    SetMouse(DisplayButton.X, DisplayButton.Y, true);
    EXPECT_EQ(screen.TakePress(), TPREFERENCESCREEN::TRESULT::Changed);
    EXPECT_FALSE(Graphics->IsWindowed());
    EXPECT_FALSE(Windowed);
    screen.Redraw();
    EXPECT_TRUE(AlreadyDrawn(450, 340, 605, 360,
                             [&] { Graphics->StoneButton(450, 340, 605, 360, "Play in Window", false, 0); }));

    // Opening the display puts the pointer back at its corner.
    SetMouse(DisplayButton.X, DisplayButton.Y, true);
    EXPECT_EQ(screen.TakePress(), TPREFERENCESCREEN::TRESULT::Changed);
    EXPECT_TRUE(Graphics->IsWindowed());
    EXPECT_TRUE(Windowed);
    HookPump();
}

// ---- leaving ----

TEST_F(PreferencesTest, EscapeEnterAndContinueLeaveAndSave)
{
    OpenTable();
    struct TLEAVECASE {
        const char* Name;
        std::vector<TSTEP> Steps;
        // Whether a further key is pushed together with the one that leaves; the case that leaves
        // by mouse has no such key.
        bool KeyTypedAlong;
    };
    const std::vector<TLEAVECASE> cases = {
        {"escape", {{0.1, 600, 10, false, Escape}}, true},
        {"enter", {{0.1, 600, 10, false, Enter}}, true},
        {"continue",
         {{0.1, ContinueButton.X, ContinueButton.Y, true}, {0.15, ContinueButton.X, ContinueButton.Y, false}},
         false},
    };
    for (const TLEAVECASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without the old files, what is read below must have been written by this very run.
        fs::remove_all(Tree() / "settings");
        fs::create_directories(Tree() / "settings");
        bool typed = false;
        RunScreen(c.Steps, [&](double t) {
            // A key typed in the same moment as the one that leaves goes with it.
            if (c.KeyTypedAlong && !typed && t >= 0.1 - 1e-9) {
                // The steps ran first at this pump, so 'x' waits behind the leaving key. The small
                // tolerance above is there because t is a difference of clock readings and may
                // come out a hair under 0.1.
                qz7::PushKey('x');
                typed = true;
            }
        });
        // A key left in the queue would be taken by whatever reads the keyboard next. The
        // unchanged names below show that it was not typed into a name either.
        EXPECT_FALSE(qz7::KeyPressed());
        EXPECT_EQ(ReadText(SettingsFile("players.txt")), "Marten\nOdile\nRuna\nTobin\n");
        EXPECT_EQ(ReadText(SettingsFile("variants.txt")), "true\n460\ntrue\n");
    }
}

// ---- damaged pictures ----

struct TDAMAGEDCASE {
    const char* Name;
    const char* Folder;
    std::string Bytes;
    // Whether a picture still comes out of the bytes; if so, it fills its place and can be chosen.
    bool Decodes;
};

// Pictures the readers refuse leave their place on the page empty; the
// screen and the current choice go on.
TEST_F(PreferencesTest, DamagedPicturesLeaveTheirPlaceEmpty)
{
    const std::string felt = ReadText(ResourceRoot() / "resource" / "tables" / "felt.jpg");
    const std::string logo = ReadText(ResourceRoot() / "resource" / "cardsets" / "1logo.gif");
    // Data with zero bytes in it is given with its length: a std::string made from the bare
    // literal would stop at the first zero, which in the JPEG frame comes after two bytes.
    const std::vector<TDAMAGEDCASE> cases = {
        {"text named .jpg", "tables", "not a picture", false},
        {"empty .jpg", "tables", "", false},
        {"JPEG cut inside its header", "tables", felt.substr(0, 40), false},
        {"text named .gif", "cardsets", "not a picture", false},
        {"GIF signature alone", "cardsets", "GIF89a", false},
        {"GIF cut after its screen descriptor", "cardsets", logo.substr(0, 13), true},
        // Larger than the game's pictures may be: refused from the header,
        // before a byte of the picture is decoded.
        // (a comment of 4 KB pads it so that the readers' own area limit,
        // which scales with the file, would let it through).
        {"JPEG frame of 4096 x 4096", "tables",
         std::string("\xFF\xD8\xFF\xFE\x10\x02", 6) + std::string(4096, ' ') +
             std::string("\xFF\xC0\x00\x0B\x08\x10\x00\x10\x00\x01\x01\x11\x00\xFF\xD9", 15),
         false},
        {"GIF screen of 2049 x 94", "cardsets", std::string("GIF89a\x01\x08\x5E\x00\x00\x00\x00;", 14),
         false},
    };
    for (const TDAMAGEDCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool tables = std::string(c.Folder) == "tables";
        const fs::path folder = Tree() / c.Folder;
        EmptyFolder(folder);
        // The only file in the folder, so it is entry 0, and the place clicked below is its own.
        WriteFile(folder / (tables ? "damaged.jpg" : "damaged.gif"), c.Bytes);
        DefaultSettings();
        OpenTable();
        const TablePoint place = tables ? TableThumb(0) : BackThumb(0);
        int32_t shown = -1;
        RunScreen(
            {{0.1, place.X, place.Y, true}, {0.15, place.X, place.Y, false}, {0.3, 600, 10, false, Escape}},
            [&](double t) {
                // Taken once, before the click at 0.1. Should the probe never get here, the -1
                // matches neither expected count.
                if (shown < 0 && t > 0.05)
                    shown = (tables ? Screen->TablePage() : Screen->BackPage()).Shown();
            });
        EXPECT_EQ(shown, c.Decodes ? 1 : 0);
        const std::string& chosen = tables ? TableFile : BackFile;
        // A click on an empty place must keep the default choice, even though that file is no
        // longer in the folder.
        EXPECT_EQ(chosen, c.Decodes ? std::string("damaged.gif") : (tables ? "felt.jpg" : "1logo.gif"));
        Screen.reset();
        Graphics.reset();
        qz7::CloseVideo();
    }
}

// Not a test of the suite but a measurement, run by hand in a release build:
// the preference screen's peak resident memory with a full tables folder of
// the largest pictures the game takes, every page of it shown in turn.
//   CARROWBY_LARGEST_TABLE=big.jpg carrowby_table_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*PeakMemory*'
TEST_F(PreferencesTest, DISABLED_PeakMemoryWithAFullFolderOfTheLargestPictures)
{
    const char* picture = std::getenv("CARROWBY_LARGEST_TABLE");
    // Without the variable there is nothing to measure, and the run is reported as skipped, not
    // failed.
    if (!picture)
        GTEST_SKIP() << "CARROWBY_LARGEST_TABLE names no picture";
    EmptyFolder(Tables());
    // Links let the folder be full without the disk space of so many copies. The picture has to
    // lie on the same file system as the tree, or creating the link throws.
    for (int32_t i = 0; i < int32_t(MaxPictureChoices); ++i)
        fs::create_hard_link(picture, Tables() / NumberedName("big", i, ".jpg"));
    OpenTable();
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The highest resident size so far, in KiB on Linux. It never falls, so the reading after
        // the run includes the worst moment of the paging.
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    std::vector<TSTEP> steps;
    double t = 0.3;
    // With 51 pictures and eight to a page the loop makes seven clicks, one more than the six that
    // lead from the first page to the one starting at 48.
    for (int32_t page = 0; page * ThumbnailsPerPage < int32_t(MaxPictureChoices); ++page, t += 0.4)
        Click(steps, t, NextTables);
    Key(steps, t + 0.3, Escape);
    int32_t mostShown = 0;
    RunScreen(steps, [&](double) { mostShown = std::max(mostShown, Screen->TablePage().Shown()); });
    const long after = peakKiB();
    std::cout << "peak resident memory: " << before / 1024 << " MiB with the table open, " << after / 1024
              << " MiB after the preference screen paged through " << MaxPictureChoices << " pictures of "
              << MaxGamePictureSide << " x " << MaxGamePictureSide << " (" << mostShown
              << " shown at once)\n";
    // Guards the measurement: if the pictures were refused, the pages would be empty and the
    // figure would say nothing about full ones.
    EXPECT_EQ(mostShown, ThumbnailsPerPage);
}

} // namespace
} // namespace carrowby::test
