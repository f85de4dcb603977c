/*
 * Checks the image type from creation through pixel access, clipping, change tracking, copying and
 * locking to loading from files. Most tests build a small image, write colours through one call
 * and read them back through another, or compare the raw bytes. A colour with top byte 2 is RGB
 * still to be converted, while top byte 1 marks a value already in the image's own format. The
 * display surface, the text function and the program directory are shared by the whole process, so
 * a test that sets one has to put it back before the next test runs.
 */
#include "lib/image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using testing::MakeImage;

TEST(Image, CreateWithoutDisplayIs32Bit)
{
    // A new image takes its format from the display surface, so the 32-bit defaults below hold
    // only while none is installed. A display left behind by another test would stop this one
    // here.
    ASSERT_EQ(DisplaySurface(), nullptr);
    TIMAGE image(640, 480);
    EXPECT_EQ(image.BitsPerPixel, 32);
    EXPECT_EQ(image.BytesPerPixel, 4);
    EXPECT_EQ(image.PixelShift, 2);
    // The pitch is in bytes: 640 pixels of 4 bytes give 2560.
    EXPECT_EQ(image.Pitch, 2560);
    EXPECT_EQ(image.DataSize, 2560 * 480);
    EXPECT_EQ(image.Pixels.Size, image.DataSize);
    EXPECT_EQ(image.Palette.FormatCode, FormatCode32);
    EXPECT_EQ(image.GetClip().X2, 639);
    EXPECT_EQ(image.LockCount, 0);
    // The initial key is 0x01FFFF00 and inactive; setting a key activates it.
    EXPECT_EQ(image.ColorKey, 0x01FFFF00u);
    EXPECT_FALSE(image.HasColorKey());
    // Black carries no colour bits, so once converted only the tag is left, and the stored key
    // equals NativeTag.
    image.SetColorKey(0x02000000);
    EXPECT_TRUE(image.HasColorKey());
    EXPECT_EQ(image.ColorKey, NativeTag);
}

TEST(Image, CreateTakesTheDisplayFormat)
{
    struct {
        testing::TFORMAT Format;
        int32_t Bytes, Shift;
    } cases[] = {{testing::Format565, 2, 1}, {testing::Format555, 2, 1}, {testing::Format332, 1, 0}};
    for (const auto& c : cases) {
        testing::TDISPLAYFORMAT display(c.Format);
        // The entry has to be set before the image is made, because the image picks up the
        // display's palette in its constructor.
        display.Display.Palette.SetEntry(9, 0x02FFFFFF);
        TIMAGE image(3, 2);
        EXPECT_EQ(image.BitsPerPixel, c.Format.BitsPerPixel);
        EXPECT_EQ(image.BytesPerPixel, c.Bytes);
        EXPECT_EQ(image.PixelShift, c.Shift);
        // Rows are not padded: three pixels take 6 bytes at 16 or 15 bits and 3 bytes at 8 bits.
        EXPECT_EQ(image.Pitch, 3 * c.Bytes);
        EXPECT_EQ(image.Palette.FormatCode, display.Display.Palette.FormatCode);
        EXPECT_EQ(image.Palette.GetEntry(9), display.Display.Palette.GetEntry(9));
    }
}

TEST(Image, SizesBeyondTheLimitAreRefused)
{
    for (auto [w, h] : {std::pair{MaxImageSide + 1, 1}, {1, MaxImageSide + 1}, {-1, 4}, {4, -3}}) {
        try {
            TIMAGE image(w, h);
            FAIL() << w << " x " << h;
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_EQ(e.ErrorCode, errOutOfMemory);
        }
        // Reformat has to refuse the same sizes as the constructor, so it is tried on an image
        // that starts out valid.
        TIMAGE image(1, 1);
        EXPECT_THROW(image.Reformat(w, h), EQZ7EXCEPTION);
    }
    // The limit itself is still allowed; only one more is refused.
    TIMAGE edge(MaxImageSide, 1);
    EXPECT_EQ(edge.Width, MaxImageSide);
}

