// The presentation object's start: the display mode from the command line,
// the assets and their fallbacks, the errors of missing files, the fatal
// error box and the switch between window and full screen.

#include "game/table/Graphics.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "game/settings/Notices.h"
#include "lib/core/Errors.h"
#include "lib/data/FilePackage.h"
#include "lib/platform/ShellInternal.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

// Hostile pictures, made here rather than stored: a JPEG whose frame header
// claims a size and that holds nothing else, and a GIF whose screen does.
std::string JpegFrameOnly(uint32_t width, uint32_t height)
{
    const char frame[] = {'\xFF',       '\xD8',           '\xFF',      '\xC0', 0, 11,   8, char(height >> 8),
                          char(height), char(width >> 8), char(width), 1,      1, 0x11, 0, '\xFF',
                          '\xD9'};
    return std::string(frame, sizeof frame);
}
std::string GifScreenOnly(uint32_t width, uint32_t height)
{
    const char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', char(width), char(width >> 8), char(height), char(height >> 8),
        0,   0,   0,   ';'};
    return std::string(gif, sizeof gif);
}
void Replace(const fs::path& file, const std::string& bytes)
{
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << bytes;
}

// Tests that change files call CopyTree before OpenTable and work in their own directory. The
// other tests load from the resource tree the base fixture uses and must leave it alone.
class GraphicsTest : public TableTest {
protected:
    void TearDown() override
    {
        // The override is a global that outlives the test. Left at 8, it would make the next test
        // open its table on a low-colour desktop.
        qz7::DesktopBitsOverride = 0;
        TableTest::TearDown();
        // With an error code the removal reports a failure here instead of throwing out of the
        // teardown. Copy is empty when the test never called CopyTree, and then nothing is
        // removed.
        std::error_code error;
        if (!Copy.empty())
            fs::remove_all(Copy, error);
    }
    // A private copy of the program directory with its resource tree, which
    // the test may change; the table loads from it.
    fs::path CopyTree()
    {
        // The process number and the test name together keep test programs running side by side
        // out of each other's files.
        Copy = fs::temp_directory_path() / ("carrowby-table-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier run that had the same process number has to go first,
        // because copying without an overwrite option fails on files that exist.
        fs::remove_all(Copy);
        fs::create_directories(Copy);
        fs::copy(ResourceRoot() / "resource", Copy / "resource", fs::copy_options::recursive);
        // From here on the table looks for its files in the copy, so this must come before
        // OpenTable. The caller gets the resource directory, not the program directory above it.
        qz7::SetProgramDirectory(Copy);
        return Copy / "resource";
    }
    // Writes a picture of the size, left half red and right half blue, as a
    // BMP file.
    static void WritePicture(const fs::path& path, int32_t width, int32_t height)
    {
        // The corners of a filled rectangle are inclusive, hence the minus ones. At width 64,
        // columns 0 to 31 stay red and 32 to 63 turn blue.
        qz7::TIMAGE picture(width, height);
        picture.Clear(qz7::MakeRGB(255, 0, 0));
        picture.FillRect(width / 2, 0, width - 1, height - 1, qz7::MakeRGB(0, 0, 255));
        picture.SaveBMP(path.string());
    }
    // Gives the colour in the pixel format of the current screen, so that it can be compared with
    // GetPixel and At. The format belongs to the open display, so the tests call it after
    // OpenTable.
    uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
    {
        return ScreenImage().ToTaggedNative(qz7::MakeRGB(r, g, b));
    }

    fs::path Copy;
};

TEST_F(GraphicsTest, TheFirstArgumentChoosesTheDisplayAndIsRemembered)
{
    struct {
        bool savedWindowed;
        std::vector<std::string> arguments;
        bool windowed;
    } cases[] = {
        {false, {"window"}, true},
        {true, {"fullscreen"}, false},
        {false, {"Window"}, false},
        {true, {"Fullscreen"}, true},
        {true, {}, true},
        {false, {}, false},
        {false, {"window", "fullscreen"}, true},
        {false, {"foo", "window"}, false},
        {true, {"foo", "fullscreen"}, true},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        Windowed = c.savedWindowed;
        OpenTable(c.arguments);
        EXPECT_EQ(Windowed, c.windowed) << label;
        EXPECT_EQ(Graphics->IsWindowed(), c.windowed) << label;
        EXPECT_EQ(qz7::GetVideo().ModeWord, c.windowed ? 0x6000100Au : 0x3800300Au) << label;
        EXPECT_EQ(qz7::WindowTitle, "Carrowby");
        EXPECT_EQ(TheGraphics, Graphics.get());
        Graphics.reset();
        EXPECT_FALSE(qz7::VideoExists()) << label;
        EXPECT_EQ(TheGraphics, nullptr);
    }
}

TEST_F(GraphicsTest, TheRealTreeLoadsEveryAsset)
{
    OpenTable();
    TGRAPHICS& g = *Graphics;
    for (int32_t card = 0; card < CardCount; ++card) {
        // An assertion and not an expectation, because the next lines go through the pointer.
        ASSERT_TRUE(g.CardFaces[card]) << card;
        EXPECT_EQ(g.CardFaces[card]->Width, CardWidth) << card;
        EXPECT_EQ(g.CardFaces[card]->Height, CardHeight) << card;
    }
    EXPECT_TRUE(g.CardBack && g.CardFrame && g.CardFrameThin && g.CardShadow && g.TableCloth);
    EXPECT_TRUE(g.StoneTexture && g.StoneTextureDark && g.MakerLogo && g.EdgeShadow);
    EXPECT_TRUE(g.FontLarge && g.FontMedium && g.FontSmall);
    EXPECT_EQ(g.CardFrame->Width, CardWidth);
    EXPECT_EQ(g.CardFrame->Height, CardHeight);
    // The common back is framed at one of its two sizes.
    EXPECT_TRUE((g.CardBack->Width == 64 && g.BackInset == 4) ||
                (g.CardBack->Width == 69 && g.BackInset == 1));
    // The dark stones are the stones under black at alpha 48.
    qz7::TIMAGE expected(g.StoneTexture->Width, g.StoneTexture->Height);
    // The expected picture is made with the library's own drawing calls, so its rounding is the
    // same and the pixels can be compared for equality.
    g.StoneTexture->Draw(expected, 0, 0);
    expected.FillRectTranslucent(0, 0, expected.Width - 1, expected.Height - 1, Black, 48);
    // Every 13th row and 11th column is compared, which samples the whole picture without visiting
    // each pixel.
    for (int32_t y = 0; y < expected.Height; y += 13)
        for (int32_t x = 0; x < expected.Width; x += 11)
            ASSERT_EQ(g.StoneTextureDark->GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
}

TEST_F(GraphicsTest, MissingOptionalPicturesFallBackToPlainOnes)
{
    const fs::path tree = CopyTree();
    fs::remove(tree / "cardsets" / BackFile);
    fs::remove(tree / "tables" / TableFile);
    fs::remove(tree / "cardsets" / SeatBackFiles[2]);
    // Asks for a back of its own for each seat. It is set before the start because the seat backs
    // are loaded there; seat 2 then finds its file gone while seats 1 and 3 find theirs.
    UniqueBacks = true;
    OpenTable();
    TGRAPHICS& g = *Graphics;
    ASSERT_EQ(g.CardBack->Width, 64);
    ASSERT_EQ(g.CardBack->Height, 90);
    EXPECT_EQ(g.BackInset, 4);
    EXPECT_EQ(g.CardBack->GetPixel(30, 40), Rgb(221, 238, 51));
    ASSERT_EQ(g.TableCloth->Width, 64);
    ASSERT_EQ(g.TableCloth->Height, 8);
    EXPECT_EQ(g.TableCloth->GetPixel(10, 5), Rgb(0, 136, 0));
    EXPECT_TRUE(g.SeatBacks[1]);
    EXPECT_FALSE(g.SeatBacks[2]);
    EXPECT_TRUE(g.SeatBacks[3]);

    // The plain back sits inside the frame; seat 2, without a back of its
    // own, shows the common one; the cloth covers the table.
    g.RestoreWholeTable();
    g.DrawCard(2, 300, 200, DrawBack, 0);
    // With the inset of 4, column 35 of the card is column 31 of the plain back, well inside its
    // 64 columns.
    EXPECT_EQ(At(300 + 35, 200 + 48), Rgb(221, 238, 51));
    // Seat 1 still has its own back, so the plain colour must not show here. This proves that the
    // fallback is chosen seat by seat.
    g.DrawCard(1, 100, 200, DrawBack, 0);
    EXPECT_NE(At(100 + 35, 200 + 48), Rgb(221, 238, 51));
    // The plain cloth is only 64 by 8 pixels, so it must have been repeated down the table to
    // reach row 470.
    EXPECT_EQ(At(5, 470), Rgb(0, 136, 0));
}

TEST_F(GraphicsTest, ABackIsUsedAsItIsOrStretchedByItsSize)
{
    const fs::path tree = CopyTree();
    // The two known sizes are kept, each with its own inset. Any other size, larger or smaller, is
    // stretched to 64 by 90 and takes the inset 4, as 100 by 140 and 20 by 30 show.
    struct {
        int32_t width, height;
        int32_t inset, keptWidth, keptHeight;
    } cases[] = {
        {64, 90, 4, 64, 90},
        {69, 94, 1, 69, 94},
        {100, 140, 4, 64, 90},
        {20, 30, 4, 64, 90},
    };
    for (const auto& c : cases) {
        const std::string name = "test" + std::to_string(c.width) + ".bmp";
        WritePicture(tree / "cardsets" / name, c.width, c.height);
        // The start reads the name of the back from here, so each pass sets it before opening its
        // table.
        BackFile = name;
        OpenTable();
        TGRAPHICS& g = *Graphics;
        EXPECT_EQ(g.BackInset, c.inset) << c.width;
        ASSERT_EQ(g.CardBack->Width, c.keptWidth) << c.width;
        ASSERT_EQ(g.CardBack->Height, c.keptHeight) << c.width;
        // Stretched or not, the back keeps its red left and blue right half.
        EXPECT_EQ(g.CardBack->GetPixel(2, 5), Rgb(255, 0, 0)) << c.width;
        // Both samples lie near the outer edges, far from the seam between red and blue, which
        // stretching may shift a little. In a 64 by 90 back this one is (61, 85).
        EXPECT_EQ(g.CardBack->GetPixel(c.keptWidth - 3, c.keptHeight - 5), Rgb(0, 0, 255)) << c.width;
        // On the table the back lies at its inset inside the frame.
        g.RestoreWholeTable();
        g.DrawCard(0, 200, 200, DrawBack, 0);
        EXPECT_EQ(At(200 + g.BackInset + 5, 200 + 40), Rgb(255, 0, 0)) << c.width;
        // Taking off the inset gives column 58 of a 64 wide back, or 63 of a 69 wide one, so a
        // wrong inset or width would show as another colour.
        EXPECT_EQ(At(200 + g.BackInset + c.keptWidth - 6, 200 + 40), Rgb(0, 0, 255)) << c.width;
        Graphics.reset();
    }
}

// A face in the package that cannot be used (damaged, or a screen larger than
// the game's pictures may be) is the white card with its name, like a missing
// one, and the player is told once which; the start goes on.
TEST_F(GraphicsTest, AFaceThatCannotBeUsedIsAWhiteCardAndIsNamed)
{
    const fs::path tree = CopyTree();
    const fs::path packagePath = tree / "misc" / "cardface.qz7";
    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"a screen of 4096 x 4096", GifScreenOnly(4096, 4096)},
        {"a screen of 2049 x 500", GifScreenOnly(2049, 500)},
        {"no GIF at all", "not a picture"},
    };
    qz7::TFILEPACKAGE original;
    original.LoadFromFile(packagePath.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qz7::TFILEPACKAGE changed;
        const fs::path scratch = Copy / "entry.bin";
        for (int32_t i = 1; i <= original.Count(); ++i) {
            const std::string name = original.Entry(i).NameText();
            if (name == "heart10.gif")
                Replace(scratch, c.entry);
            else
                original.Blocks(i)->SaveToFile(scratch.string());
            changed.AddFile(name, scratch.string());
        }
        fs::remove(packagePath);
        changed.SaveToFile(packagePath.string());
        (void)TakePlayerNotes();
        ASSERT_NO_THROW(OpenTable());
        EXPECT_EQ(Graphics->CardFaces[41]->Width, CardWidth);
        EXPECT_EQ(Graphics->CardFaces[41]->GetPixel(60, 80), Rgb(255, 255, 255));
        const std::vector<std::string> notes = TakePlayerNotes();
        ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
        EXPECT_EQ(notes[0].rfind("The card face heart10.gif of resource/misc/cardface.qz7 was skipped: ", 0),
                  0u)
            << notes[0];
        Graphics.reset();
    }
}

