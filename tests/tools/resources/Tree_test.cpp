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
#include "lib/image/Image.h"
#include "tools/resources/Output.h"
#include "tools/resources/Quantise.h"
#include "tools/resources/Tree.h"

using namespace carrowby::resources;
namespace fs = std::filesystem;

namespace {

const std::string Tree = QZ7_RESOURCE_TREE;

std::string In(const std::string& relative)
{
    return Tree + "/" + relative;
}

std::vector<uint32_t> Pixels(qz7::TIMAGE& image)
{
    std::vector<uint32_t> p;
    for (int32_t y = 0; y < image.Height; y++)
        for (int32_t x = 0; x < image.Width; x++)
            p.push_back(image.GetPixel(x, y) & 0xFFFFFF);
    return p;
}

bool IsKey(qz7::TIMAGE& image, int32_t x, int32_t y)
{
    return image.HasColorKey() && (image.GetPixel(x, y) & 0xFFFFFF) == (image.ColorKey & 0xFFFFFF);
}

class CardFaces : public testing::Test {
protected:
    void SetUp() override
    {
        qz7::TFILEPACKAGE package;
        package.LoadFromFile(In("misc/cardface.qz7"));
        ASSERT_EQ(package.Count(), 43);
        for (int32_t card = 0; card <= 42; card++) {
            const int32_t i = package.IndexOf(FaceEntryName(card));
            ASSERT_NE(i, 0) << FaceEntryName(card);
            Faces.push_back(qz7::TIMAGE::CreateFromGIFData(*package.Blocks(i)));
        }
    }
    std::vector<std::unique_ptr<qz7::TIMAGE>> Faces;
};

TEST(CardFaceNames, FollowTheCardCodes)
{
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
        for (auto [x, y] : {std::pair{35, 0}, {0, 48}, {35, 95}, {70, 48}, {35, 1}, {60, 60}})
            EXPECT_FALSE(IsKey(f, x, y)) << card << " at " << x << "," << y;
    }
}

TEST_F(CardFaces, DifferFromEachOtherInMoreThanAFewPixels)
{
    std::vector<std::vector<uint32_t>> pixels;
    for (auto& f : Faces)
        pixels.push_back(Pixels(*f));
    for (size_t a = 0; a < pixels.size(); a++)
        for (size_t b = a + 1; b < pixels.size(); b++) {
            int32_t differ = 0;
            for (size_t i = 0; i < pixels[a].size(); i++)
                differ += pixels[a][i] != pixels[b][i] ? 1 : 0;
            EXPECT_GT(differ, 60) << "cards " << a << " and " << b;
        }
}

TEST_F(CardFaces, RedSuitsAreRedAndBlackSuitsDark)
{
    // The small suit sign of the top-left index, at (7, 21).
    for (size_t card = 0; card < 42; card++) {
        const qz7::TRGB c = Faces[card]->Palette.Split(Faces[card]->GetPixel(7, 21));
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
                             std::string name = info.param.Path;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(CardBacks, AreEnoughForASecondPageInBothSizes)
{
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
            EXPECT_FALSE(IsKey(*back, 34, 47)) << e.path();
        }
        sizes.insert(size);
        count++;
    }
    EXPECT_GT(count, 8);
    EXPECT_EQ(sizes.size(), 2u);
}

TEST(CardFrames, ShowTheBackInsideAndTheTableOutside)
{
    const auto frame = qz7::LoadImage(In("misc/cardfram.gif"));
    const auto thin = qz7::LoadImage(In("misc/cardthin.gif"));
    for (qz7::TIMAGE* f : {frame.get(), thin.get()}) {
        EXPECT_TRUE(IsKey(*f, 0, 0));
        EXPECT_TRUE(IsKey(*f, 70, 95));
        EXPECT_TRUE(IsKey(*f, 35, 48));
        EXPECT_FALSE(IsKey(*f, 35, 0));
        EXPECT_FALSE(IsKey(*f, 70, 48));
    }
    // The full frame's white border reaches 3 pixels in; the window starts at 4.
    EXPECT_FALSE(IsKey(*frame, 35, 3));
    EXPECT_TRUE(IsKey(*frame, 35, 4));
    EXPECT_TRUE(IsKey(*thin, 35, 1));
}

TEST(Shadows, CardShadowLiesOnlyBeyondTheCardsRightAndBottomEdges)
{
    const auto map = qz7::LoadAlphaMap(In("misc/cardshad.gif"));
    ASSERT_EQ(map->Width, 79);
    ASSERT_EQ(map->Height, 104);
    for (int32_t y = 0; y < 96; y++)
        for (int32_t x = 0; x < 71; x++)
            ASSERT_EQ(map->GetAlpha(x, y), 0) << x << "," << y;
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
    ASSERT_EQ(map->Height, 8);
    EXPECT_GT(map->GetAlpha(0, 0), 100);
    for (int32_t y = 1; y < 8; y++)
        EXPECT_LT(map->GetAlpha(0, y), map->GetAlpha(0, y - 1)) << y;
    EXPECT_LT(map->GetAlpha(0, 7), 10);
}