TEST(Image, ToNativeAndRGBToNative)
{
    auto image = MakeImage(testing::Format565, 2, 2);
    // In 5:6:5, red 255 becomes 31, green 128 becomes 32 and blue 64 becomes 8, so the result is
    // 0xF800 + 0x0400 + 0x0008 = 0xFC08.
    EXPECT_EQ(image->ToNative(0x02FF8040), 0xFC08u);
    EXPECT_EQ(image->ToNative(0x01FFFFFF), 0xFFFFFFu); // tagged: never converted
    EXPECT_EQ(image->ToTaggedNative(0x04000009), image->Palette.ToTaggedNative(0x025050FF));
    EXPECT_EQ(image->RGBToNative(255, 255, 255), 0x0100FFFFu);
}

TEST(Image, SetClipLimitsToTheImage)
{
    TIMAGE image(640, 480);
    // Clip corners are inclusive, so the far corner is cut to width - 1 and height - 1, here 639
    // and 479.
    image.SetClip(-5, -5, 10000, 10000);
    EXPECT_EQ(image.ClipX1, 0);
    EXPECT_EQ(image.ClipY1, 0);
    EXPECT_EQ(image.ClipX2, 639);
    EXPECT_EQ(image.ClipY2, 479);
    image.SetClip(10, 20, 30, 40);
    int32_t x1 = 0, y1 = 25, x2 = 35, y2 = 30;
    // The arguments are changed in place to the overlap with the clip: x goes from 0..35 to
    // 10..30, while y 25..30 already lies inside 20..40 and stays.
    image.ClampToClip(x1, y1, x2, y2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(y1, 25);
    EXPECT_EQ(x2, 30);
    EXPECT_EQ(y2, 30);
}

TEST(Image, PutPixelAndGetPixelPerFormat)
{
    for (const auto& f : testing::AllFormats) {
        SCOPED_TRACE(f.Name);
        auto image = MakeImage(f, 4, 3);
        image->Clear(0x02000000);
        image->PutPixel(2, 1, 0x02FFFFFF);
        // White has a different native value in each format, so the expected value comes from the
        // image's own conversion and not from a constant.
        EXPECT_EQ(image->GetPixel(2, 1), image->ToTaggedNative(0x02FFFFFF));
        EXPECT_EQ(image->GetPixel(1, 1), NativeTag);
        // One full row plus two pixels: 8 + 4 = 12 bytes in the 16-bit format, 4 + 2 = 6 in the
        // 8-bit one.
        EXPECT_EQ(image->PixelOffset(2, 1), image->Pitch + 2 * image->BytesPerPixel);
        EXPECT_EQ(image->PixelAddress(2, 1), image->Pixels.Address + image->PixelOffset(2, 1));
    }
}

TEST(Image, PutPixelOutsideTheClipChangesAndMarksNothing)
{
    TIMAGE image(8, 4);
    image.Clear(0x02000000);
    image.SetClip(1, 1, 5, 2);
    image.SetImageFlag(ifTrackChanges, true);
    // Switching tracking on marks all rows as changed, so the spans must be emptied before the
    // test can tell that nothing was marked.
    image.ResetChanges();
    const auto before = testing::Bytes(image);
    // Column 6 is still inside the 8-pixel image and row 0 below is too, so it is the clip that
    // stops these writes, not the image edge.
    image.PutPixel(image.ClipX2 + 1, 1, 0x02FFFFFF);
    image.PutPixel(3, 0, 0x02FFFFFF);
    EXPECT_EQ(testing::Bytes(image), before);
    // A span whose MinX is greater than its MaxX is empty.
    for (const TCHANGESPAN& s : testing::Spans(image))
        EXPECT_GT(s.MinX, s.MaxX);
    EXPECT_EQ(image.GetPixel(0, 0), NativeTag); // outside the clip rectangle
}

TEST(Image, ChangeTracking)
{
    TIMAGE image(10, 4);
    image.SetImageFlag(ifTrackChanges, true);
    ASSERT_NE(image.ChangeTable, nullptr);
    // One span for each of the 4 rows, 8 bytes apiece.
    EXPECT_EQ(image.ChangeTable->Size, 4 * 8);
    for (const TCHANGESPAN& s : testing::Spans(image))
        EXPECT_EQ(s, (TCHANGESPAN{0, 9})); // switching on marks everything
    image.ResetChanges();
    // An empty span is {width, 0}: the first mark then lowers MinX and raises MaxX without a
    // special case.
    for (const TCHANGESPAN& s : testing::Spans(image))
        EXPECT_EQ(s, (TCHANGESPAN{10, 0}));
    image.MarkChanged(3, 1, 5, 2);
    // Row 2 already holds 3..5, and adding 1..2 widens it to 1..5. A row keeps a single span, so
    // marks that lie apart would also take in the pixels between them.
    image.MarkChanged(1, 2, 2, 2);
    EXPECT_EQ(testing::Spans(image), (std::vector<TCHANGESPAN>{{10, 0}, {3, 5}, {1, 5}, {10, 0}}));
    // Marks are cut to the image, so coordinates far outside give full rows and do not write past
    // the table.
    image.MarkChanged(-10, -10, 5000, 5000);
    for (const TCHANGESPAN& s : testing::Spans(image))
        EXPECT_EQ(s, (TCHANGESPAN{0, 9}));
    // A table that already fits is left as it is.
    image.ResetChanges();
    image.SetImageFlag(ifTrackChanges, true);
    EXPECT_EQ(testing::Spans(image)[0], (TCHANGESPAN{10, 0}));
    image.SetImageFlag(ifTrackChanges, false);
    EXPECT_EQ(image.ChangeTable, nullptr);
    image.MarkChanged(0, 0, 1, 1); // nothing to mark
}

TEST(Image, ChangeTableFollowsANewHeight)
{
    TIMAGE image(4, 2);
    image.SetImageFlag(ifTrackChanges, true);
    image.Reformat(6, 9);
    EXPECT_EQ(image.ChangeTable->Size, 9 * 8);
    // Row 8 does not exist in a table made for two rows, so this mark relies on Reformat having
    // resized it to nine.
    image.MarkChanged(0, 0, 5, 8);
    EXPECT_EQ(testing::Spans(image)[8], (TCHANGESPAN{0, 5}));
}

TEST(Image, FlushChangesCopiesTheSpans)
{
    TIMAGE source(6, 3);
    source.Clear(0x02FF0000);
    TIMAGE target(20, 20);
    target.Clear(0x02000000);
    EXPECT_EQ(source.FlushChanges(target, 0, 0), 0); // no tracking
    source.SetImageFlag(ifTrackChanges, true);
    // Without this reset all 18 pixels would still be marked and copied.
    source.ResetChanges();
    source.MarkChanged(1, 0, 3, 0);
    source.MarkChanged(5, 2, 5, 2);
    // Three pixels from row 0 and one from row 2 make 4. With the offset (10, 5), source columns
    // 1..3 of row 0 land on 11..13 of row 5, and source (5, 2) lands on (15, 7).
    EXPECT_EQ(source.FlushChanges(target, 10, 5), 4);
    EXPECT_EQ(target.GetPixel(11, 5), 0x01FF0000u);
    EXPECT_EQ(target.GetPixel(13, 5), 0x01FF0000u);
    EXPECT_EQ(target.GetPixel(14, 5), NativeTag);
    EXPECT_EQ(target.GetPixel(15, 7), 0x01FF0000u);
    EXPECT_EQ(target.GetPixel(10, 6), NativeTag);
    EXPECT_EQ(source.FlushChanges(target, 10, 5), 0); // reset afterwards
}

TEST(Image, CreateCopyCopiesPixelsFlagsAndKey)
{
    TIMAGE source(5, 4);
    source.Clear(0x02123456);
    source.PutPixel(1, 1, 0x02FF00FF);
    source.SetColorKey(0x02FF00FF);
    source.SetImageFlag(ifTrackChanges, true);
    // Kept to show that making a copy leaves the flags of the source as they were.
    const uint32_t flags = source.ImageFlags;
    auto copy = TIMAGE::CreateCopy(source);
    // The copy is byte for byte. If the key were applied while copying, the pixel at (1, 1) would
    // be skipped and the bytes would differ.
    EXPECT_EQ(testing::Bytes(*copy), testing::Bytes(source)); // key-coloured pixel included
    EXPECT_EQ(copy->ColorKey, source.ColorKey);
    EXPECT_TRUE(copy->HasColorKey());
    EXPECT_TRUE(copy->TracksChanges());
    EXPECT_EQ(source.ImageFlags, flags);
}

TEST(Image, CopyRegionAppliesTheKey)
{
    TIMAGE source(6, 6);
    source.Clear(0x02112233);
    source.PutPixel(3, 3, 0x02FF00FF);
    source.SetColorKey(0x02FF00FF);
    // Both corners belong to the region, so 2..4 gives a side of 3, and source (2, 2) and (4, 4)
    // become (0, 0) and (2, 2).
    auto region = source.CopyRegion(2, 2, 4, 4);
    ASSERT_EQ(region->Width, 3);
    ASSERT_EQ(region->Height, 3);
    EXPECT_EQ(region->GetPixel(0, 0), 0x01112233u);
    EXPECT_EQ(region->GetPixel(2, 2), 0x01112233u);
}

TEST(Image, MatchVideoFormatConvertsKeyColouredPixelsToo)
{
    TIMAGE image(3, 1);
    image.PutPixel(0, 0, 0x02FF8040);
    image.PutPixel(1, 0, 0x02FF00FF);
    image.PutPixel(2, 0, 0x02000000);
    image.SetColorKey(0x02FF00FF);
    const uint32_t key = image.ColorKey;
    {
        testing::TDISPLAYFORMAT display(testing::Format565);
        // Works against the display installed at the time of the call, so it must run while the
        // guard is alive.
        image.MatchVideoFormat();
        EXPECT_EQ(image.BitsPerPixel, 16);
        EXPECT_EQ(image.Palette.FormatCode, FormatCode565);
        // The same 0xFF8040 as in the conversion test, now 0xFC08 in 5:6:5 with the native tag on
        // top.
        EXPECT_EQ(image.GetPixel(0, 0), 0x0100FC08u);
        EXPECT_EQ(image.GetPixel(1, 0), image.ToTaggedNative(0x02FF00FF));
        EXPECT_EQ(image.ColorKey, key); // kept as it was stored
        image.MatchVideoFormat();       // same depth: nothing to do
        EXPECT_EQ(image.GetPixel(0, 0), 0x0100FC08u);
    }
}

TEST(Image, LockCountIsRestoredAndLockIsVirtual)
{
    testing::TCOUNTINGIMAGE image(4, 4);
    image.Lock();
    image.Lock();
    image.Unlock();
    EXPECT_EQ(image.LockCount, 1);
    image.PutPixel(1, 1, 0x02FFFFFF);
    image.GetPixel(1, 1);
    EXPECT_EQ(image.LockCount, 1);
    // Two direct calls plus one each from PutPixel and GetPixel make 4 locks. Those two also
    // unlock, which with the one direct Unlock makes 3. The counts show that the pixel calls reach
    // the overrides.
    EXPECT_EQ(image.Locks, 4);
    EXPECT_EQ(image.Unlocks, 3);
    image.Unlock();
    image.Unlock(); // never below 0
    EXPECT_EQ(image.LockCount, 0);
    image.AllocatePixels();
    EXPECT_EQ(image.LockCount, 0);
}

// The clip and the lock as guards: whatever leaves the scope (its end or an
// error), the clip rectangle and the lock count are as they were before.
TEST(Image, ClipAndLockGuardsRestoreOnEveryExit)
{
    testing::TCOUNTINGIMAGE image(40, 30);
    image.SetClip(5, 5, 30, 20);
    // The image's clip is 5, 5, 30, 20 before each case, and Inside is its overlap with Narrow.
    // For "narrowed", x runs from max(5, 10) to min(30, 50) and y from max(5, 0) to min(20, 12),
    // giving 10, 5, 30, 12.
    struct Case {
        const char* Name;
        std::array<int32_t, 4> Narrow; // x1, y1, x2, y2
        std::array<int32_t, 4> Inside; // the clip while the guard holds
        bool Raise;
    };
    // In "disjoint" the overlap comes out as 31..30 and 21..20. A clip whose first corner lies
    // past its second is empty, and the guard must hold and restore it like any other.
    const Case cases[] = {
        {"narrowed", {10, 0, 50, 12}, {10, 5, 30, 12}, false},
        {"raised", {10, 0, 50, 12}, {10, 5, 30, 12}, true},
        {"disjoint", {31, 21, 39, 29}, {31, 21, 30, 20}, false},
        {"wholeImage", {-9, -9, 99, 99}, {5, 5, 30, 20}, true},
    };
    for (const Case& c : cases) {
        try {
            // Both guards live inside the try block, so a raised error destroys them before the
            // handler runs: first the lock, then the clip, in reverse order of declaration.
            TCLIPGUARD clip(image, c.Narrow[0], c.Narrow[1], c.Narrow[2], c.Narrow[3]);
            TLOCK lock(image);
            const TCLIPRECT inside = image.GetClip();
            EXPECT_EQ((std::array{inside.X1, inside.Y1, inside.X2, inside.Y2}), c.Inside) << c.Name;
            EXPECT_EQ(image.LockCount, 1) << c.Name;
            if (c.Raise)
                throw std::runtime_error("raised");
        } catch (const std::runtime_error&) {
        }
        const TCLIPRECT after = image.GetClip();
        EXPECT_EQ((std::array{after.X1, after.Y1, after.X2, after.Y2}), (std::array{5, 5, 30, 20})) << c.Name;
        EXPECT_EQ(image.LockCount, 0) << c.Name;
    }
    {
        // Given only the image, the guard saves the clip without narrowing it, and it also undoes
        // a SetClip made while it holds.
        TCLIPGUARD saved(image);
        image.SetClip(0, 0, 1, 1);
    }
    EXPECT_EQ(image.GetClip().X2, 30);
}

// Fresh storage is zero, never old heap: an image made over memory that
// held something else reads back all zero.
TEST(Image, FreshStorageIsZero)
{
    for (int round = 0; round < 3; round++) {
        {
            TMEMORY junk;
            // 13 * 7 * 4 = 364 bytes, the size of the image made next. The block is freed at the
            // end of this scope, so the allocator is likely to hand the same memory to the image.
            junk.SetSize(13 * 7 * 4);
            junk.Fill(0, junk.Size, 0xAB);
        }
        TIMAGE image(13, 7);
        // The last round turns to storage the image itself has filled. 7 x 13 needs the same 364
        // bytes as 13 x 7, so keeping the old block without zeroing it would show up as white.
        if (round == 2) {
            image.Clear(0x02FFFFFF);
            image.Reformat(7, 13);
        }
        for (int32_t i = 0; i < image.Pixels.Size; i++)
            ASSERT_EQ(image.Pixels.GetByte(i), 0) << "round " << round << " byte " << i;
    }
}

TEST(Image, RowWritersClipAndMark)
{
    for (const auto& f : testing::AllFormats) {
        SCOPED_TRACE(f.Name);
        auto image = MakeImage(f, 6, 2);
        image->Clear(0x02000000);
        image->SetClip(1, 0, 4, 1);
        image->SetImageFlag(ifTrackChanges, true);
        image->ResetChanges();
        const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 9, 9, 9, 7, 7, 7, 1, 1, 1};
        // Starting at column -1, source pixel i lands on column i - 1. With the clip at 1..4,
        // column 1 gets the third pixel, blue, and column 2 the fourth, white. The first two and
        // the last are dropped, so the marked span is 1..4.
        image->WriteRowRGB(-1, 1, rgb, 7);
        EXPECT_EQ(image->GetPixel(1, 1), image->ToTaggedNative(0x020000FF));
        EXPECT_EQ(image->GetPixel(2, 1), image->ToTaggedNative(0x02FFFFFF));
        EXPECT_EQ(testing::Spans(*image)[1], (TCHANGESPAN{1, 4}));
        EXPECT_EQ(testing::Spans(*image)[0], (TCHANGESPAN{6, 0}));
        const uint8_t bgrx[] = {0x40, 0x80, 0xFF, 0xAA};
        // The last argument is the step between source pixels in bytes. The bytes are read as
        // blue, green, red, and the fourth, 0xAA, is passed over.
        image->WriteRowBGR(1, 0, bgrx, 1, 4);
        EXPECT_EQ(image->GetPixel(1, 0), image->ToTaggedNative(0x02FF8040));
        // The table maps an index straight to a tagged native colour, so it has to be built for
        // this image's format. Entry 0 stays zero, and column 3 must still read as black.
        uint32_t table[256] = {};
        table[5] = image->ToTaggedNative(0x02FFFF00);
        const uint8_t indices[] = {5, 0, 5};
        image->WriteRowIndexed(2, 0, indices, 3, table);
        EXPECT_EQ(image->GetPixel(2, 0), image->ToTaggedNative(0x02FFFF00));
        EXPECT_EQ(image->GetPixel(3, 0), NativeTag);
        const uint32_t natives[] = {image->ToTaggedNative(0x02FFFFFF)};
        image->WriteRowNative(0, 0, natives, 1); // column 0 is clipped away
        // The clip has to be widened before the next write, since column 5 lies outside 1..4.
        image->SetClip(0, 0, 5, 1);
        EXPECT_EQ(image->GetPixel(0, 0), NativeTag);
        image->WriteRowNative(5, 1, natives, 1);
        EXPECT_EQ(image->GetPixel(5, 1), natives[0]);
        EXPECT_EQ(image->LockCount, 0);
    }
}

