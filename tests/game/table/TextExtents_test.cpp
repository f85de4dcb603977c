// Every line of TrueType text the table places, measured with the fonts the
// game ships: its ink must lie wholly on the picture it is drawn on (the
// screen, or the message strip's own picture). A text too wide or too low for
// its place loses the outline of its last letters, or the letters themselves,
// at the edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/table/HandSummary.h"
#include "game/table/HelpScreen.h"
#include "game/table/OptionsScreen.h"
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
    qz7::ColorValue Colour = 0;
    // How strong the ink is at each pixel of the ink's rectangle (0 none,
    // 255 full), row by row; the smoothed edges of the letters are faint.
    std::vector<uint8_t> Mask;
    static constexpr uint8_t Faint = 1;
    static constexpr uint8_t Strong = 128;
    bool InkAt(int32_t x, int32_t y, uint8_t least = Faint) const
    {
        return x >= InkX1 && x <= InkX2 && y >= InkY1 && y <= InkY2 &&
               Mask[static_cast<size_t>((y - InkY1) * (InkX2 - InkX1 + 1) + (x - InkX1))] >= least;
    }
    // Whether ink lies within d pixels (either way, either axis) of the point.
    bool NearInk(int32_t x, int32_t y, int32_t d) const
    {
        for (int32_t dy = -d; dy <= d; ++dy)
            for (int32_t dx = -d; dx <= d; ++dx)
                if (InkAt(x + dx, y + dy))
                    return true;
        return false;
    }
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
        Log.back().Colour = colour;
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
        TPLACEDTEXT placed;
        placed.Scene = Scene;
        placed.Font = Name;
        placed.Text = std::string(text);
        placed.X = x;
        placed.Y = y;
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
        for (int32_t sy = placed.InkY1; sy <= placed.InkY2; ++sy)
            for (int32_t sx = placed.InkX1; sx <= placed.InkX2; ++sx)
                placed.Mask.push_back(static_cast<uint8_t>(
                    std::max<uint32_t>(scratch.GetPixel(sx, sy) != blank ? 1 : 0,
                                       (scratch.Palette.ToRGB(scratch.GetPixel(sx, sy)) >> 16) & 0xFF)));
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
    // Runs a screen that empties the keyboard once it is drawn, pressing
    // the key again every tenth of a second.
    template <class F> void UntilAKeyAfterDrawing(int32_t key, F screen)
    {
        auto pumps = std::make_shared<int32_t>(0);
        Script = [key, pumps](double) {
            if ((*pumps)++ % 6 == 0)
                qz7::PushKey(key);
        };
        screen();
        Script = nullptr;
        qz7::FlushKeys();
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
    // The lines of the scene that do not stand on their stone: around a
    // line's letters and their one-pixel outline, the next pixel out must
    // show the panel's stone, black (the panel's edge) or the outline of a
    // line beside it, never the cloth or a panel's shadow; and a line's
    // letters must not run into the letters of another text on the same
    // row (where both are more than the faint edge of a smoothed letter).
    // Lines one above the other may meet where a descender stands over an
    // ascender, as they do on the preference screens.
    std::string OffTheStone(const std::string& scene) const
    {
        std::vector<const TPLACEDTEXT*> lines;
        for (const TPLACEDTEXT& p : Placed)
            // The outline's draws are black; the line itself is the last.
            if (p.Scene == scene && p.Colour != qz7::MakeRGB(0, 0, 0) && p.Width == ScreenImage().Width &&
                p.InkX1 <= p.InkX2)
                lines.push_back(&p);
        const uint32_t black = ScreenImage().ToTaggedNative(qz7::MakeRGB(0, 0, 0));
        qz7::TIMAGE& stone = *Graphics->StoneTexture;
        const auto nearOther = [&](const TPLACEDTEXT* self, int32_t x, int32_t y) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const TPLACEDTEXT* q) { return q != self && q->NearInk(x, y, 1); });
        };
        std::ostringstream list;
        for (const TPLACEDTEXT* p : lines) {
            int32_t bad = 0;
            std::vector<std::string> touched;
            for (int32_t y = p->InkY1 - 2; y <= p->InkY2 + 2; ++y)
                for (int32_t x = p->InkX1 - 2; x <= p->InkX2 + 2; ++x) {
                    if (p->NearInk(x, y, 1)) {
                        for (const TPLACEDTEXT* q : lines)
                            if (q != p && SameRow(*p, *q) && p->InkAt(x, y, TPLACEDTEXT::Strong) &&
                                q->InkAt(x, y, TPLACEDTEXT::Strong) &&
                                std::find(touched.begin(), touched.end(), q->Text) == touched.end())
                                touched.push_back(q->Text);
                        continue;
                    }
                    if (!p->NearInk(x, y, 2))
                        continue;
                    const uint32_t pixel = At(x, y);
                    if (pixel != black && pixel != PixelOf(stone, x % stone.Width, y % stone.Height) &&
                        !nearOther(p, x, y))
                        ++bad;
                }
            const std::string where =
                scene + ": \"" + p->Text + "\" at " + std::to_string(p->X) + "," + std::to_string(p->Y);
            if (bad > 0)
                list << where << ": " << bad << " pixels around it are off the stone\n";
            for (const std::string& other : touched)
                list << where << " touches \"" << other << "\"\n";
        }
        return list.str();
    }
    static bool SameRow(const TPLACEDTEXT& a, const TPLACEDTEXT& b) { return std::abs(a.Y - b.Y) < 8; }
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

