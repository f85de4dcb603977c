// The screens behind the main menu as a player reaches them: the preference
// screen opened from the menu, its choices on the menu's table once it is
// left, in the five settings files, and on the next start of the game.

#include <algorithm>
#include <fstream>
#include <functional>

#include "game/rules/Cards.h"
#include "game/settings/Settings.h"
#include "game/table/PreferenceScreens.h"
#include "tests/game/app/MenuFixture.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

class MenuScreensTest : public MenuTest {
protected:
    // Whether the screen shows the cloth tiled from its corner over the
    // rectangle, at a grid of points.
    static bool ShowsCloth(qz7::TIMAGE& cloth, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        for (int32_t y = y1; y <= y2; y += 3)
            for (int32_t x = x1; x <= x2; x += 7)
                if (At(x, y) != PixelOf(cloth, x % cloth.Width, y % cloth.Height))
                    return false;
        return true;
    }
    static bool SamePixels(qz7::TIMAGE& a, qz7::TIMAGE& b)
    {
        if (a.Width != b.Width || a.Height != b.Height)
            return false;
        for (int32_t y = 0; y < a.Height; ++y)
            for (int32_t x = 0; x < a.Width; ++x)
                if (a.Palette.ToRGB(a.GetPixel(x, y)) != b.Palette.ToRGB(b.GetPixel(x, y)))
                    return false;
        return true;
    }
};

TEST_F(MenuScreensTest, PreferencesFromTheMenuChangeTheClothTheBackAndANameForGood)
{
    OpenGame();
    const std::vector<std::string> tables = PictureNames(Tables(), ".jpg");
    std::vector<std::string> backs = PictureNames(Backs(), ".gif");
    std::sort(backs.begin(), backs.end());
    // The first pictures of each page that are not the current ones (the
    // table list comes in the folder's order).
    int32_t table = 0, back = 0;
    while (table < 7 && tables[static_cast<size_t>(table)] == TableFile)
        ++table;
    while (back < 7 && backs[static_cast<size_t>(back)] == BackFile)
        ++back;
    const std::string newTable = tables.at(static_cast<size_t>(table));
    const std::string newBack = backs.at(static_cast<size_t>(back));
    ASSERT_NE(newTable, TableFile);
    ASSERT_NE(newBack, BackFile);

    std::vector<TSTEP> steps;
    Click(steps, 0.2, MenuButton(MenuPreferences));
    Click(steps, 1.0, TableThumb(table));
    Click(steps, 1.3, BackThumb(back));
    Click(steps, 1.6, NameField(0));
    double t = 1.8;
    for (int32_t i = 0; i < 6; ++i)
        Key(steps, t += 0.05, KeyBackspace);
    for (char c : std::string("Ada"))
        Key(steps, t += 0.05, c);
    Key(steps, 2.6, KeyEnter);
    Click(steps, 3.5, MenuButton(MenuExit));
    Driver.Play(steps);
    // Back on the menu, the bottom of the table between the tumbling cards
    // shows the new cloth.
    bool clothOnMenu = false;
    auto drive = Script;
    Script = [&, drive](double now) {
        drive(now);
        if (now > 3.3 && now < 3.4)
            clothOnMenu = ShowsCloth(*Game->Graphics->TableCloth, 200, 465, 460, 478);
    };
    Game->RunMainMenu();
    EXPECT_LT(Now(), 4.0) << "Exit Game left the menu";

    EXPECT_EQ(TableFile, newTable);
    EXPECT_EQ(BackFile, newBack);
    EXPECT_EQ(PlayerNames[0], "Ada");
    EXPECT_TRUE(clothOnMenu);
    EXPECT_EQ(ReadText(SettingsFile("players.txt")), "Ada\nOdile\nRuna\nTobin\n");
    EXPECT_EQ(ReadText(SettingsFile("graphics.txt")), newTable + "\n" + newBack + "\n");
    for (const char* file : {"miscpref.txt", "cusbacks.txt", "variants.txt"})
        EXPECT_TRUE(fs::is_regular_file(SettingsFile(file))) << file;

    // The next start of the game reads them back and lays the chosen cloth.
    Game.reset();
    DefaultSettings();
    OpenGame();
    EXPECT_EQ(TableFile, newTable);
    EXPECT_EQ(BackFile, newBack);
    EXPECT_EQ(PlayerNames[0], "Ada");
    const auto cloth = qz7::TIMAGE::CreateFromFile((Tables() / newTable).string());
    EXPECT_TRUE(SamePixels(*Game->Graphics->TableCloth, *cloth));
}