TEST_F(GraphicsTest, AFaceMissingFromThePackageIsAWhiteCardWithItsName)
{
    const fs::path tree = CopyTree();
    const fs::path packagePath = tree / "misc" / "cardface.qz7";
    qz7::TFILEPACKAGE original;
    original.LoadFromFile(packagePath.string());
    // Entries are numbered from 1, so a positive index means found. Without this check a renamed
    // entry would leave the package whole and the test would fail later for a less obvious reason.
    ASSERT_GT(original.IndexOf("heart10.gif"), 0);
    // The same package without the ace of hearts.
    qz7::TFILEPACKAGE reduced;
    // AddFile takes a path, so each entry passes through this one file, which the next entry
    // overwrites. It lies inside Copy and goes away with it.
    const fs::path scratch = Copy / "entry.bin";
    for (int32_t i = 1; i <= original.Count(); ++i) {
        const std::string name = original.Entry(i).NameText();
        if (name == "heart10.gif")
            continue;
        original.Blocks(i)->SaveToFile(scratch.string());
        reduced.AddFile(name, scratch.string());
    }
    fs::remove(packagePath);
    reduced.SaveToFile(packagePath.string());

    OpenTable();
    // Index 41 is the card whose entry was left out above.
    qz7::TIMAGE& face = *Graphics->CardFaces[41];
    ASSERT_EQ(face.Width, CardWidth);
    ASSERT_EQ(face.Height, CardHeight);
    const uint32_t white = Rgb(255, 255, 255);
    const uint32_t black = Rgb(0, 0, 0);
    EXPECT_EQ(face.GetPixel(60, 80), white);
    EXPECT_EQ(face.GetPixel(1, 1), white);
    // The name is written in black from (2, 2), one 8 x 16 cell a letter.
    const std::string name = CardName(41);
    // Counts the black pixels in rows 2 to 17, the height of one letter cell. A name of 13 letters
    // would run to column 105, so the loop also stops at the card's edge.
    int32_t inked = 0;
    for (int32_t y = 2; y < 18; ++y)
        for (int32_t x = 2; x < 2 + 8 * static_cast<int32_t>(name.size()) && x < CardWidth; ++x) {
            const uint32_t p = face.GetPixel(x, y);
            EXPECT_TRUE(p == white || p == black) << x << "," << y;
            inked += p == black;
        }
    // Without some ink the colour checks above would pass on a blank white card too.
    EXPECT_GT(inked, 10);
    // The other faces came from the package.
    EXPECT_NE(Graphics->CardFaces[40]->GetPixel(35, 60), Graphics->CardFaces[41]->GetPixel(35, 60));
}