// The screens of stone panels with lines of small text: each line stands
// inside its panel, clear of the panel's edge and of the lines around it.
TEST_F(TextExtentsTest, TextOnStonePanelsStaysOnItsStone)
{
    TGRAPHICS& g = *Graphics;
    const std::vector<std::pair<std::string, std::function<void()>>> scenes = {
        {"help", [&] { UntilAKeyAfterDrawing(Escape, [&] { HelpScreen(g); }); }},
        // K turns to the keys page first; Escape then leaves from there.
        // K turns to the keys page once the help page reads keys (long
        // after its title's fade); its lines are the scene's own.
        {"keys page",
         [&] {
             Scene = "help before the keys page";
             auto pumps = std::make_shared<int32_t>(0);
             Script = [this, pumps](double) {
                 const int32_t n = (*pumps)++;
                 if (n == 60) {
                     Scene = "keys page";
                     qz7::PushKey('k');
                 } else if (n > 120 && n % 6 == 0) {
                     qz7::PushKey(Escape);
                 }
             };
             HelpScreen(g);
             Script = nullptr;
             qz7::FlushKeys();
         }},
        {"options", [&] { UntilAKeyAfterDrawing(Escape, [&] { OptionsScreen(g); }); }},
    };
    for (const auto& [scene, run] : scenes) {
        Scene = scene;
        run();
        EXPECT_TRUE(Saw(scene)) << scene << " placed no text";
        EXPECT_EQ(OffTheStone(scene), "");
    }
    // The summary of a hand with the longest names and figures a game
    // shows, and the final score; each is looked at while it waits, since
    // the hand's panel gives the table back when it goes.
    PlayerNames = {"Marianne", "Octavia", "Rosalind", "Theodora"};
    TableState table{};
    table.Declarer = 1;
    table.Trump = NoSuit;
    table.ContractTricks = 10;
    table.TricksWon = {1, 9};
    const THANDSUMMARY hand{table, ScoreHand(table, -480, -490, 460), {-480, -490}, 460};
    const std::function<void()> review = [] {};
    const std::vector<std::pair<std::string, std::function<void()>>> panels = {
        {"hand summary", [&] { ShowHandSummary(g, hand, review); }},
        {"final score", [&] { ShowFinalScore(g, hand, Outcome::Lost, review); }},
    };
    for (const auto& [scene, run] : panels) {
        Scene = scene;
        std::string off = "not looked at";
        int32_t pumps = 0;
        Script = [&, scene = scene](double) {
            if (++pumps == 10) {
                off = OffTheStone(scene);
                qz7::PushKey(Escape);
            }
        };
        run();
        Script = nullptr;
        EXPECT_TRUE(Saw(scene)) << scene << " placed no text";
        EXPECT_EQ(off, "");
    }
    DefaultNames();
}

} // namespace
} // namespace carrowby::test
