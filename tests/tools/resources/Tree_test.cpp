// The tree the build wrote, read with the game's own code: the card faces
// from the package, backs, cloths and decorations through the image loader,
// the shadows as alpha maps, the sounds through a WAV scan; and a second run
// of the builder writes the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "lib/data/FilePackage.h"
#include "lib/font/Font.h"
#include "lib/image/Image.h"
#include "lib/platform/Sound.h"
#include "tools/resources/Output.h"
#include "tools/resources/Quantise.h"
#include "tools/resources/Tree.h"

using namespace carrowby::resources;
namespace fs = std::filesystem;

namespace {

const std::string Tree = QZ7_RESOURCE_TREE;

// Joins by text alone, so a relative path may step out of a folder with "..", as the cloth test
// does.
std::string In(const std::string& relative)
{
    return Tree + "/" + relative;
}

// The top byte is masked off so that comparisons see just the 24 colour bits. The order is row by
// row.
std::vector<uint32_t> Pixels(qz7::TIMAGE& image)
{
    std::vector<uint32_t> p;
    for (int32_t y = 0; y < image.Height; y++)
        for (int32_t x = 0; x < image.Width; x++)
            p.push_back(image.GetPixel(x, y) & 0xFFFFFF);
    return p;
}

// An image without a key has no transparent pixel, whatever its ColorKey holds. The top byte is
// left out on both sides, since it is no part of the colour.
bool IsKey(qz7::TIMAGE& image, int32_t x, int32_t y)
{
    return image.HasColorKey() && (image.GetPixel(x, y) & 0xFFFFFF) == (image.ColorKey & 0xFFFFFF);
}

// Loads all faces afresh for each test that uses it. A fatal failure in SetUp keeps the test body
// from running, so the tests can index Faces without checking that it is filled.
class CardFaces : public testing::Test {
protected:
    void SetUp() override
    {
        qz7::TFILEPACKAGE package;
        package.LoadFromFile(In("misc/cardface.qz7"));
        // Together with the lookup of each code from 0 to 42, the exact count shows that the
        // package holds no entry beyond the faces.
        ASSERT_EQ(package.Count(), 43);
        for (int32_t card = 0; card <= 42; card++) {
            const int32_t i = package.IndexOf(FaceEntryName(card));
            // Index 0 is taken as "no such name", so it must not be used to fetch a block.
            ASSERT_NE(i, 0) << FaceEntryName(card);
            Faces.push_back(qz7::TIMAGE::CreateFromGIFData(*package.Blocks(i)));
        }
    }
    // The position in the vector is the card code.
    std::vector<std::unique_ptr<qz7::TIMAGE>> Faces;
};

TEST(CardFaceNames, FollowTheCardCodes)
{
    // The names pin both ends of each suit: spades are codes 0 to 9, clubs 10 to 19, diamonds 20
    // to 30, hearts 31 to 41, and 42 is the joker. The black suits thus have ten codes and the red
    // ones eleven.
    const std::map<int32_t, std::string> names = {
        {0, "spade0.gif"},    {9, "spade9.gif"},  {10, "club0.gif"},   {19, "club9.gif"}, {20, "diamon0.gif"},
        {30, "diamon10.gif"}, {31, "heart0.gif"}, {41, "heart10.gif"}, {42, "joker4.gif"}};
    for (const auto& [card, name] : names)
        EXPECT_EQ(FaceEntryName(card), name) << card;
}

TEST_F(CardFaces, AreCardSizedWithTransparentCornersAndAnOpaqueFace)
{
    for (size_t card = 0; card < Faces.size(); card++) {
        qz7::TIMAGE& f = *Faces[card];
        ASSERT_EQ(f.Width, 71) << card;
        ASSERT_EQ(f.Height, 96) << card;
        for (auto [x, y] : {std::pair{0, 0}, {70, 0}, {0, 95}, {70, 95}})
            EXPECT_TRUE(IsKey(f, x, y)) << card << " corner " << x << "," << y;
        // The middle of each edge has to be opaque, so the outline may be cut away at the corners
        // but the card still reaches its full width and height.
        for (auto [x, y] : {std::pair{35, 0}, {0, 48}, {35, 95}, {70, 48}, {35, 1}, {60, 60}})
            EXPECT_FALSE(IsKey(f, x, y)) << card << " at " << x << "," << y;
    }
}

TEST_F(CardFaces, DifferFromEachOtherInMoreThanAFewPixels)
{
    // Each face is converted once up front, because the loop below visits 43 * 42 / 2 = 903 pairs.
    std::vector<std::vector<uint32_t>> pixels;
    for (auto& f : Faces)
        pixels.push_back(Pixels(*f));
    for (size_t a = 0; a < pixels.size(); a++)
        for (size_t b = a + 1; b < pixels.size(); b++) {
            int32_t differ = 0;
            // Needs faces of equal size, as the index runs over the first face's pixels and is
            // used for both.
            for (size_t i = 0; i < pixels[a].size(); i++)
                differ += pixels[a][i] != pixels[b][i] ? 1 : 0;
            // A face has 71 * 96 = 6816 pixels, so the limit is under one percent: enough to catch
            // a face stored twice, or a pair that differs by a few stray pixels.
            EXPECT_GT(differ, 60) << "cards " << a << " and " << b;
        }
}

TEST_F(CardFaces, RedSuitsAreRedAndBlackSuitsDark)
{
    // The small suit sign of the top-left index, at (7, 21).
    for (size_t card = 0; card < 42; card++) {
        const qz7::TRGB c = Faces[card]->Palette.Split(Faces[card]->GetPixel(7, 21));
        // Codes from 20 up are diamonds and hearts.
        if (card >= 20) {
            EXPECT_TRUE(c.R > 150 && c.G < 90) << card;
        } else {
            EXPECT_TRUE(c.R < 90 && c.G < 90 && c.B < 90) << card;
        }
    }
}

struct TPICTUREFILE {
    const char* Path;
    int32_t Width, Height;
    // Whether the file must have a transparent colour; a card back of 64 x 90 must have none.
    bool Keyed;
};

class TreePicture : public testing::TestWithParam<TPICTUREFILE> {};

TEST_P(TreePicture, LoadsWithItsSizeAndKey)
{
    const TPICTUREFILE& f = GetParam();
    const auto image = qz7::TIMAGE::CreateFromFile(In(f.Path));
    EXPECT_EQ(image->Width, f.Width);
    EXPECT_EQ(image->Height, f.Height);
    EXPECT_EQ(image->HasColorKey(), f.Keyed);
}

INSTANTIATE_TEST_SUITE_P(Named, TreePicture,
                         testing::Values(TPICTUREFILE{"cardsets/1logo.gif", 64, 90, false},
                                         TPICTUREFILE{"cardsets/buf_oru.gif", 64, 90, false},
                                         TPICTUREFILE{"cardsets/buf_welt.gif", 64, 90, false},
                                         TPICTUREFILE{"cardsets/buf_numa.gif", 64, 90, false},
                                         TPICTUREFILE{"misc/tessarin.gif", 160, 60, true},
                                         TPICTUREFILE{"misc/cardfram.gif", 71, 96, true},
                                         TPICTUREFILE{"misc/cardthin.gif", 71, 96, true},
                                         TPICTUREFILE{"misc/icon.gif", 64, 64, true}),
                         [](const auto& info) {
                             // gtest accepts just letters, digits and underscores in a test name,
                             // so "misc/icon.gif" becomes "misc_icon_gif".
                             std::string name = info.param.Path;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(CardBacks, AreEnoughForASecondPageInBothSizes)
{
    // Collects the distinct sizes, so that the final count of 2 proves both allowed sizes occur
    // and not just that no other size does.
    std::set<std::pair<int32_t, int32_t>> sizes;
    int32_t count = 0;
    for (const auto& e : fs::directory_iterator(In("cardsets"))) {
        if (e.path().extension() != ".gif")
            continue;
        const auto back = qz7::TIMAGE::CreateFromFile(e.path().string());
        const std::pair size{back->Width, back->Height};
        EXPECT_TRUE(size == std::pair(64, 90) || size == std::pair(69, 94)) << e.path();
        // Edge-to-edge backs round their corners like the card outline over them.
        if (back->Width == 69) {
            EXPECT_TRUE(IsKey(*back, 0, 0)) << e.path();
            // (34, 47) is the middle of a 69 x 94 back, which must be opaque.
            EXPECT_FALSE(IsKey(*back, 34, 47)) << e.path();
        }
        sizes.insert(size);
        count++;
    }
    // More than eight backs are needed for a second page.
    EXPECT_GT(count, 8);
    EXPECT_EQ(sizes.size(), 2u);
}

struct TFRAMEPIXEL {
    const char* File;
    int32_t X, Y;
    bool Transparent;
};

class CardFrame : public testing::TestWithParam<TFRAMEPIXEL> {};

// The frames show the table outside their rounded outline and the back
// inside: the full frame's window is exactly where a 64 x 90 back lies (4, 4)
// to (67, 93), the thin frame's everything inside its one-pixel outline.
TEST_P(CardFrame, ShowsTheBackInsideAndTheTableOutside)
{
    const TFRAMEPIXEL& f = GetParam();
    const auto frame = qz7::LoadImage(In(f.File));
    EXPECT_EQ(IsKey(*frame, f.X, f.Y), f.Transparent) << f.File << " at " << f.X << "," << f.Y;
}

// Most points come in pairs on either side of a border. In the full frame, column 3 is opaque and
// 4 clear, 67 clear and 68 opaque, which leaves 64 clear columns; rows 4 to 93 make 90.
INSTANTIATE_TEST_SUITE_P(
    Pixels, CardFrame,
    testing::Values(
        TFRAMEPIXEL{"misc/cardfram.gif", 0, 0, true}, TFRAMEPIXEL{"misc/cardfram.gif", 70, 95, true},
        TFRAMEPIXEL{"misc/cardfram.gif", 35, 0, false}, TFRAMEPIXEL{"misc/cardfram.gif", 35, 3, false},
        TFRAMEPIXEL{"misc/cardfram.gif", 35, 4, true}, TFRAMEPIXEL{"misc/cardfram.gif", 3, 48, false},
        TFRAMEPIXEL{"misc/cardfram.gif", 4, 48, true}, TFRAMEPIXEL{"misc/cardfram.gif", 67, 48, true},
        TFRAMEPIXEL{"misc/cardfram.gif", 68, 48, false}, TFRAMEPIXEL{"misc/cardfram.gif", 35, 93, true},
        TFRAMEPIXEL{"misc/cardfram.gif", 35, 94, false}, TFRAMEPIXEL{"misc/cardthin.gif", 0, 0, true},
        TFRAMEPIXEL{"misc/cardthin.gif", 70, 95, true}, TFRAMEPIXEL{"misc/cardthin.gif", 35, 0, false},
        TFRAMEPIXEL{"misc/cardthin.gif", 35, 1, true}, TFRAMEPIXEL{"misc/cardthin.gif", 0, 48, false},
        TFRAMEPIXEL{"misc/cardthin.gif", 1, 48, true}, TFRAMEPIXEL{"misc/cardthin.gif", 70, 48, false},
        TFRAMEPIXEL{"misc/cardthin.gif", 35, 95, false}, TFRAMEPIXEL{"misc/cardthin.gif", 35, 48, true}));

TEST(Shadows, CardShadowLiesOnlyBeyondTheCardsRightAndBottomEdges)
{
    const auto map = qz7::LoadAlphaMap(In("misc/cardshad.gif"));
    // The map is the 71 x 96 card plus 8 pixels to the right and 8 below.
    ASSERT_EQ(map->Width, 79);
    ASSERT_EQ(map->Height, 104);
    // Alpha must be exactly zero over the whole card area, or the shadow would darken the card
    // itself.
    for (int32_t y = 0; y < 96; y++)
        for (int32_t x = 0; x < 71; x++)
            ASSERT_EQ(map->GetAlpha(x, y), 0) << x << "," << y;
    // Column 71 and row 96 are the first ones beyond the card, where the shadow must be clearly
    // visible.
    EXPECT_GT(map->GetAlpha(71, 48), 60);
    EXPECT_GT(map->GetAlpha(35, 96), 60);
    // Soft: fading outwards to nothing at the far edge.
    EXPECT_LT(map->GetAlpha(76, 48), map->GetAlpha(72, 48));
    EXPECT_LT(map->GetAlpha(78, 48), 10);
    EXPECT_LT(map->GetAlpha(35, 103), 10);
}

TEST(Shadows, EdgeShadowIsEightRowsFadingDownwards)
{
    const auto map = qz7::LoadAlphaMap(In("misc/shadow.gif"));
    // Asserted first, because the loop below reads rows up to 7.
    ASSERT_EQ(map->Height, 8);
    EXPECT_GT(map->GetAlpha(0, 0), 100);
    // Each row must be strictly lighter than the one above; two equal rows already fail. Just the
    // first column is looked at.
    for (int32_t y = 1; y < 8; y++)
        EXPECT_LT(map->GetAlpha(0, y), map->GetAlpha(0, y - 1)) << y;
    EXPECT_LT(map->GetAlpha(0, 7), 10);
}

// A tile joins itself without a seam when the step across its edge is no
// larger than the steps between neighbouring columns and rows inside it.
double SeamRatio(qz7::TIMAGE& t)
{
    const auto grey = [&t](int32_t x, int32_t y) { return double(t.Palette.GreyLevel(t.GetPixel(x, y))); };
    // Each row and column adds one step to across and its average step to inside, so the two sums
    // compare like with like. A row of greys 0, 10, 20, 30 adds 30 to across and (10 + 10 + 10) /
    // 3 = 10 to inside, a ratio of 3.
    double inside = 0, across = 0;
    for (int32_t y = 0; y < t.Height; y++) {
        across += std::fabs(grey(t.Width - 1, y) - grey(0, y));
        for (int32_t x = 0; x + 1 < t.Width; x++)
            inside += std::fabs(grey(x, y) - grey(x + 1, y)) / (t.Width - 1);
    }
    for (int32_t x = 0; x < t.Width; x++) {
        across += std::fabs(grey(x, t.Height - 1) - grey(x, 0));
        for (int32_t y = 0; y + 1 < t.Height; y++)
            inside += std::fabs(grey(x, y) - grey(x, y + 1)) / (t.Height - 1);
    }
    // A tile of one flat colour has no steps inside; the floor of 1 avoids dividing by zero and
    // gives a ratio of 0.
    return across / std::max(inside, 1.0);
}

TEST(Cloths, FeltAndNineMoreAreSeamlessTiles)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(In("tables")))
        if (e.path().extension() == ".jpg")
            names.insert(e.path().filename().string());
    EXPECT_TRUE(names.count("felt.jpg"));
    // Felt and nine more make ten.
    EXPECT_GE(names.size(), 10u);
    // Added after the count, so that it gets the same seam check without helping to reach the ten.
    // The path leads from the tables folder back into misc.
    names.insert("../misc/stones.jpg");
    for (const std::string& name : names) {
        const auto tile = qz7::TIMAGE::CreateFromFile(In("tables/" + name));
        EXPECT_GE(tile->Width, 64) << name;
        // The edge step may be up to 1.6 times the average inner step, as a textured tile varies
        // from place to place.
        EXPECT_LT(SeamRatio(*tile), 1.6) << name;
    }
}

struct TFONTFILE {
    const char* Name;
    int32_t Size;
};

class Font : public testing::TestWithParam<TFONTFILE> {};

// Each font loads with the game's loader at the size the table uses, draws
// its text, and has its licence beside it.
TEST_P(Font, LoadsAtItsSizeAndDrawsWithItsLicenceBeside)
{
    const TFONTFILE& f = GetParam();
    const std::string path = In(std::string("misc/") + f.Name + ".ttf");
    const auto font = qz7::LoadFont(path, f.Size, f.Size);
    ASSERT_NE(font, nullptr) << path;
    font->SetSmooth(true);
    // The text has 19 characters, so the bounds allow an average advance from about a quarter of
    // the font size to just over the whole of it. At size 16 the width must lie between 80 and
    // 320.
    const int32_t width = font->TextWidth("Odile bids 7 Hearts");
    EXPECT_GT(width, 5 * f.Size);
    EXPECT_LT(width, 20 * f.Size);
    qz7::TIMAGE canvas(400, 60);
    canvas.Clear(qz7::MakeRGB(0, 0, 0));
    font->DrawText(canvas, 2, 2, "Odile bids 7 Hearts", qz7::MakeRGB(255, 255, 255));
    // Counts pixels brighter than half grey on a black canvas. It shows that glyphs were really
    // drawn, since a width alone could come from the metrics of a font with empty outlines.
    int32_t lit = 0;
    for (int32_t y = 0; y < canvas.Height; y++)
        for (int32_t x = 0; x < canvas.Width; x++)
            lit += canvas.Palette.GreyLevel(canvas.GetPixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(lit, 100);
    // The length check rejects an empty or stub licence file.
    EXPECT_GT(ReadInputFile(In(std::string("misc/") + f.Name + "-LICENSE.txt")).size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Table, Font,
                         testing::Values(TFONTFILE{"epic", 21}, TFONTFILE{"fundamnt", 16},
                                         TFONTFILE{"20thfont", 14}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TBUTTONCAPTION {
    const char* Caption;
    int32_t ButtonWidth;
};

// The GUI sets every caption in the medium font and a label cuts what does
// not fit its button less a 4-pixel margin, so the main menu's six captions
// (150-pixel buttons) and the credits' button (120 pixels) must fit whole.
TEST(ButtonFont, FitsEveryMenuCaptionInItsButton)
{
    // The same font and size as in the suite above, smoothed likewise, since smoothing could
    // change the measured widths.
    const auto font = qz7::LoadFont(In("misc/fundamnt.ttf"), 16, 16);
    ASSERT_NE(font, nullptr);
    font->SetSmooth(true);
    const TBUTTONCAPTION captions[] = {
        {"Start New Game", 150}, {"Continue Game", 150}, {"Preferences", 150},    {"Variations", 150},
        {"Credits", 150},        {"Exit Game", 150},     {"Return to Menu", 120},
    };
    // The text may be at most 146 pixels wide in a 150-pixel button and 116 in the 120-pixel one.
    for (const TBUTTONCAPTION& c : captions)
        EXPECT_LE(font->TextWidth(c.Caption), c.ButtonWidth - 4) << c.Caption;
}

class Sound : public testing::TestWithParam<const char*> {};

// Each sound is what the game's WAV scan reads and can play: 16-bit mono PCM
// under two seconds, loud but never at full scale, silent at both ends so
// that starting and stopping make no click.
TEST_P(Sound, ScansAsShortMonoPcmThatNeitherClipsNorClicks)
{
    qz7::TMEMORY file;
    file.LoadFromFile(In(std::string("sound/") + GetParam() + ".wav"));
    const qz7::WaveInfo info = qz7::ScanWave(file);
    // Fatal, because the sample reads below rely on the offsets the scan found.
    ASSERT_TRUE(qz7::PlayableWave(info, file.Size));
    EXPECT_EQ(info.Format.FormatTag, qz7::WaveFormatPcm);
    EXPECT_EQ(info.Format.Channels, 1);
    EXPECT_EQ(info.Format.BitsPerSample, 16);
    // The rate the audio device is opened at, so that playing needs no resampling.
    EXPECT_EQ(info.Format.SamplesPerSec, 44100u);
    // 12 bytes of RIFF header and 8 of chunk header put the format record at 20, so the format
    // chunk must come first in the file.
    EXPECT_EQ(info.FormatStart, 20u);
    // The scan starts the samples 4 bytes into the data chunk and runs to its end.
    EXPECT_EQ(info.DataStart + info.DataLength, uint32_t(file.Size));
    // At 44100 samples of two bytes, a second is 88200 bytes, so the length must lie between 13230
    // and 176400 bytes.
    const double seconds = double(info.DataLength) / info.Format.AvgBytesPerSec;
    EXPECT_LT(seconds, 2.0);
    EXPECT_GT(seconds, 0.15);
    std::vector<int16_t> s;
    // The condition asks for both bytes of a sample, so an odd last byte would be ignored. The
    // cast turns the unsigned word into a signed sample: 0xFFFF becomes -1.
    for (uint32_t at = info.DataStart; at + 1 < info.DataStart + info.DataLength; at += 2)
        s.push_back(int16_t(file.GetWord(int32_t(at))));
    int32_t peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(int32_t(v)));
    // Full scale is 32767, so the loudest sample must stay a little below it and still reach about
    // half.
    EXPECT_LT(peak, 32000);
    EXPECT_GT(peak, 16000);
    // The first four and the last four samples must be near zero. A larger value there would be a
    // jump from silence, which is heard as a click.
    for (size_t i = 0; i < 4; i++) {
        EXPECT_LT(std::abs(s[i]), 200);
        EXPECT_LT(std::abs(s[s.size() - 1 - i]), 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Sound, testing::Values("whoosh", "firework", "ominous", "tada"),
                         [](const auto& info) { return std::string(info.param); });

// Every file below a directory, by path relative to it.
std::map<std::string, TBYTES> Files(const fs::path& root)
{
    std::map<std::string, TBYTES> files;
    // Files lying directly in a folder named "settings" are left out on both sides of the
    // comparison.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().parent_path().filename() != "settings")
            files[fs::relative(e.path(), root).string()] = ReadInputFile(e.path().string());
    return files;
}

TEST(Builder, WritesTheSameBytesAgain)
{
    std::ifstream argsFile(QZ7_RESOURCE_ARGS);
    ASSERT_TRUE(argsFile) << QZ7_RESOURCE_ARGS;
    std::string args, line;
    // The file holds one argument per line. Single quotes keep spaces and shell characters in an
    // argument literal, so the lines must not contain a single quote themselves.
    while (std::getline(argsFile, line))
        args += " '" + line + "'";
    std::string temp = (fs::temp_directory_path() / "carrowby-tree-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so temp holds the real folder name from here on.
    ASSERT_NE(mkdtemp(temp.data()), nullptr);
    // The scratch folder lies beside the output, not inside it, so that its files do not enter the
    // comparison.
    const std::string command = std::string("'") + QZ7_RESOURCE_BUILDER + "' '" + temp +
                                "/resource' --scratch '" + temp + "/work'" + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Both trees are read into memory before the temporary folder is removed.
    const auto again = Files(temp + "/resource");
    const auto built = Files(Tree);
    fs::remove_all(temp);
    // With equal counts, finding each built name in the new tree is enough to show that neither
    // tree has an extra file.
    ASSERT_EQ(again.size(), built.size());
    for (const auto& [name, bytes] : built) {
        ASSERT_TRUE(again.count(name)) << name;
        // Compared as a plain truth value, so that a mismatch prints the file name and not the
        // contents of both files.
        EXPECT_TRUE(again.at(name) == bytes) << name;
    }
}

} // namespace
