/*
 * Checks how keys are bound to actions, how a card is named by typing, and how the keys file is
 * loaded. A TKEYMAP starts with the defaults; Parse changes it from text and returns nothing on
 * success or a message naming the line. LoadKeyMap and LoadSettings do the same for the shared map
 * behind PlayerKeys, and put failures into the player's notes. Since that map and the notes are
 * shared, the file tests clear them around each run.
 */
#include "game/settings/KeyMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "lib/core/ProgramDir.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

// Letters match in either case. Key 13 serves both PlaceBid and PlaySelected, so a key alone does
// not identify an action and the caller has to ask about the one that applies.
TEST(KeyMap, DefaultKeysAnswerInEitherCase)
{
    const TKEYMAP keys;
    const struct {
        KeyAction action;
        int32_t key;
    } cases[] = {
        {KeyAction::BidSpades, 's'},
        {KeyAction::BidSpades, 'S'},
        {KeyAction::BidNoTrumps, 'n'},
        {KeyAction::BidSix, '6'},
        {KeyAction::BidTen, '0'},
        {KeyAction::PlaceBid, 13},
        {KeyAction::Pass, 'p'},
        {KeyAction::Misere, 'm'},
        {KeyAction::Mulligan, 'u'},
        {KeyAction::SelectLeft, KeyCodeLeft},
        {KeyAction::SelectRight, KeyCodeRight},
        {KeyAction::PlaySelected, 13},
        {KeyAction::PlaySelectedToo, ' '},
        {KeyAction::ReviewHand, 'v'},
        {KeyAction::Claim, 'l'},
        {KeyAction::Undo, 8},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(keys.Is(c.action, c.key)) << TKEYMAP::ActionName(c.action) << " " << c.key;
    EXPECT_FALSE(keys.Is(KeyAction::Pass, 'o'));
    EXPECT_FALSE(keys.Is(KeyAction::None, 'p'));
}

// Comments, blank lines, a carriage return and spaces round the equals sign are all accepted.
// Misere takes Backspace, the default of Undo, while Undo moves to another key in the same file.
TEST(KeyMap, AFileRebindsOnlyTheActionsItNames)
{
    TKEYMAP keys;
    ASSERT_EQ(keys.Parse("# my keys\r\nPass = x\n\nBidTen=T\nPlaySelected=Space\nSelectLeft=Left\n"
                         "Misere=Backspace\nUndo=z\n"),
              std::nullopt);
    EXPECT_TRUE(keys.Is(KeyAction::Misere, 8));
    EXPECT_TRUE(keys.Is(KeyAction::Undo, 'Z'));
    EXPECT_EQ(TKEYMAP::KeyName(keys.KeyOf(KeyAction::Undo)), "Z");
    EXPECT_EQ(TKEYMAP::KeyName(TKEYMAP().KeyOf(KeyAction::Undo)), "Backspace");
    EXPECT_TRUE(keys.Is(KeyAction::Pass, 'x'));
    EXPECT_FALSE(keys.Is(KeyAction::Pass, 'p'));
    EXPECT_TRUE(keys.Is(KeyAction::BidTen, 't'));
    EXPECT_TRUE(keys.Is(KeyAction::PlaySelected, ' '));
    EXPECT_TRUE(keys.Is(KeyAction::Mulligan, 'u')) << "unnamed actions keep their default";
}

// The help page names the keys as the file does: every action's key, by its
// name, reads back as the same key.
TEST(KeyMap, EveryKeyNamedReadsBackAsTheSameKey)
{
    const TKEYMAP defaults;
    std::string file;
    // The cast relies on the actions being numbered from 0 without gaps.
    for (int32_t i = 0; i < KeyActionCount; ++i) {
        const auto action = static_cast<KeyAction>(i);
        const std::string name = TKEYMAP::KeyName(defaults.KeyOf(action));
        ASSERT_FALSE(name.empty()) << TKEYMAP::ActionName(action);
        file += std::string(TKEYMAP::ActionName(action)) + "=" + name + "\n";
    }
    TKEYMAP read;
    // Moves one key off its default first, so a Parse that changed nothing would be caught.
    read.Bind(KeyAction::Claim, 'X');
    ASSERT_EQ(read.Parse(file), std::nullopt);
    for (int32_t i = 0; i < KeyActionCount; ++i)
        EXPECT_EQ(read.KeyOf(static_cast<KeyAction>(i)), defaults.KeyOf(static_cast<KeyAction>(i))) << file;
    EXPECT_EQ(TKEYMAP::KeyName('z'), "Z");
}

TEST(KeyMap, ADamagedFileLeavesEveryDefault)
{
    const struct {
        // A std::string and not a plain pointer, because the last case has a zero byte inside its
        // 8 characters.
        std::string text;
        const char* error;
    } cases[] = {
        {"Pass=x\nPass\n", "line 2"},
        {"Passes=x\n", "line 1"},
        {"Pass=xy\n", "line 1"},
        {"Pass=\n", "line 1"},
        {"=x\n", "line 1"},
        {"Pass=F1\n", "line 1"},
        {"Pass=x\nBidTen=\xff\n", "line 2"},
        {std::string("Pass=x\0\n", 8), "line 1"},
    };
    for (const auto& c : cases) {
        TKEYMAP keys;
        const auto error = keys.Parse(c.text);
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
        EXPECT_TRUE(keys.Is(KeyAction::Pass, 'p')) << c.text;
    }
}

// Zero stands for the ten, so 0c is 10 + 5 = 15, and a second j turns a jack into the joker. A new
// rank replaces the one before, which makes 55h the five of hearts, 32. The four of spades is not
// in the pack and names nothing.
TEST(KeyMap, ACardIsNamedByRankThenSuit)
{
    const struct {
        const char* keys;
        int32_t card; // -1: none named
    } cases[] = {
        {"5s", 0},  {"as", 9},   {"0c", 15}, {"4d", 20}, {"AD", 30}, {"4h", 31},
        {"jh", 38}, {"kc", 18},  {"qd", 28}, {"jj", 42}, {"4s", -1}, {"s", -1},
        {"x5s", 0}, {"55h", 32}, {"j", -1},  {"9", -1},  {"ax", -1},
    };
    for (const auto& c : cases) {
        TCARDNAMING naming;
        std::optional<int32_t> named;
        // Each key overwrites the result, so the answer to the last key is the one compared.
        for (const char* k = c.keys; *k; ++k)
            named = naming.Take(*k);
        EXPECT_EQ(named.value_or(-1), c.card) << c.keys;
    }
}

// Gives each test its own program folder with an empty settings folder, and drains old notes so
// that the counts below start from zero. TearDown puts the shared key map back to its defaults.
class KeysFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("carrowby-keys-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "resource" / "settings");
        qz7::SetProgramDirectory(root);
        (void)TakePlayerNotes();
    }
    void TearDown() override
    {
        qz7::SetProgramDirectory({});
        fs::remove_all(root);
        PlayerKeys() = TKEYMAP();
        DefaultSettings();
    }
    fs::path File() const { return root / "resource" / "settings" / "keys.txt"; }
    fs::path root;
};

