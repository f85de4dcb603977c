#pragma once
// The card table on a temporary copy of the resource tree, for the screens
// that change the settings: they write the five settings files, and their
// tests change the picture folders, which the build's own tree must not see.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/settings/GamePaths.h"
#include "game/table/GameSounds.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {

// The preference screen's places: the centres of table thumbnail k, back
// thumbnail i and the name field of a seat.
inline constexpr TablePoint TableThumb(int32_t k)
{
    return {30 + 110 * (k % 4) + 50, 80 + 50 * (k / 4) + 20};
}
inline constexpr TablePoint BackThumb(int32_t i)
{
    return {30 + 50 * i + 25, 268};
}
inline constexpr TablePoint NameField(int32_t seat)
{
    return {180, 374 + 20 * seat};
}

// A click: down at the time, up a twentieth of a second later.
inline void Click(std::vector<TSTEP>& steps, double at, TablePoint p)
{
    steps.push_back({at, p.X, p.Y, true});
    steps.push_back({at + 0.05, p.X, p.Y, false});
}

// A key pressed at the time, the pointer left where the last step put it.
inline void Key(std::vector<TSTEP>& steps, double at, int32_t key, TablePoint rest = {600, 10})
{
    steps.push_back({at, rest.X, rest.Y, false, key});
}

inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScreensTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "carrowby-screensXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        std::filesystem::copy(ResourceRoot() / "resource", Tree(), std::filesystem::copy_options::recursive);
        qz7::SetProgramDirectory(Root);
    }
    void TearDown() override
    {
        UnloadGameSounds();
        TableTest::TearDown();
        std::error_code error;
        std::filesystem::remove_all(Root, error);
    }

    std::filesystem::path Tree() const { return Root / "resource"; }
    std::filesystem::path Tables() const { return Tree() / "tables"; }
    std::filesystem::path Backs() const { return Tree() / "cardsets"; }
    std::filesystem::path SettingsFile(const char* name) const { return Tree() / "settings" / name; }

    // Empties a picture folder of the copy.
    void EmptyFolder(const std::filesystem::path& folder)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // n table pictures t00.jpg, t01.jpg, ... copied in turn from the tree's own.
    void MakeTables(int32_t n)
    {
        std::vector<std::filesystem::path> originals;
        for (const auto& entry : std::filesystem::directory_iterator(ResourceRoot() / "resource" / "tables"))
            originals.push_back(entry.path());
        std::sort(originals.begin(), originals.end());
        EmptyFolder(Tables());
        for (int32_t i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "t%02d.jpg", i);
            std::filesystem::copy_file(originals[static_cast<size_t>(i) % originals.size()], Tables() / name);
        }
    }
    // A card back of one colour under a .gif name (the picture reader takes
    // the file by its first bytes, which say bitmap).
    void WriteBack(const std::string& name, int32_t width, int32_t height, qz7::ColorValue colour)
    {
        qz7::TIMAGE back(width, height);
        back.Clear(colour);
        back.SaveBMP((Backs() / name).string());
    }
    // Whether the rectangle already shows what the drawing draws there:
    // every pixel the same after drawing it again. The screen is left as it was.
    template <class F> static bool AlreadyDrawn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F draw)
    {
        std::unique_ptr<qz7::TIMAGE> before = ScreenImage().CopyRegion(x1, y1, x2, y2);
        draw();
        bool same = true;
        for (int32_t y = y1; y <= y2 && same; ++y)
            for (int32_t x = x1; x <= x2 && same; ++x)
                same = At(x, y) == before->GetPixel(x - x1, y - y1);
        before->Draw(ScreenImage(), x1, y1);
        return same;
    }
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    std::filesystem::path Root;
};

} // namespace carrowby::test
