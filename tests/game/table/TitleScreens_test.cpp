// The title, "Congratulations!", the celebration and the credits screen, on
// the headless table with the driven clock.

#include "game/table/TitleScreens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "game/rules/Random.h"
#include "game/settings/Maker.h"
#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/platform/WebAddress.h"
#include "tests/game/table/SoundCounter.h"
#include "tests/game/table/TableFixture.h"
#include "tests/support/StandInOpener.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

class TitleScreensTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        OpenTable();
        SeedProgramRandom(18);
        Graphics->RestoreWholeTable();
    }
    void TearDown() override
    {
        Gui.reset();
        TableTest::TearDown();
    }
    TGRAPHICS& G() { return *Graphics; }

    // The game's root as the game object builds it: stone buttons in the
    // medium font.
    qz7::TGUI& MakeGui()
    {
        Style = qz7::DefaultGuiStyle;
        Style[qz7::gsButtonFace] = qz7::TiledPaint(*G().StoneTexture);
        Style[qz7::gsButtonFacePressed] = qz7::TiledPaint(*G().StoneTextureDark, 2, 2);
        Style[qz7::gsButtonFrame] = qz7::CustomPaint(qz7::DoubleBevel, 0x02FFFFFF, 0x02000000);
        Gui = qz7::NewGui();
        Gui->SetStyle(&Style);
        Gui->SetFont(G().FontMedium.get());
        return *Gui;
    }

    // Whether some pixel of the rectangle has the colour.
    static bool AnyPixel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, qz7::ColorValue colour)
    {
        const uint32_t want = ScreenImage().ToTaggedNative(colour);
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                if (At(x, y) == want)
                    return true;
        return false;
    }
    // The stone texture as textured text shows it at a screen point.
    uint32_t StoneAt(int32_t x, int32_t y)
    {
        qz7::TIMAGE& stones = *G().StoneTexture;
        return PixelOf(stones, x % stones.Width, y % stones.Height);
    }

    qz7::GuiStyle Style{};
    std::unique_ptr<qz7::TGUI> Gui;
};

// ---- the title ----

TEST_F(TitleScreensTest, TheTitleLeavesTheLargeFontAtItsLoadedSizeAndSmooth)
{
    struct {
        int32_t Size;
        bool Smooth;
    } before[] = {{21, true}, {52, false}, {30, true}, {12, false}};
    for (const auto& b : before) {
        G().FontLarge->SetSize(b.Size, b.Size);
        G().FontLarge->SetSmooth(b.Smooth);
        DrawTitle(G());
        EXPECT_EQ(G().FontLarge->CharWidth, 21) << b.Size;
        EXPECT_EQ(G().FontLarge->CharHeight, 21) << b.Size;
        EXPECT_TRUE(G().FontLarge->IsSmooth()) << b.Size;
    }
}

TEST_F(TitleScreensTest, TheTitleIsStoneOverBlueWithByTheVersionAndTheLogo)
{
    DrawTitle(G());
    qz7::TIMAGE& logo = *G().MakerLogo;
    EXPECT_TRUE(ShowsImage(logo, 320 - logo.Width / 2, 130));
    // "by" and the version are white at 21 pixels, at their places only.
    EXPECT_TRUE(AnyPixel(299, 115, 330, 140, White));
    EXPECT_TRUE(AnyPixel(1, 457, 70, 479, White));
    EXPECT_FALSE(AnyPixel(0, 100, 290, 140, White));
    // The stone face and, round it, the black outline and the deepest copies
    // of the stack, whose blue is 255 x 191 / 256.
    int32_t stone = 0;
    for (int32_t y = 36; y < 100; ++y)
        for (int32_t x = 160; x < 480; ++x)
            stone += At(x, y) == StoneAt(x, y);
    EXPECT_GT(stone, 500);
    EXPECT_TRUE(AnyPixel(160, 20, 480, 110, Black));
    EXPECT_TRUE(AnyPixel(160, 20, 480, 110, qz7::MakeRGB(0, 0, 190)));
    // The smallest and darkest copy shows below the face.
    EXPECT_TRUE(AnyPixel(160, 60, 480, 110, qz7::MakeRGB(0, 0, 30)));
}