// The deck setting chooses the package the faces are read from; a deck whose
// package is not in the tree falls back to the classic faces.
TEST_F(GraphicsTest, TheDeckSettingChoosesThePackageOfFaces)
{
    const fs::path tree = CopyTree();
    struct {
        int32_t deck;
        bool removed;
        const char* package; // the faces expected
    } cases[] = {
        {DeckClassic, false, "cardface.qz7"},
        {DeckFourColour, false, "cardface-fourcolour.qz7"},
        {DeckLargeIndex, false, "cardface-largeindex.qz7"},
        {7, false, "cardface.qz7"},
        {DeckFourColour, true, "cardface.qz7"},
    };
    for (const auto& c : cases) {
        if (c.removed)
            fs::remove(tree / "misc" / DeckPackageName(c.deck));
        qz7::TFILEPACKAGE package;
        package.LoadFromFile((tree / "misc" / c.package).string());
        CardDeck = c.deck;
        OpenTable();
        // The ten of diamonds differs in every deck.
        const auto expected = qz7::TIMAGE::CreateFromGIFData(*package.Blocks(package.IndexOf("diamon6.gif")));
        qz7::TIMAGE& face = *Graphics->CardFaces[26];
        int32_t differ = 0;
        for (int32_t y = 0; y < CardHeight; ++y)
            for (int32_t x = 0; x < CardWidth; ++x)
                differ += (face.GetPixel(x, y) & 0xFFFFFF) != (expected->GetPixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << c.deck << " " << c.package;
        Graphics.reset();
    }
    CardDeck = DeckClassic;
}

// Only the required files end the start, each named: a missing picture by its
// path; a font by the fixed text and a line naming the font and why; the card
// package as missing; a picture above the game's limit by its name and size.
// Nothing waits on a FIFO in a file's place.
TEST_F(GraphicsTest, ARequiredFileThatCannotBeUsedStopsTheStartWithItsName)
{
    const std::string fonts = "Unable to load required font files\n";
    const auto fifo = [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); };
    const auto text = [](const std::string& bytes) {
        return [bytes](const fs::path& file) { Replace(file, bytes); };
    };
    struct {
        const char* file;
        std::function<void(const fs::path&)> damage; // null: the file is missing
        int32_t code;
        std::string message; // what() in full, or its start when it ends in "..."
    } cases[] = {
        {"misc/stones.jpg", nullptr, qz7::errFileNotFound, "resource/misc/stones.jpg"},
        {"misc/tessarin.gif", nullptr, qz7::errFileNotFound, "resource/misc/tessarin.gif"},
        {"misc/cardfram.gif", nullptr, qz7::errFileNotFound, "resource/misc/cardfram.gif"},
        {"misc/cardthin.gif", nullptr, qz7::errFileNotFound, "resource/misc/cardthin.gif"},
        {"misc/cardshad.gif", nullptr, qz7::errFileNotFound, "resource/misc/cardshad.gif"},
        {"misc/shadow.gif", nullptr, qz7::errFileNotFound, "resource/misc/shadow.gif"},
        {"misc/epic.ttf", nullptr, qz7::errUnknown,
         fonts + "resource/misc/epic.ttf: No such file or directory"},
        {"misc/fundamnt.ttf", nullptr, qz7::errUnknown,
         fonts + "resource/misc/fundamnt.ttf: No such file or directory"},
        {"misc/20thfont.ttf", nullptr, qz7::errUnknown,
         fonts + "resource/misc/20thfont.ttf: No such file or directory"},
        {"misc/fundamnt.ttf", text("not a font"), qz7::errUnknown,
         fonts + "resource/misc/fundamnt.ttf: cannot be opened as a TrueType font"},
        {"misc/epic.ttf", fifo, qz7::errUnknown,
         fonts + "resource/misc/epic.ttf: is a FIFO, not a regular file"},
        {"misc/cardface.qz7", nullptr, qz7::errFileNotFound,
         "resource/misc/cardface.qz7: the card package is missing"},
        {"misc/cardface.qz7", fifo, qz7::errUnknown,
         "resource/misc/cardface.qz7: is a FIFO, not a regular file"},
        {"misc/stones.jpg", text(JpegFrameOnly(4096, 4096)), qz7::errUnknown,
         "resource/misc/stones.jpg: the picture is 4096 x 4096 pixels, larger than the 2048 x 2048 allowed "
         "here"},
        {"misc/tessarin.gif", text(GifScreenOnly(2049, 10)), qz7::errUnknown,
         "resource/misc/tessarin.gif: the picture is 2049 x 10 pixels, larger than the 2048 x 2048 allowed "
         "here"},
        {"misc/shadow.gif", fifo, qz7::errUnknown, "resource/misc/shadow.gif: is a FIFO, not a regular file"},
    };
    const fs::path tree = CopyTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path kept = Copy / "kept";
        fs::rename(tree / c.file, kept);
        if (c.damage)
            c.damage(tree / c.file);
        try {
            OpenTable();
            ADD_FAILURE() << c.file << " was not required";
        } catch (const qz7::EQZ7EXCEPTION& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.file;
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(TheGraphics, nullptr) << c.file;
        qz7::CloseVideo();
        fs::remove(tree / c.file);
        fs::rename(kept, tree / c.file);
    }
}