// A save that the settings folder refuses (a read-only file, a link in a
// file's place) never ends the game: the player is told which file, the
// settings changed on the screen stay in force, the files stay as they were,
// and the hand in progress is there to be continued.
TEST_F(MenuScreensTest, ASaveThatFailsIsToldAndTheHandInProgressGoesOn)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"read-only", [](const fs::path& file) { fs::permissions(file, fs::perms(0444)); }},
        {"a link",
         [](const fs::path& file) {
             fs::rename(file, file.string() + ".real");
             fs::create_symlink(file.filename().string() + ".real", file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path players = SettingsFile("players.txt");
        fs::remove(players);
        std::ofstream(players) << "Old\n";
        c.spoil(players);
        DefaultSettings();
        OpenGame();
        DealCards(Game->Table, ProgramRandom());
        Game->Phase = PhaseBidding;
        Game->ScoreUs = 120;
        const TableState hand = Game->Table;
        BoxCalls.clear();

        std::vector<TSTEP> steps;
        Click(steps, 0.2, MenuButton(MenuPreferences));
        Click(steps, 1.0, NameField(1));
        for (char ch : std::string("Zed"))
            Key(steps, 1.2, ch);
        Key(steps, 1.6, KeyEnter);
        Key(steps, 2.2, KeyEnter);
        Click(steps, 3.0, MenuButton(MenuExit));
        Driver.Play(steps);
        ASSERT_NO_THROW(Game->RunMainMenu());

        ASSERT_EQ(BoxCalls.size(), 1u);
        EXPECT_EQ(BoxCalls[0].Caption, "Carrowby");
        EXPECT_NE(BoxCalls[0].Text.find(players.string() + ": "), std::string::npos) << BoxCalls[0].Text;
        EXPECT_NE(PlayerNames[1].find("Zed"), std::string::npos) << "the new name stays in force";
        EXPECT_EQ(ReadText(players), "Old\n");
        EXPECT_EQ(Game->Phase, PhaseBidding);
        EXPECT_EQ(Game->ScoreUs, 120);
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(Game->Table.Hands[seat].Cards, hand.Hands[seat].Cards) << seat;
        Game.reset();
        if (!fs::is_symlink(players))
            fs::permissions(players, fs::perms(0644));
    }
}

// Files passed over at the start (a settings file that is a folder, a damaged
// back, a damaged icon) are told in one box titled after the game once the
// table is up, each on a line of its own; the game starts all the same.
TEST_F(MenuScreensTest, FilesPassedOverAtTheStartAreToldOnceInOneBox)
{
    fs::remove(SettingsFile("variants.txt"));
    fs::create_directory(SettingsFile("variants.txt"));
    std::ofstream(Backs() / BackFile, std::ios::binary) << "not a picture";
    std::ofstream(Tree() / "misc" / "icon.gif", std::ios::binary) << "GIF89a";
    BoxCalls.clear();
    OpenGame();
    ASSERT_EQ(BoxCalls.size(), 1u);
    EXPECT_EQ(BoxCalls[0].Caption, "Carrowby");
    const std::string& text = BoxCalls[0].Text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    for (const std::string& name : {std::string("settings/variants.txt: "),
                                    std::string("misc/icon.gif was skipped"), "cardsets/" + BackFile})
        EXPECT_NE(text.find(name), std::string::npos) << name << " in " << text;
    EXPECT_EQ(Game->Graphics->CardBack->Width, 64);
}

} // namespace
} // namespace carrowby::test