TEST_F(TitleScreensTest, CongratulationsAreCentredAtTheFontsCurrentSize)
{
    for (int32_t size : {21, 30}) {
        SCOPED_TRACE(size);
        G().FontLarge->SetSize(size, size);
        ScreenImage().Clear(Black);
        DrawCongratulations(G());
        const int32_t width = G().FontLarge->TextWidth("Congratulations!");
        const int32_t left = 320 - width / 2;
        // Smooth letters blend their edges into the black; their insides are stone.
        int32_t minX = 640, maxX = -1, minY = 480, stone = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (At(x, y) != ScreenImage().ToTaggedNative(Black)) {
                    stone += At(x, y) == StoneAt(x, y);
                    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y);
                }
        EXPECT_GT(stone, 20 * size);
        EXPECT_GE(minX, left - 2);
        EXPECT_LE(minX, left + size / 2);
        EXPECT_LE(maxX, left + width + 2);
        EXPECT_GE(maxX, left + width - size / 2);
        EXPECT_GE(minY, 60);
    }
    G().FontLarge->SetSize(21, 21);
}

// ---- the celebration ----

TEST_F(TitleScreensTest, TheCelebrationEndsOnAPressOrAFreshKeyOnly)
{
    struct {
        const char* Name;
        bool KeyBefore;
        std::vector<TSTEP> Steps;
        double EndsAt;
    } cases[] = {
        {"a key pressed before, then a press", true, {{0.5, 320, 240, true}}, 0.5},
        {"a key during the celebration", false, {{0.4, 600, 10, false, 'x'}}, 0.4},
        {"a key pressed before, then a key", true, {{0.7, 600, 10, false, 27}}, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetMouse(600, 10, false);
        qz7::FlushKeys();
        if (c.KeyBefore)
            qz7::PushKey('k');
        const double start = Now();
        Script = Steps(c.Steps);
        Celebrate(G());
        Script = nullptr;
        EXPECT_GE(Now() - start, c.EndsAt - 1e-9);
        EXPECT_LT(Now() - start, c.EndsAt + 0.12);
        EXPECT_FALSE(qz7::KeyPressed());
        // The table is back: the veil and the fireworks are gone.
        EXPECT_EQ(At(320, 240), ClothAt(320, 240));
        EXPECT_EQ(At(10, 470), ClothAt(10, 470));
    }
}

TEST_F(TitleScreensTest, SevenFireworksSoundAtTheStartAndAgainAsTheyRelaunch)
{
    TFIREWORKSOUND sound(ResourceRoot());
    std::vector<int> playsAt;
    Script = [&](double t) {
        playsAt.push_back(sound.Plays());
        if (t > 12)
            SetMouse(320, 240, true);
    };
    Celebrate(G());
    ASSERT_FALSE(playsAt.empty());
    EXPECT_EQ(playsAt.front(), 7);
    // Each firework falls out of the screen within a few seconds.
    EXPECT_GT(playsAt.back(), 14);
}

TEST_F(TitleScreensTest, TheCelebrationShowsTheVeilTheLogoAndMovingSparks)
{
    G().RestoreWholeTable();
    ScreenImage().FillRectTranslucent(0, 0, 639, 479, qz7::MakeRGB(0, 0, 68), 160);
    const uint32_t veiledCorner = At(639, 479);
    G().RestoreWholeTable();
    // One fingerprint a frame; the pumps of one frame see the same picture.
    std::vector<uint64_t> prints;
    bool logoShown = false;
    Script = [&](double t) {
        if (prints.empty())
            logoShown = ShowsImage(*G().MakerLogo, 188, 380);
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = 0; y < 480; y += 3)
            for (int32_t x = 0; x < 640; x += 3)
                h = (h ^ At(x, y)) * 1099511628211ull;
        if (prints.empty() || prints.back() != h)
            prints.push_back(h);
        if (t > 1.0)
            SetMouse(320, 240, true);
    };
    Celebrate(G());
    EXPECT_TRUE(logoShown);
    // The sparks move every frame: about 1 s of frames, each a new picture.
    EXPECT_GE(prints.size(), 15u);
    EXPECT_NE(veiledCorner, ClothAt(639, 479));
}