// A tile joins itself without a seam when the step across its edge is no
// larger than the steps between neighbouring columns and rows inside it.
double SeamRatio(qz7::TIMAGE& t)
{
    const auto grey = [&t](int32_t x, int32_t y) { return double(t.Palette.GreyLevel(t.GetPixel(x, y))); };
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
    return across / std::max(inside, 1.0);
}

TEST(Cloths, FeltAndNineMoreAreSeamlessTiles)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(In("tables")))
        if (e.path().extension() == ".jpg")
            names.insert(e.path().filename().string());
    EXPECT_TRUE(names.count("felt.jpg"));
    EXPECT_GE(names.size(), 10u);
    names.insert("../misc/stones.jpg");
    for (const std::string& name : names) {
        const auto tile = qz7::TIMAGE::CreateFromFile(In("tables/" + name));
        EXPECT_GE(tile->Width, 64) << name;
        EXPECT_LT(SeamRatio(*tile), 1.6) << name;
    }
}

TEST(Fonts, AreTrueTypeFilesWithTheirLicences)
{
    for (const char* name : {"epic", "fundamnt", "20thfont"}) {
        const TBYTES font = ReadInputFile(In(std::string("misc/") + name + ".ttf"));
        ASSERT_GE(font.size(), 12u) << name;
        // The sfnt version of TrueType outlines.
        EXPECT_EQ(std::vector<uint8_t>(font.begin(), font.begin() + 4), (std::vector<uint8_t>{0, 1, 0, 0}))
            << name;
        EXPECT_GT(ReadInputFile(In(std::string("misc/") + name + "-LICENSE.txt")).size(), 200u) << name;
    }
}

// The sound's samples by a plain walk of the RIFF chunks; empty when the
// file is not the 16-bit mono PCM with a 16-byte format chunk the game reads.
std::vector<int16_t> WaveSamples(const TBYTES& w, int32_t& rate)
{
    const auto u32 = [&w](size_t at) {
        return at + 4 <= w.size() ? uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 | uint32_t(w[at + 2]) << 16 |
                                        uint32_t(w[at + 3]) << 24
                                  : 0u;
    };
    const auto u16 = [&w](size_t at) {
        return at + 2 <= w.size() ? uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 : 0u;
    };
    const auto tag = [&w](size_t at, const char* t) {
        return at + 4 <= w.size() && std::memcmp(&w[at], t, 4) == 0;
    };
    if (!tag(0, "RIFF") || !tag(8, "WAVE") || !tag(12, "fmt ") || u32(16) != 16 || !tag(36, "data"))
        return {};
    if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16 || u32(40) + 44 != w.size() || u32(4) + 8 != w.size())
        return {};
    rate = int32_t(u32(24));
    std::vector<int16_t> s;
    for (size_t at = 44; at + 1 < w.size(); at += 2)
        s.push_back(int16_t(u16(at)));
    return s;
}

TEST(Sounds, AreShortMonoPcmThatNeitherClipsNorClicks)
{
    for (const char* name : {"whoosh", "firework", "ominous", "tada"}) {
        int32_t rate = 0;
        const std::vector<int16_t> s =
            WaveSamples(ReadInputFile(In(std::string("sound/") + name + ".wav")), rate);
        ASSERT_FALSE(s.empty()) << name;
        EXPECT_GE(rate, 11025) << name;
        EXPECT_LT(double(s.size()) / rate, 2.0) << name;
        EXPECT_GT(double(s.size()) / rate, 0.15) << name;
        int32_t peak = 0;
        for (int16_t v : s)
            peak = std::max(peak, std::abs(int32_t(v)));
        EXPECT_LT(peak, 32000) << name;
        EXPECT_GT(peak, 16000) << name;
        // Silent at both ends, so that starting and stopping make no click.
        for (size_t i = 0; i < 4; i++) {
            EXPECT_LT(std::abs(s[i]), 200) << name;
            EXPECT_LT(std::abs(s[s.size() - 1 - i]), 200) << name;
        }
    }
}

// Every file below a directory, by path relative to it.
std::map<std::string, TBYTES> Files(const fs::path& root)
{
    std::map<std::string, TBYTES> files;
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
    while (std::getline(argsFile, line))
        args += " '" + line + "'";
    std::string temp = (fs::temp_directory_path() / "carrowby-tree-XXXXXX").string();
    ASSERT_NE(mkdtemp(temp.data()), nullptr);
    const std::string command = std::string("'") + QZ7_RESOURCE_BUILDER + "' '" + temp +
                                "/resource' --scratch '" + temp + "/work'" + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto again = Files(temp + "/resource");
    const auto built = Files(Tree);
    fs::remove_all(temp);
    ASSERT_EQ(again.size(), built.size());
    for (const auto& [name, bytes] : built) {
        ASSERT_TRUE(again.count(name)) << name;
        EXPECT_TRUE(again.at(name) == bytes) << name;
    }
}

} // namespace