// Every picture the game has a fallback for, damaged, not a file, or larger
// than the game's pictures may be: the start goes on with the fallback, and
// the player is told once which file was skipped.
TEST_F(GraphicsTest, AnOptionalPictureThatCannotBeUsedFallsBackAndIsNamedOnce)
{
    struct {
        const char* what;
        std::function<std::string()> file; // the picture's path in the tree, from the settings
        std::string bytes;                 // empty: a FIFO
        std::function<void(TGRAPHICS&)> check;
    } cases[] = {
        {"damaged icon", [] { return std::string("misc/icon.gif"); }, "GIF89a but cut", [](TGRAPHICS&) {}},
        {"icon too large", [] { return std::string("misc/icon.gif"); }, GifScreenOnly(4096, 4096),
         [](TGRAPHICS&) {}},
        {"damaged back", [] { return "cardsets/" + BackFile; }, "not a picture",
         [](TGRAPHICS& g) {
             EXPECT_EQ(g.CardBack->GetPixel(30, 40), g.CardBack->ToTaggedNative(PlainBackColour));
         }},
        {"back too large", [] { return "cardsets/" + BackFile; }, GifScreenOnly(2049, 2049),
         [](TGRAPHICS& g) { EXPECT_EQ(g.CardBack->Width, 64); }},
        {"a FIFO as the back", [] { return "cardsets/" + BackFile; }, "",
         [](TGRAPHICS& g) { EXPECT_EQ(g.CardBack->Width, 64); }},
        {"damaged seat back", [] { return "cardsets/" + SeatBackFiles[2]; }, "GIF87a",
         [](TGRAPHICS& g) {
             EXPECT_FALSE(g.SeatBacks[2]);
             EXPECT_TRUE(g.SeatBacks[1]);
         }},
        {"damaged cloth", [] { return "tables/" + TableFile; }, "\xFF\xD8 nothing after",
         [](TGRAPHICS& g) { EXPECT_EQ(g.TableCloth->Width, 64); }},
        {"cloth too large", [] { return "tables/" + TableFile; }, JpegFrameOnly(16384, 16384),
         [](TGRAPHICS& g) { EXPECT_EQ(g.TableCloth->Height, 8); }},
    };
    const fs::path tree = CopyTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UniqueBacks = true;
        const std::string file = c.file();
        const fs::path kept = Copy / "kept";
        fs::rename(tree / file, kept);
        if (c.bytes.empty())
            ASSERT_EQ(mkfifo((tree / file).c_str(), 0600), 0);
        else
            Replace(tree / file, c.bytes);
        (void)TakePlayerNotes();
        ASSERT_NO_THROW(OpenTable());
        c.check(*Graphics);
        const std::vector<std::string> notes = TakePlayerNotes();
        ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
        EXPECT_EQ(notes[0].rfind("The picture ", 0), 0u) << notes[0];
        EXPECT_NE(notes[0].find("resource/" + file + " was skipped: "), std::string::npos) << notes[0];
        Graphics.reset();
        fs::remove(tree / file);
        fs::rename(kept, tree / file);
    }
}