// ---- the credits ----

class CreditsTest : public TitleScreensTest {
protected:
    void SetUp() override
    {
        TitleScreensTest::SetUp();
        Opener = std::make_unique<qz7test::TSTANDINOPENER>("carrowby-credits");
    }
    void TearDown() override
    {
        Opener.reset();
        TitleScreensTest::TearDown();
    }

    std::unique_ptr<qz7test::TSTANDINOPENER> Opener;
};

TEST_F(CreditsTest, TheScreenEndsOnTheButtonTheLinkOrAKey)
{
    struct {
        const char* Name;
        std::vector<TSTEP> Steps;
        double EndsAt;
        bool Opens;
    } cases[] = {
        {"the link", {{0.5, 210, 146, true}, {0.6, 210, 146, false}}, 0.5, true},
        {"the link's last pixel",
         {{0.5, 201 + 8 * static_cast<int32_t>(MakerWebAddress.size()), 155, true}},
         0.5,
         true},
        {"Return to Menu, at its release", {{0.5, 320, 455, true}, {0.6, 320, 455, false}}, 0.6, false},
        {"a key", {{0.5, 600, 10, false, 'q'}}, 0.5, false},
        {"a press on the button dragged off it",
         {{0.5, 320, 455, true}, {0.6, 600, 10, true}, {0.7, 600, 10, false}, {1.0, 600, 10, false, 'q'}},
         1.0,
         false},
        {"a press just beside the link",
         {{0.5, 199, 146, true}, {0.6, 199, 146, false}, {1.0, 600, 10, false, 'q'}},
         1.0,
         false},
        // Tab and the arrows move the focus without leaving; Enter or Space
        // press what it shows.
        {"Tab to the button, Enter", {{0.5, 600, 10, false, 9}, {0.7, 600, 10, false, 13}}, 0.7, false},
        {"up to the link, Space",
         {{0.5, 600, 10, false, qz7::KeyUp}, {0.6, 600, 10, false, qz7::KeyUp}, {0.8, 600, 10, false, ' '}},
         0.8,
         true},
        {"Tab to the link, back to the button, Space",
         {{0.5, 600, 10, false, 9},
          {0.6, 600, 10, false, 9},
          {0.7, 600, 10, false, qz7::KeyDown},
          {0.9, 600, 10, false, ' '}},
         0.9,
         false},
    };
    qz7::TGUI& gui = MakeGui();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Opener->Forget();
        SetMouse(600, 10, false);
        qz7::FlushKeys();
        const double start = Now();
        Script = Steps(c.Steps);
        CreditsScreen(G(), gui);
        Script = nullptr;
        EXPECT_GE(Now() - start, c.EndsAt - 1e-9);
        EXPECT_LT(Now() - start, c.EndsAt + 0.12);
        EXPECT_FALSE(qz7::KeyPressed());
        // The button went with the screen, and so did the link's zone.
        EXPECT_EQ(gui.ChildCount(), 0);
        SetMouse(210, 146, false);
        EXPECT_FALSE(qz7::InZoneId(ZoneMakerLink));
        if (c.Opens)
            EXPECT_EQ(Opener->Recorded(), "1\n" + MakerWebAddress + "\n");
        else
            EXPECT_FALSE(Opener->Ran());
    }
}

