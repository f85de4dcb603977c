// Every line of TrueType text the table places, measured with the fonts the
// game ships: its ink must lie wholly on the picture it is drawn on (the
// screen, or the message strip's own picture). A text too wide or too low for
// its place loses the outline of its last letters, or the letters themselves,
// at the edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/table/PreferenceScreens.h"
#include "game/table/TitleScreens.h"
#include "game/table/VariationsScreen.h"
#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

// One line of text as it landed: the ink's rectangle on its picture.
struct TPLACEDTEXT {
    std::string Scene;
    std::string Font;
    std::string Text;
    int32_t X = 0, Y = 0;
    int32_t InkX1 = 0, InkY1 = 0, InkX2 = -1, InkY2 = -1;
    int32_t Width = 0, Height = 0; // of the picture drawn on
    bool Inside() const
    {
        return InkX1 > InkX2 || (InkX1 >= 0 && InkY1 >= 0 && InkX2 < Width && InkY2 < Height);
    }
};

// A font that draws through the real one and, for every line, draws it once
// more alone on a scratch picture to find where its ink lands.
class TMEASUREDFONT : public qz7::TFONT {
public:
    TMEASUREDFONT(std::unique_ptr<qz7::TFONT> inner, std::string name, std::vector<TPLACEDTEXT>& log,
                  const std::string& scene)
        : TFONT(inner->CharWidth, inner->CharHeight), Inner(std::move(inner)), Name(std::move(name)),
          Log(log), Scene(scene)
    {
        Mirror();
    }
    std::unique_ptr<qz7::TFONT> Release() { return std::move(Inner); }

    void SetSize(int32_t width, int32_t height) override
    {
        if (Inner)
            Inner->SetSize(width, height);
        Mirror();
    }
    void SetFontFlag(uint32_t mask, bool on) override
    {
        Inner->SetFontFlag(mask, on);
        Mirror();
    }
    int32_t TextHeight(std::string_view text) override { return Inner->TextHeight(text); }
    int32_t TextWidth(std::string_view text) override { return Inner->TextWidth(text); }
    void DrawText(qz7::TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                  qz7::ColorValue colour) override
    {
        Measure(image, x, y, text);
        Inner->DrawText(image, x, y, text, colour);
    }
    void DrawTextTextured(qz7::TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                          qz7::TIMAGE& texture, int32_t tx, int32_t ty) override
    {
        Measure(image, x, y, text);
        Inner->DrawTextTextured(image, x, y, text, texture, tx, ty);
    }

private:
    void Mirror()
    {
        if (!Inner)
            return;
        CharWidth = Inner->CharWidth;
        CharHeight = Inner->CharHeight;
        FontFlags = Inner->FontFlags;
    }
    void Measure(qz7::TIMAGE& image, int32_t x, int32_t y, std::string_view text)
    {
        // Room on every side for glyphs that reach left of or above their
        // origin, or past the advance.
        const int32_t pad = 2 * std::max(CharHeight, 16);
        qz7::TIMAGE scratch(Inner->TextWidth(text) + 2 * pad, Inner->TextHeight(text) + 2 * pad);
        scratch.Clear(qz7::MakeRGB(0, 0, 0));
        Inner->DrawText(scratch, pad, pad, text, qz7::MakeRGB(255, 255, 255));
        const uint32_t blank = scratch.GetPixel(0, 0);
        TPLACEDTEXT placed{Scene, Name, std::string(text), x, y};
        placed.InkX1 = scratch.Width;
        placed.InkY1 = scratch.Height;
        for (int32_t sy = 0; sy < scratch.Height; ++sy)
            for (int32_t sx = 0; sx < scratch.Width; ++sx)
                if (scratch.GetPixel(sx, sy) != blank) {
                    placed.InkX1 = std::min(placed.InkX1, sx);
                    placed.InkY1 = std::min(placed.InkY1, sy);
                    placed.InkX2 = std::max(placed.InkX2, sx);
                    placed.InkY2 = std::max(placed.InkY2, sy);
                }
        placed.InkX1 += x - pad;
        placed.InkX2 += x - pad;
        placed.InkY1 += y - pad;
        placed.InkY2 += y - pad;
        placed.Width = image.Width;
        placed.Height = image.Height;
        Log.push_back(placed);
    }

    std::unique_ptr<qz7::TFONT> Inner;
    std::string Name;
    std::vector<TPLACEDTEXT>& Log;
    const std::string& Scene;
};

class TextExtentsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
        Style = qz7::DefaultGuiStyle;
        Gui = qz7::NewGui();
        Gui->SetStyle(&Style);
        Gui->SetFont(Graphics->FontMedium.get());
        // The medium font is the GUI's, which fits every caption to its
        // element; the table places its own texts in the other two.
        Measure(Graphics->FontLarge, "large");
        Measure(Graphics->FontSmall, "small");
    }
    void TearDown() override
    {
        Gui.reset();
        ScreensTest::TearDown();
    }
    void Measure(std::unique_ptr<qz7::TFONT>& font, const char* name)
    {
        font = std::make_unique<TMEASUREDFONT>(std::move(font), name, Placed, Scene);
    }
    // Runs a screen that ends on a key, pressing it at the first pump.
    template <class F> void UntilAKey(int32_t key, F screen)
    {
        bool pressed = false;
        Script = [&](double) {
            if (!pressed)
                qz7::PushKey(key);
            pressed = true;
        };
        screen();
        Script = nullptr;
    }
    std::string Outside() const
    {
        std::ostringstream list;
        for (const TPLACEDTEXT& p : Placed)
            if (!p.Inside())
                list << p.Scene << ": \"" << p.Text << "\" (" << p.Font << ") at " << p.X << "," << p.Y
                     << ": ink " << p.InkX1 << ".." << p.InkX2 << " x " << p.InkY1 << ".." << p.InkY2
                     << " on " << p.Width << " x " << p.Height << "\n";
        return list.str();
    }
    bool Saw(const std::string& scene) const
    {
        return std::any_of(Placed.begin(), Placed.end(),
                           [&](const TPLACEDTEXT& p) { return p.Scene == scene; });
    }

    std::string Scene;
    std::vector<TPLACEDTEXT> Placed;
    qz7::GuiStyle Style{};
    std::unique_ptr<qz7::TGUI> Gui;
};

constexpr int32_t Escape = 27;

// The messages of a game with the longest of the default names where a name
// is part of one, the panels' prompts and the screens' titles.
std::vector<std::string> StripMessages()
{
    std::string longest;
    for (const std::string& name : PlayerNames)
        if (name.size() > longest.size())
            longest = name;
    return {"YOU HAVE WON!",
            "YOU HAVE LOST!",
            "Shuffling...",
            "Dealing...",
            longest + " to open",
            "Player Calls Mulligan",
            longest + " passes",
            longest + " - Misere",
            longest + " - 10 No Trumps",
            longest + " - 10 Diamonds",
            longest + " won the bid",
            "You win the kitty",
            "No winner - No Trumps.",
            longest + " to lead",
            "You win the trick",
            "Partner wins the trick",
            "Opponent wins the trick",
            "You made the bid!",
            "You lost the bid!",
            "Opponent made bid",
            "Opponent lost bid",
            "Place a bid",
            "Play A Card",
            "Cannot play this",
            "Discard 3 cards",
            "Discard 1 card",
            "Loading",
            "PREFERENCES",
            "CREDITS",
            "Variations"};
}

TEST_F(TextExtentsTest, EveryPlacedTextLiesWhollyOnItsPicture)
{
    TGRAPHICS& g = *Graphics;
    Scene = "title";
    g.RestoreWholeTable();
    DrawTitle(g);
    Scene = "congratulations";
    DrawCongratulations(g);
    Scene = "credits";
    UntilAKey(' ', [&] { CreditsScreen(g, *Gui); });
    Scene = "message strip";
    for (const std::string& message : StripMessages())
        g.ShowMessage(message, false);
    TableState table{};
    DealCards(table, ProgramRandom());
    SeatBids bids{};
    ResetBids(bids);
    Scene = "bid panel";
    UntilAKey(Escape, [&] { EXPECT_EQ(g.BidPanel(bids, table, CurrentVariations()), PanelEscape); });
    Scene = "preferences";
    UntilAKey(Escape, [&] { PreferencesScreen(g); });
    Scene = "variations";
    UntilAKey(Escape, [&] { VariationsScreen(g, *Gui); });
    for (const char* scene :
         {"title", "congratulations", "credits", "message strip", "bid panel", "preferences", "variations"})
        EXPECT_TRUE(Saw(scene)) << scene << " placed no text";
    EXPECT_EQ(Outside(), "");
}

} // namespace
} // namespace carrowby::test