TEST_F(GraphicsTest, ALowColourDesktopShowsTheErrorBoxAndEndsTheProgram)
{
    qz7::DesktopBitsOverride = 8;
    // RunProgram turns the failed start into the exit code 1. The 0 would come back only if the
    // table had opened.
    const int code = qz7::RunProgram([this] {
        OpenTable();
        return 0;
    });
    EXPECT_EQ(code, 1);
    ASSERT_EQ(BoxCalls.size(), 1u);
    EXPECT_EQ(BoxCalls[0].Caption, "Carrowby - Error");
    EXPECT_EQ(
        BoxCalls[0].Text,
        "Your desktop display must be High-colour or better.\nRefer to Windows Help for how to do this.");
    EXPECT_FALSE(Graphics);
}

TEST_F(GraphicsTest, OtherDisplayErrorsReachTheTopLevelUnchanged)
{
    // A full screen of a size the display does not have.
    Windowed = false;
    // With no modes listed, no full screen size can be found, whatever the machine offers.
    qz7::GetModeList().Clear();
    try {
        OpenTable({"fullscreen"});
        ADD_FAILURE() << "no error";
    } catch (const qz7::EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, qz7::errVideoModeUnsupported);
    }
    EXPECT_TRUE(BoxCalls.empty());
}

TEST_F(GraphicsTest, SwitchingTheDisplayKeepsThePicture)
{
    OpenTable();
    TGRAPHICS& g = *Graphics;
    g.RestoreWholeTable();
    g.DrawCard(0, 100, 200, 5, 0);
    g.DrawCard(1, 300, 250, DrawBack, 0);
    // The points take in bare cloth, the face at offsets (35, 48) and (1, 1) from its corner, and
    // the middle of the back at (335, 298).
    const std::vector<std::pair<int32_t, int32_t>> points = {{5, 5},     {135, 248}, {335, 298},
                                                             {600, 470}, {320, 10},  {101, 201}};
    // Kept as RGB because the native value of a colour may change with the mode; the raw pixels
    // could differ although the picture is the same.
    std::vector<uint32_t> before;
    for (auto [x, y] : points)
        before.push_back(qz7::GetVideo().Palette.ToRGB(At(x, y)));

    // Nothing is redrawn by the test after the switch, so the switch itself has to carry the
    // picture over.
    g.SwitchToFullScreen();
    EXPECT_FALSE(Windowed);
    EXPECT_FALSE(g.IsWindowed());
    EXPECT_EQ(qz7::GetVideo().ModeWord, 0x3800300Au);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(qz7::GetVideo().Palette.ToRGB(At(points[i].first, points[i].second)), before[i]) << i;
    // The loaded pictures must follow the screen to its new depth as well, not only the table
    // already drawn.
    EXPECT_EQ(g.StoneTexture->BitsPerPixel, qz7::GetVideo().BitsPerPixel);

    g.SwitchToWindow();
    EXPECT_TRUE(Windowed);
    EXPECT_TRUE(g.IsWindowed());
    // A window reached by switching has another mode word than one opened at the start, which the
    // first test expects to be 0x6000100A.
    EXPECT_EQ(qz7::GetVideo().ModeWord, 0x4000100Au);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(qz7::GetVideo().Palette.ToRGB(At(points[i].first, points[i].second)), before[i]) << i;
    EXPECT_EQ(g.StoneTextureDark->BitsPerPixel, qz7::GetVideo().BitsPerPixel);
}