// The table's bid panel and the credits both number a zone 51 (clubs and
// the link): a press on the clubs button's place in the credits opens
// nothing, and the table finds its clubs button as it left it.
TEST_F(CreditsTest, TheTablesZonesAndTheCreditsZonesNeverAnswerForEachOther)
{
    static_assert(ZoneBidSuit + Clubs == ZoneMakerLink);
    qz7::TGUI& gui = MakeGui();
    // The clubs button where the bid panel draws it.
    G().StoneButton(200, 215, 300, 235, "Clubs", false, ZoneBidSuit + Clubs);
    const TablePoint clubs = {250, 225};
    const TablePoint link = {210, 146};
    SetMouse(clubs.X, clubs.Y, false);
    ASSERT_TRUE(qz7::InZoneId(ZoneBidSuit + Clubs));
    bool clubsInCredits = true, linkInCredits = false;
    auto steps =
        Steps({{0.5, clubs.X, clubs.Y, true}, {0.6, clubs.X, clubs.Y, false}, {1.0, 600, 10, false, 'q'}});
    Script = [&](double t) {
        steps(t);
        if (t > 0.7 && t < 1.0) {
            SetMouse(link.X, link.Y, false);
            linkInCredits = qz7::InZoneId(ZoneMakerLink);
            SetMouse(clubs.X, clubs.Y, false);
            clubsInCredits = qz7::InZoneId(ZoneBidSuit + Clubs);
        }
    };
    CreditsScreen(G(), gui);
    Script = nullptr;
    EXPECT_FALSE(Opener->Ran()) << "the table's clubs button opened the maker's page";
    EXPECT_TRUE(linkInCredits);
    EXPECT_FALSE(clubsInCredits);
    SetMouse(link.X, link.Y, false);
    EXPECT_FALSE(qz7::InZoneId(ZoneMakerLink)) << "the link answers at the table";
    SetMouse(clubs.X, clubs.Y, false);
    EXPECT_TRUE(qz7::InZoneId(ZoneBidSuit + Clubs)) << "the credits took the table's clubs button away";
}

TEST_F(CreditsTest, TheCreditsKeepTheirPlacesAndColours)
{
    qz7::TGUI& gui = MakeGui();
    Script = [&](double t) {
        if (t < 0.5)
            return;
        Script = nullptr;
        qz7::PushKey('q');
        const qz7::ColorValue yellow = qz7::MakeRGB(255, 255, 0);
        EXPECT_TRUE(AnyPixel(40, 60, 200, 74, White));   // PROGRAM DEVELOPMENT
        EXPECT_TRUE(AnyPixel(40, 215, 200, 229, White)); // BETA TESTING
        EXPECT_TRUE(AnyPixel(40, 295, 200, 309, White)); // WITH THANKS TO
        EXPECT_FALSE(AnyPixel(0, 62, 38, 420, White));   // nothing starts left of the headings
        EXPECT_TRUE(AnyPixel(90, 80, 200, 94, yellow));  // a name
        EXPECT_FALSE(AnyPixel(40, 80, 88, 94, yellow));
        EXPECT_TRUE(AnyPixel(105, 95, 200, 109, Gold)); // a description
        EXPECT_FALSE(AnyPixel(40, 95, 103, 109, Gold));
        // Every line ends before the right edge: a longer one runs off the screen.
        EXPECT_FALSE(AnyPixel(632, 60, 639, 420, yellow));
        EXPECT_FALSE(AnyPixel(632, 60, 639, 420, Gold));
        EXPECT_TRUE(AnyPixel(596, 448, 639, 462, White)); // V1.10
        EXPECT_TRUE(AnyPixel(556, 464, 639, 479, White)); // 2003/08/31
        // The link: underlined in yellow between black lines (seen at its
        // end, past the letters, whose feet cross the line).
        const int32_t end = 201 + 8 * static_cast<int32_t>(MakerWebAddress.size());
        EXPECT_EQ(At(end, 155), ScreenImage().ToTaggedNative(yellow));
        EXPECT_EQ(At(end, 154), ScreenImage().ToTaggedNative(Black));
        EXPECT_EQ(At(end, 156), ScreenImage().ToTaggedNative(Black));
        EXPECT_TRUE(ShowsImage(*G().MakerLogo, 367, 20));
        // The button's whole caption fits inside it in the font it is drawn
        // with (a label cuts a caption that does not).
        auto* button = dynamic_cast<qz7::TGUI_BUTTON*>(gui.Child(1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetCaption(), "Return to Menu");
        EXPECT_EQ(button->GetBounds().X1, 260);
        EXPECT_EQ(button->GetBounds().Y2, 470);
        EXPECT_LE(button->GetFont().TextWidth(button->GetCaption()), 380 - 260 - 4);
        // The button's stone face, inside its frame.
        EXPECT_EQ(At(300, 443), StoneAt(300 - 260, 443 - 440));
    };
    CreditsScreen(G(), gui);
}

} // namespace
} // namespace carrowby::test