TEST_F(KeysFile, TheSettingsLoadTheKeysFile)
{
    std::ofstream(File()) << "Pass=Z\n";
    LoadSettings();
    EXPECT_TRUE(PlayerKeys().Is(KeyAction::Pass, 'z'));
    EXPECT_TRUE(TakePlayerNotes().empty());
}

TEST_F(KeysFile, ADamagedFileIsReportedByNameAndTheDefaultsAreUsed)
{
    // Binds another key beforehand, to show that a failed load goes back to the defaults and does
    // not keep the earlier binding.
    PlayerKeys().Bind(KeyAction::Pass, 'Q');
    std::ofstream(File()) << "Pass=Z\nnonsense\n";
    LoadSettings();
    EXPECT_TRUE(PlayerKeys().Is(KeyAction::Pass, 'p'));
    const std::vector<std::string> notes = TakePlayerNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("keys.txt"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("line 2"), std::string::npos) << notes[0];
}

TEST_F(KeysFile, AFileTooLargeOrNotAFileIsReportedToo)
{
    // As text this would be one long, valid comment line, so the note can only be about the size.
    std::ofstream(File()) << std::string(20000, '#');
    LoadKeyMap(File());
    EXPECT_EQ(TakePlayerNotes().size(), 1u);
    fs::remove(File());
    fs::create_directory(File());
    LoadKeyMap(File());
    // Still one note and not two, because taking the notes also empties the list.
    EXPECT_EQ(TakePlayerNotes().size(), 1u);
    EXPECT_TRUE(PlayerKeys().Is(KeyAction::Pass, 'p'));
}

// A missing file is normal and leaves no note, unlike one that exists but cannot be used.
TEST_F(KeysFile, NoFileMeansTheDefaultsSilently)
{
    LoadKeyMap(File());
    EXPECT_TRUE(TakePlayerNotes().empty());
    EXPECT_TRUE(PlayerKeys().Is(KeyAction::PlaceBid, 13));
}

} // namespace
} // namespace carrowby
