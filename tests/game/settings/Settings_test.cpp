#include "game/settings/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "game/settings/Notices.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

// Each test works in a program directory of its own with an empty resource
// tree, and starts from the defaults.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name together keep tests apart when several run at once;
        // leftovers under the same name are removed first.
        root = fs::temp_directory_path() / ("carrowby-settings-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // The text files live in settings/, while tables/ and cardsets/ hold the pictures that the
        // names in graphics.txt are checked against.
        for (const char* dir : {"settings", "tables", "cardsets"})
            fs::create_directories(root / "resource" / dir);
        qz7::SetProgramDirectory(root);
        DefaultSettings();
    }
    void TearDown() override
    {
        qz7::SetProgramDirectory({});
        fs::remove_all(root);
        DefaultSettings();
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before a following LoadSettings. Binary mode keeps "\r\n" exactly as
    // given.
    void Write(const char* name, const std::string& text)
    {
        std::ofstream(root / "resource" / "settings" / name, std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string Read(const char* name)
    {
        std::ifstream in(root / "resource" / "settings" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The content is not a real picture; the tests that use this need only a file of that name to
    // exist.
    void Touch(const char* folder, const char* name)
    {
        std::ofstream(root / "resource" / folder / name) << "x";
    }

    fs::path root;
};

TEST_F(SettingsFiles, NoFilesKeepTheDefaults)
{
    LoadSettings();
    EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Marten", "Odile", "Runa", "Tobin"}));
    EXPECT_EQ(TableFile, "felt.jpg");
    EXPECT_EQ(BackFile, "1logo.gif");
    EXPECT_EQ(TrumpPosition, TrumpsRight);
    EXPECT_FALSE(AlternateColours);
    EXPECT_FALSE(SoundEnabled);
    EXPECT_TRUE(Windowed);
    EXPECT_TRUE(Shadows);
    EXPECT_FALSE(UniqueBacks);
    EXPECT_EQ(SeatBackFiles[1], "buf_oru.gif");
    EXPECT_EQ(SeatBackFiles[3], "buf_numa.gif");
    EXPECT_TRUE(MulliganRule);
    EXPECT_EQ(NonBidderLimit, 460);
    EXPECT_TRUE(MisereAllowed);
    EXPECT_EQ(GamePace, PaceNormal);
    EXPECT_EQ(PaceFactor(), 1.0);
    EXPECT_FALSE(AutoPlay);
}

// DefaultSettings puts back every value, including one nobody stores.
TEST_F(SettingsFiles, DefaultSettingsRestoresEveryValue)
{
    PlayerNames = {"A", "B", "C", "D"};
    TableFile = BackFile = "x.gif";
    TrumpPosition = TrumpsUnsorted;
    AlternateColours = SoundEnabled = UniqueBacks = ShowAllHands = true;
    Windowed = Shadows = MulliganRule = MisereAllowed = false;
    SeatBackFiles = {"", "x", "y", "z"};
    NonBidderLimit = 500;
    GamePace = PaceQuarter;
    AutoPlay = true;
    DefaultSettings();
    const TSETTINGDEFAULTS& d = SettingDefaults;
    EXPECT_EQ(PlayerNames, d.PlayerNames);
    EXPECT_EQ(TableFile, d.TableFile);
    EXPECT_EQ(BackFile, d.BackFile);
    EXPECT_EQ(TrumpPosition, d.TrumpPosition);
    EXPECT_EQ(AlternateColours, d.AlternateColours);
    EXPECT_EQ(SoundEnabled, d.SoundEnabled);
    EXPECT_EQ(Windowed, d.Windowed);
    EXPECT_EQ(Shadows, d.Shadows);
    EXPECT_EQ(UniqueBacks, d.UniqueBacks);
    EXPECT_EQ(SeatBackFiles, d.SeatBackFiles);
    EXPECT_EQ(MulliganRule, d.MulliganRule);
    EXPECT_EQ(NonBidderLimit, d.NonBidderLimit);
    EXPECT_EQ(MisereAllowed, d.MisereAllowed);
    EXPECT_EQ(ShowAllHands, d.ShowAllHands);
    EXPECT_EQ(GamePace, d.GamePace);
    EXPECT_EQ(AutoPlay, d.AutoPlay);
}

TEST_F(SettingsFiles, PlayersAreCutToNineLettersAndEmptyLinesKeepDefaults)
{
    // Eleven letters go in and ten are kept. The file has only one line, and the three names
    // without a line keep their defaults.
    Write("players.txt", "Bartholomew\n");
    LoadSettings();
    EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Bartholome", "Odile", "Runa", "Tobin"}));
    // With Windows line ends the second line holds just "\r". It still counts as empty, so "Odile"
    // stays, and the other names come back without the "\r".
    Write("players.txt", "Ann\r\n\r\nCy\r\nDee\r\n");
    LoadSettings();
    EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Ann", "Odile", "Cy", "Dee"}));
}

// The preference screen takes names of up to ten characters; such a name
// survives being saved and loaded again.
TEST_F(SettingsFiles, ATenCharacterNameComesBackWhole)
{
    PlayerNames[1] = "Maximilian";
    SaveSettings();
    // Without this reset the name would still be in memory, and the test would pass even if
    // nothing had been stored.
    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(PlayerNames[1], "Maximilian");
}

TEST_F(SettingsFiles, MiscPrefLines)
{
    struct Case {
        const char* text;
        bool windowed;
        int32_t trumps;
        bool shadows;
    };
    // Windowed is the opposite of full_screen and defaults to true, so it turns false only when a
    // full_screen line is accepted. A refused line leaves the default, as does one with no "=" or
    // with nothing before it.
    const Case cases[] = {
        {"full_screen=\"true\"\n", false, TrumpsRight, true},
        {"full_screen=\"TRUE\"\n", true, TrumpsRight, true},  // values are case-sensitive
        {"full_screen =\"true\"\n", true, TrumpsRight, true}, // a space before "=" is another key
        {"full_screen=true\n", true, TrumpsRight, true},      // no quotes
        {"Full_screen=\"true\"\n", true, TrumpsRight, true},  // keys are case-sensitive too
        {"view_trumps=\"left\"\r\ngfx_shadows=\"false\"\r\n", true, TrumpsLeft, false},
        {"view_trumps=\"unsorted\"\nview_trumps=\"middle\"\n", true, TrumpsUnsorted, true}, // last valid wins
        {"view_trumps=\"left\"\nview_trumps=\"right\"\n", true, TrumpsRight, true},
        {"nonsense\n=\"true\"\n", true, TrumpsRight, true},
    };
    for (const Case& c : cases) {
        // A refused line leaves the current value alone, so without this reset one case would
        // carry its result into the next.
        DefaultSettings();
        Write("miscpref.txt", c.text);
        LoadSettings();
        EXPECT_EQ(Windowed, c.windowed) << c.text;
        EXPECT_EQ(TrumpPosition, c.trumps) << c.text;
        EXPECT_EQ(Shadows, c.shadows) << c.text;
    }
}

// The keys added after the five: the frame's scaling, the deck and the
// window's place. A file from before them (the five keys alone) leaves all
// at their defaults; each takes only its own words or plain numbers.
TEST_F(SettingsFiles, MiscPrefWindowAndDeckKeys)
{
    struct Case {
        const char* text;
        int32_t scaling, deck, x, y, width, height;
    };
    const TSETTINGDEFAULTS d;
    const Case cases[] = {
        {"view_trumps=\"left\"\nalternate_colour=\"true\"\nsound_enabled=\"true\"\nfull_screen=\"false\"\n"
         "gfx_shadows=\"true\"\n",
         d.FrameScalingMode, d.CardDeck, 0, 0, 0, 0},
        {"frame_scaling=\"smooth\"\ncard_deck=\"four_colour\"\n", ScalingSmooth, DeckFourColour, 0, 0, 0, 0},
        {"frame_scaling=\"Smooth\"\ncard_deck=\"large_index\"\n", ScalingSharp, DeckLargeIndex, 0, 0, 0, 0},
        {"frame_scaling=\"blurred\"\ncard_deck=\"tarot\"\n", ScalingSharp, DeckClassic, 0, 0, 0, 0},
        {"window_x=\"-40\"\nwindow_y=\"25\"\nwindow_width=\"1280\"\nwindow_height=\"960\"\n",
         d.FrameScalingMode, d.CardDeck, -40, 25, 1280, 960},
        // Not plain decimal numbers, or beyond any desktop: the value stays.
        {"window_x=\"12a\"\nwindow_y=\"--5\"\nwindow_width=\"\"\nwindow_height=\"99999999\"\n",
         d.FrameScalingMode, d.CardDeck, 0, 0, 0, 0},
        {"window_x=\"+3\"\nwindow_y=\"-\"\nwindow_width=\" 800\"\nwindow_height=\"2000000\"\n",
         d.FrameScalingMode, d.CardDeck, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DefaultSettings();
        Write("miscpref.txt", c.text);
        LoadSettings();
        EXPECT_EQ(FrameScalingMode, c.scaling) << c.text;
        EXPECT_EQ(CardDeck, c.deck) << c.text;
        EXPECT_EQ(WindowX, c.x) << c.text;
        EXPECT_EQ(WindowY, c.y) << c.text;
        EXPECT_EQ(WindowWidth, c.width) << c.text;
        EXPECT_EQ(WindowHeight, c.height) << c.text;
    }
}

// At their defaults the added keys are not written, so that the file keeps
// its five lines; otherwise they follow the five and read back.
TEST_F(SettingsFiles, WindowAndDeckKeysAreSavedWhenSetAndReadBack)
{
    const std::string five = "view_trumps=\"right\"\nalternate_colour=\"false\"\nsound_enabled=\"false\"\n"
                             "full_screen=\"false\"\ngfx_shadows=\"true\"\n";
    SaveSettings();
    EXPECT_EQ(Read("miscpref.txt"), five);
    FrameScalingMode = ScalingSmooth;
    CardDeck = DeckLargeIndex;
    WindowX = -8, WindowY = 30, WindowWidth = 1500, WindowHeight = 1000;
    SaveSettings();
    EXPECT_EQ(Read("miscpref.txt"),
              five + "frame_scaling=\"smooth\"\ncard_deck=\"large_index\"\nwindow_x=\"-8\"\n"
                     "window_y=\"30\"\nwindow_width=\"1500\"\nwindow_height=\"1000\"\n");
    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(FrameScalingMode, ScalingSmooth);
    EXPECT_EQ(CardDeck, DeckLargeIndex);
    EXPECT_EQ(WindowX, -8);
    EXPECT_EQ(WindowY, 30);
    EXPECT_EQ(WindowWidth, 1500);
    EXPECT_EQ(WindowHeight, 1000);
}

// The pace and auto-play keys of the options screen: each word read, and a
// word the game does not know leaves the default.
TEST_F(SettingsFiles, MiscPrefPaceAndAutoPlayKeys)
{
    struct Case {
        const char* text;
        int32_t pace;
        double factor;
        bool autoPlay;
    };
    const Case cases[] = {
        {"game_pace=\"quarter\"\n", PaceQuarter, 0.25, false},
        {"game_pace=\"half\"\nauto_play=\"true\"\n", PaceHalf, 0.5, true},
        {"game_pace=\"normal\"\nauto_play=\"false\"\n", PaceNormal, 1.0, false},
        {"game_pace=\"double\"\n", PaceDouble, 2.0, false},
        {"game_pace=\"Double\"\nauto_play=\"yes\"\n", PaceNormal, 1.0, false},
        {"game_pace=\"0.25\"\nauto_play=\"\"\n", PaceNormal, 1.0, false},
    };
    for (const Case& c : cases) {
        DefaultSettings();
        Write("miscpref.txt", c.text);
        LoadSettings();
        EXPECT_EQ(GamePace, c.pace) << c.text;
        EXPECT_EQ(PaceFactor(), c.factor) << c.text;
        EXPECT_EQ(AutoPlay, c.autoPlay) << c.text;
    }
    // A pace out of range (only a program fault could set one) counts as
    // the usual pace and is not written.
    GamePace = 7;
    EXPECT_EQ(PaceFactor(), 1.0);
    SaveSettings();
    EXPECT_EQ(Read("miscpref.txt").find("game_pace"), std::string::npos);
}

// Speech is off unless the file turns it on; a rate or a word the game does
// not know leaves the default, and only settings away from it are written.
TEST_F(SettingsFiles, TheSpeechKeys)
{
    const struct {
        const char* text;
        bool on;
        int32_t rate;
        bool turnsOnly;
    } cases[] = {
        {"", false, 0, false},
        {"speech=\"true\"\nspeech_rate=\"-40\"\nspeech_verbosity=\"turns\"\n", true, -40, true},
        {"speech=\"true\"\nspeech_rate=\"100\"\nspeech_verbosity=\"all\"\n", true, 100, false},
        {"speech=\"on\"\nspeech_rate=\"101\"\n", false, 0, false},
        {"speech_rate=\"-\"\n", false, 0, false},
        {"speech_rate=\"1e2\"\n", false, 0, false},
        {"speech_rate=\"99999999999\"\n", false, 0, false},
    };
    for (const auto& c : cases) {
        DefaultSettings();
        Write("miscpref.txt", c.text);
        LoadSettings();
        EXPECT_EQ(SpeechOn, c.on) << c.text;
        EXPECT_EQ(SpeechRate, c.rate) << c.text;
        EXPECT_EQ(SpeechTurnsOnly, c.turnsOnly) << c.text;
    }
    DefaultSettings();
    SaveSettings();
    EXPECT_EQ(Read("miscpref.txt").find("speech"), std::string::npos);
    SpeechOn = true;
    SpeechRate = -25;
    SpeechTurnsOnly = true;
    SaveSettings();
    DefaultSettings();
    LoadSettings();
    EXPECT_TRUE(SpeechOn);
    EXPECT_EQ(SpeechRate, -25);
    EXPECT_TRUE(SpeechTurnsOnly);
}

TEST_F(SettingsFiles, PaceAndAutoPlayAreSavedWhenSetAndReadBack)
{
    GamePace = PaceDouble;
    AutoPlay = true;
    SaveSettings();
    const std::string text = Read("miscpref.txt");
    EXPECT_NE(text.find("\ngame_pace=\"double\"\nauto_play=\"true\"\n"), std::string::npos) << text;
    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(GamePace, PaceDouble);
    EXPECT_TRUE(AutoPlay);
}

TEST_F(SettingsFiles, GraphicsNamesMustExistInTheirFolders)
{
    Touch("tables", "green.jpg");
    // The first line is looked up in tables/ and the second in cardsets/. One bad name does not
    // spoil the other: green.jpg is taken while the back keeps its default.
    Write("graphics.txt", "green.jpg\nmissing.gif\n");
    LoadSettings();
    EXPECT_EQ(TableFile, "green.jpg");
    EXPECT_EQ(BackFile, "1logo.gif");
    DefaultSettings();
    Write("graphics.txt", "nothere.jpg\n");
    LoadSettings();
    EXPECT_EQ(TableFile, "felt.jpg");
}

TEST_F(SettingsFiles, PictureNamesCannotLeaveTheResourceFolders)
{
    // Files that do exist, reached through a path: every form is refused.
    Touch("settings", "x.gif");
    // Seen from resource/tables, "../../outside.jpg" leads exactly here. The file exists, so a
    // check for existence alone would let the name through.
    std::ofstream(root / "outside.jpg") << "x";
    const char* names[] = {"../settings/x.gif", "..\\settings\\x.gif", "../../outside.jpg", "..",
                           "/etc/passwd"};
    for (const char* name : names) {
        DefaultSettings();
        Write("graphics.txt", std::string(name) + "\n" + name + "\n");
        // After the flag come the backs of seats 1, 2 and 3. The bad name stands on both sides of
        // ok.gif to show that refusal works line by line: seats 1 and 3 keep their defaults and
        // seat 2 is taken, although no ok.gif exists.
        Write("cusbacks.txt", std::string("true\n") + name + "\nok.gif\n" + name + "\n");
        LoadSettings();
        EXPECT_EQ(TableFile, "felt.jpg") << name;
        EXPECT_EQ(BackFile, "1logo.gif") << name;
        EXPECT_EQ(SeatBackFiles[1], "buf_oru.gif") << name;
        EXPECT_EQ(SeatBackFiles[2], "ok.gif") << name;
        EXPECT_EQ(SeatBackFiles[3], "buf_numa.gif") << name;
        EXPECT_TRUE(UniqueBacks);
    }
}

TEST_F(SettingsFiles, CustomBacksAreTakenAsWrittenAndMissingLinesReadEmpty)
{
    // The file stops after seat 1. Seat 2 then becomes empty instead of keeping its default,
    // unlike a missing line in players.txt.
    Write("cusbacks.txt", "true\nnot_checked.gif\n");
    LoadSettings();
    EXPECT_TRUE(UniqueBacks);
    EXPECT_EQ(SeatBackFiles[1], "not_checked.gif");
    EXPECT_EQ(SeatBackFiles[2], "");
    // Only "true" sets the flag, so "yes" clears it. The name of 300 letters is cut to 254.
    Write("cusbacks.txt", "yes\n" + std::string(300, 'a') + "\n");
    LoadSettings();
    EXPECT_FALSE(UniqueBacks);
    EXPECT_EQ(SeatBackFiles[1].size(), 254u);
}

TEST_F(SettingsFiles, Variants)
{
    // Text that is not a number reads as 0, not as the default 460.
    Write("variants.txt", "false\nabc\ntrue\n");
    LoadSettings();
    EXPECT_FALSE(MulliganRule);
    EXPECT_EQ(NonBidderLimit, 0);
    EXPECT_TRUE(MisereAllowed);
    // The load before this one left MisereAllowed true, so the false below comes from the missing
    // third line.
    Write("variants.txt", "true\n500\r\n");
    LoadSettings();
    EXPECT_TRUE(MulliganRule);
    EXPECT_EQ(NonBidderLimit, 500);
    EXPECT_FALSE(MisereAllowed); // a missing line clears the flag
}

TEST_F(SettingsFiles, SaveWritesTheFormatsAndLoadReproducesEveryValue)
{
    // Both pictures must exist, or the load further down would refuse their names and leave the
    // defaults. The custom backs need no files because their existence is not checked.
    Touch("tables", "wood.jpg");
    Touch("cardsets", "2back.gif");
    // The stored values all differ from their defaults, so a line that is not written or not read
    // shows up after the reset and load.
    PlayerNames = {"Ann", "Bo", "Cy", "Dee"};
    TableFile = "wood.jpg";
    BackFile = "2back.gif";
    TrumpPosition = TrumpsLeft;
    AlternateColours = true;
    SoundEnabled = true;
    Windowed = false;
    Shadows = false;
    UniqueBacks = true;
    SeatBackFiles = {"", "a.gif", "b.gif", "c.gif"};
    MulliganRule = false;
    NonBidderLimit = 490;
    MisereAllowed = false;
    ShowAllHands = true;
    SaveSettings();
    EXPECT_EQ(Read("players.txt"), "Ann\nBo\nCy\nDee\n");
    EXPECT_EQ(Read("graphics.txt"), "wood.jpg\n2back.gif\n");
    // Windowed is stored the other way round, as full_screen: false in memory becomes "true" in
    // the file.
    EXPECT_EQ(Read("miscpref.txt"),
              "view_trumps=\"left\"\nalternate_colour=\"true\"\nsound_enabled=\"true\"\n"
              "full_screen=\"true\"\ngfx_shadows=\"false\"\n");
    // Element 0 of SeatBackFiles is not written; the lines after the flag are elements 1 to 3.
    EXPECT_EQ(Read("cusbacks.txt"), "true\na.gif\nb.gif\nc.gif\n");
    EXPECT_EQ(Read("variants.txt"), "false\n490\nfalse\n");

    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Ann", "Bo", "Cy", "Dee"}));
    EXPECT_EQ(TableFile, "wood.jpg");
    EXPECT_EQ(BackFile, "2back.gif");
    EXPECT_EQ(TrumpPosition, TrumpsLeft);
    EXPECT_TRUE(AlternateColours);
    EXPECT_TRUE(SoundEnabled);
    EXPECT_FALSE(Windowed);
    EXPECT_FALSE(Shadows);
    EXPECT_TRUE(UniqueBacks);
    EXPECT_EQ(SeatBackFiles[3], "c.gif");
    EXPECT_FALSE(MulliganRule);
    EXPECT_EQ(NonBidderLimit, 490);
    EXPECT_FALSE(MisereAllowed);
    EXPECT_FALSE(ShowAllHands); // never stored
}

TEST_F(SettingsFiles, SaveReplacesWholeFilesAndLeavesNoTemporaries)
{
    // The old file has five lines and the new one four, so writing over it without cutting it
    // short would leave text behind.
    Write("players.txt", "Old\nOld\nOld\nOld\nExtra line that must go\n");
    SaveSettings();
    EXPECT_EQ(Read("players.txt"), "Marten\nOdile\nRuna\nTobin\n");
    for (const auto& entry : fs::directory_iterator(root / "resource" / "settings"))
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
}

TEST_F(SettingsFiles, SaveIntoAMissingDirectoryRaisesAnIoError)
{
    fs::remove_all(root / "resource" / "settings");
    EXPECT_THROW(SaveSettings(), qz7::EQZ7FILEERROR);
    EXPECT_FALSE(fs::exists(root / "resource" / "settings"));
}

// Saving never changes a read-only file: it stays as it was, read-only, and
// the save raises the I/O error.
TEST_F(SettingsFiles, SaveOverAReadOnlyFileLeavesItAloneAndRaises)
{
    Write("players.txt", "Old\n");
    const fs::path file = root / "resource" / "settings" / "players.txt";
    fs::permissions(file, fs::perms(0444));
    EXPECT_THROW(SaveSettings(), qz7::EQZ7FILEERROR);
    EXPECT_EQ(Read("players.txt"), "Old\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
}

// A failure at any of the five files leaves all five old files whole and no
// temporary file behind: none is replaced before all are written.
TEST_F(SettingsFiles, AFailedSaveLeavesTheOldFiveAndNoTemporary)
{
    const char* names[] = {"players.txt", "graphics.txt", "miscpref.txt", "cusbacks.txt", "variants.txt"};
    PlayerNames[0] = "Changed";
    for (const char* failing : names) {
        SCOPED_TRACE(failing);
        for (const char* name : names)
            Write(name, std::string("old ") + name + "\n");
        const fs::path file = root / "resource" / "settings" / failing;
        fs::permissions(file, fs::perms(0444));
        EXPECT_THROW(SaveSettings(), qz7::EQZ7FILEERROR);
        fs::permissions(file, fs::perms(0644));
        for (const char* name : names)
            EXPECT_EQ(Read(name), std::string("old ") + name + "\n") << name;
        std::vector<std::string> listing;
        for (const auto& entry : fs::directory_iterator(root / "resource" / "settings"))
            listing.push_back(entry.path().filename().string());
        EXPECT_EQ(listing.size(), 5u) << testing::PrintToString(listing);
    }
    // A directory in a file's place is refused the same way, and stays.
    fs::remove(root / "resource" / "settings" / "cusbacks.txt");
    fs::create_directory(root / "resource" / "settings" / "cusbacks.txt");
    EXPECT_THROW(SaveSettings(), qz7::EQZ7FILEERROR);
    EXPECT_EQ(Read("players.txt"), "old players.txt\n");
    EXPECT_TRUE(fs::is_directory(root / "resource" / "settings" / "cusbacks.txt"));
}

// What cannot be used as a settings file is taken as missing: the defaults
// stay, the player is told once which file it was, and the load goes on with
// the other files. Nothing hangs on a FIFO or reads a device without end. The
// next save replaces only a regular file or a missing one; anything else is
// refused with its name and left as it is.
TEST_F(SettingsFiles, FilesThatCannotBeUsedAreTakenAsMissingAndNamedOnce)
{
    const fs::path players = root / "resource" / "settings" / "players.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool loads;
        bool replacedBySave;
    };
    const Case cases[] = {
        {"exactly 64 KiB", [&] { Write("players.txt", "Ann\n" + std::string(65536 - 4, 'x')); }, true, true},
        {"one byte over 64 KiB", [&] { Write("players.txt", "Ann\n" + std::string(65536 - 3, 'x')); }, false,
         true},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(players.c_str(), 0600), 0); }, false, false},
        {"a folder", [&] { fs::create_directory(players); }, false, false},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", players); }, false, false},
        {"a link to itself", [&] { fs::create_symlink("players.txt", players); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(players);
        c.make();
        Write("variants.txt", "false\n490\nfalse\n");
        DefaultSettings();
        (void)TakePlayerNotes();
        ASSERT_NO_THROW(LoadSettings());
        const std::vector<std::string> notes = TakePlayerNotes();
        EXPECT_EQ(NonBidderLimit, 490) << "the other files are still read";
        if (c.loads) {
            EXPECT_EQ(PlayerNames[0], "Ann");
            EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
        } else {
            EXPECT_EQ(PlayerNames[0], "Marten");
            ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
            EXPECT_EQ(notes[0].rfind(players.string() + ": ", 0), 0u) << notes[0];
        }
        LoadSettings();
        EXPECT_EQ(TakePlayerNotes().size(), c.loads ? 0u : 1u) << "told once for each load";

        PlayerNames[0] = "Saved";
        if (c.replacedBySave) {
            EXPECT_NO_THROW(SaveSettings());
            EXPECT_EQ(Read("players.txt"), "Saved\n" + PlayerNames[1] + "\nRuna\nTobin\n");
        } else {
            const fs::file_type before = fs::symlink_status(players).type();
            try {
                SaveSettings();
                ADD_FAILURE() << "the save replaced it";
            } catch (const qz7::EQZ7FILEERROR& e) {
                EXPECT_EQ(std::string(e.what()).rfind(players.string() + ": ", 0), 0u) << e.what();
            }
            EXPECT_EQ(fs::symlink_status(players).type(), before);
            EXPECT_EQ(Read("variants.txt"), "false\n490\nfalse\n") << "none of the set is replaced";
        }
        fs::remove_all(players);
    }
}

TEST_F(SettingsFiles, AFileWhoseExistenceCannotBeCheckedIsTakenAsMissing)
{
    // A path beyond the system's limit cannot be looked up at all; it is
    // named like any other file the game cannot use.
    qz7::SetProgramDirectory(root / std::string(5000, 'x'));
    (void)TakePlayerNotes();
    EXPECT_NO_THROW(LoadSettings());
    // The five settings files and the keys file.
    EXPECT_EQ(TakePlayerNotes().size(), 6u);
    EXPECT_EQ(PlayerNames[0], "Marten");
}

TEST(SettingsDirectory, FollowsTheProgramNotTheCurrentDirectory)
{
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the test early.
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(SettingsDirectory(), qz7::ProgramDirectory() / "resource" / "settings");
    // Were the two folders the same, the check above would also pass for a lookup based on the
    // current directory.
    EXPECT_NE(qz7::ProgramDirectory(), fs::temp_directory_path());
    fs::current_path(before);
}

// The computer players' levels: a folder from before the keys reads as the
// computer rules for both; each key takes only "normal" or "expert"; a level
// away from Normal is written after the five and reads back.
TEST_F(SettingsFiles, ComputerLevelsReadWriteAndDefaultToNormal)
{
    struct Case {
        const char* text;
        int32_t partner, opponents;
    };
    const Case cases[] = {
        {"view_trumps=\"left\"\ngfx_shadows=\"true\"\n", LevelNormal, LevelNormal},
        {"partner_level=\"expert\"\n", LevelExpert, LevelNormal},
        {"opponents_level=\"expert\"\npartner_level=\"normal\"\n", LevelNormal, LevelExpert},
        {"partner_level=\"Expert\"\nopponents_level=\"master\"\n", LevelNormal, LevelNormal},
    };
    for (const Case& c : cases) {
        DefaultSettings();
        Write("miscpref.txt", c.text);
        LoadSettings();
        EXPECT_EQ(PartnerLevel, c.partner) << c.text;
        EXPECT_EQ(OpponentsLevel, c.opponents) << c.text;
        EXPECT_EQ(ComputerLevel(SeatPartner), c.partner) << c.text;
        EXPECT_EQ(ComputerLevel(SeatLeft), c.opponents) << c.text;
        EXPECT_EQ(ComputerLevel(SeatRight), c.opponents) << c.text;
    }
    DefaultSettings();
    OpponentsLevel = LevelExpert;
    SaveSettings();
    EXPECT_NE(Read("miscpref.txt").find("gfx_shadows=\"true\"\nopponents_level=\"expert\"\n"),
              std::string::npos);
    EXPECT_EQ(Read("miscpref.txt").find("partner_level"), std::string::npos);
    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(OpponentsLevel, LevelExpert);
    EXPECT_EQ(PartnerLevel, LevelNormal);
}

} // namespace
} // namespace carrowby