TEST(Image, TextOutGoesThroughTheInstalledFunction)
{
    TIMAGE image(4, 4);
    image.TextOut(0, 0, "nothing installed", 0x02FFFFFF); // no font yet: draws nothing
    // Static, so that the lambda can reach it without a capture. It outlives the test body, hence
    // the clear before use when the test is repeated in one process.
    static std::vector<std::string> calls;
    calls.clear();
    SetTextOutFunction([](TIMAGE&, int32_t x, int32_t y, std::string_view text, ColorValue colour) {
        calls.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text) + " " +
                        std::to_string(colour));
    });
    // The shadow is drawn first, one pixel right and down in the second colour, so that the text
    // itself then lies on top of it.
    image.TextOutShadow(5, 6, "Hi", 1, 2);
    // Taken out before the check, so that later tests find no text function whether or not the
    // comparison holds.
    SetTextOutFunction(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"6,7 Hi 2", "5,6 Hi 1"}));
}

// Gives each test a temporary directory of its own, named after the test, so that tests do not see
// one another's files.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() /
              ("qz7_image_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    // Runs after a failed assertion too. The program directory is cleared first, so that it does
    // not go on pointing at a directory about to be deleted.
    void TearDown() override
    {
        SetProgramDirectory({});
        std::filesystem::remove_all(Dir);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = Dir / name;
        // Binary mode keeps the bytes exactly as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before the caller opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Returns the error code that f raises, or 0 if it returns normally. Exceptions of other types
    // pass through and fail the test.
    static int32_t CodeOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EQZ7EXCEPTION& e) {
            return e.ErrorCode;
        }
        return 0;
    }
    std::filesystem::path Dir;
};