TEST_F(GraphicsTest, TheCardZonesCoverTheSlotsOfThePlayersHand)
{
    qz7::ClearZones();
    RegisterCardZones();
    // The slots start 20 pixels apart from column 240 and overlap. Slot 10 starts at 420 and still
    // holds 490, while slot 13 starts at 480 and no longer holds 551, so a slot ends 70 columns
    // after its start: 240 to 310 for the first. Row 475 is inside and 476 is not.
    struct {
        int32_t x, y;
        std::vector<int32_t> zones;
    } cases[] = {
        {240, 380, {1}}, {259, 475, {1}}, {260, 380, {1, 2}},           {310, 400, {1, 2, 3, 4}},
        {239, 400, {}},  {250, 476, {}},  {490, 400, {10, 11, 12, 13}}, {551, 400, {}},
    };
    for (const auto& c : cases) {
        SetMouse(c.x, c.y, true);
        std::vector<int32_t> hit;
        // The numbers are collected in rising order, which lets the list be compared directly with
        // the one in the table.
        for (int32_t k = 1; k <= 13; ++k)
            if (qz7::InZoneId(k))
                hit.push_back(k);
        EXPECT_EQ(hit, c.zones) << c.x << "," << c.y;
    }
    // Registering again replaces the zones instead of adding to them.
    const int before = qz7::GetMouse().ZoneCount();
    RegisterCardZones();
    EXPECT_EQ(qz7::GetMouse().ZoneCount(), before);
}

} // namespace
} // namespace carrowby::test