TEST_F(ImageFiles, MissingFileIsNotFound)
{
    const std::string name = (Dir / "missing.gif").string();
    try {
        TIMAGE::CreateFromFile(name);
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errFileNotFound);
        // The message is the file name alone, with nothing added around it.
        EXPECT_EQ(std::string(e.what()), name);
    }
    EXPECT_EQ(CodeOf([] { LoadImage("no-such-picture.bmp"); }), errFileNotFound);
    EXPECT_EQ(CodeOf([] { LoadAlphaMap("no-such-picture.bmp"); }), errFileNotFound);
}

TEST_F(ImageFiles, UnknownContentIsUnrecognised)
{
    const std::string name = Write("picture.dat", "not a picture at all");
    try {
        TIMAGE::CreateFromFile(name);
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errFileTypeUnknown);
        EXPECT_EQ(std::string(e.what()), name);
    }
    // A name ending in a dot and JPEG is not a .JPG name; BM needs 54 bytes.
    EXPECT_EQ(CodeOf([&] { TIMAGE::CreateFromFile(Write("x.jpeg", "\xFF\xD8 no")); }), errFileTypeUnknown);
    // These 8 bytes start with the bitmap signature but are too short for the headers, so the
    // signature alone must not be enough.
    EXPECT_EQ(CodeOf([&] { TIMAGE::CreateFromFile(Write("x.bin", "BM short")); }), errFileTypeUnknown);
}

TEST_F(ImageFiles, LoadImageTriesTheProgramDirectory)
{
    Write("beside.xyz", "unknown bytes");
    // The loader gets a bare name below, so the file is reached through this directory. The code
    // for unknown content then proves that it was opened.
    SetProgramDirectory(Dir);
    // Found beside the program (and then not recognised), not "not found".
    EXPECT_EQ(CodeOf([] { LoadImage("beside.xyz"); }), errFileTypeUnknown);
}

} // namespace
} // namespace qz7
