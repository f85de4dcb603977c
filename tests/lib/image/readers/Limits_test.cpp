// The readers' limits: a picture whose area is more than its file could fill
// is refused before anything is allocated, and storage the data does not
// reach is zero.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestPictures.h"
#include "lib/core/Errors.h"
#include "lib/image/Readers.h"

using namespace qz7;
using namespace qz7test;

namespace {

// The largest area the limit allows for a file of size bytes.
int64_t AreaLimit(size_t size)
{
    return MaxPixelsPerByte * int64_t(size) + FreePixels;
}

// A GIF of a logical screen and no picture: 14 bytes.
Bytes EmptyGif(uint32_t width, uint32_t height)
{
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0x3B};
    Put16(gif, 6, width);
    Put16(gif, 8, height);
    return gif;
}

// A PCX header of an 8-bit picture and no rows: 128 bytes.
// A PCX header followed by tail bytes of the given value (made in one piece:
// GCC 12 warns falsely about growing the 128-byte header afterwards).
Bytes EmptyPcx(uint32_t width, uint32_t height, size_t tail = 0, uint8_t fill = 0)
{
    Bytes pcx(128 + tail, fill);
    std::fill(pcx.begin(), pcx.begin() + 128, uint8_t{0});
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 1;
    Put16(pcx, 8, width - 1);
    Put16(pcx, 10, height - 1);
    Put16(pcx, 66, width);
    return pcx;
}

// The headers of a 24-bit BMP and no rows: 54 bytes.
Bytes EmptyBmp(uint32_t width, uint32_t height)
{
    Bytes bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    Put32(bmp, 10, 54), Put32(bmp, 14, 40), Put32(bmp, 18, width), Put32(bmp, 22, height);
    Put16(bmp, 26, 1), Put16(bmp, 28, 24);
    return bmp;
}

// A small JPEG whose frame header claims width x height.
Bytes JpegClaiming(uint32_t width, uint32_t height)
{
    Bytes jpeg = EncodeJpeg(PhotoPixels(16, 16), 16, 16, {});
    for (size_t i = 2; i + 8 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

// An icon whose one entry claims 255 x 255 pixels and holds none.
Bytes EmptyIcon()
{
    Bytes ico(22 + 40, 0);
    Put16(ico, 2, 1), Put16(ico, 4, 1);
    ico[6] = 0xFF, ico[7] = 0xFF;
    Put32(ico, 18, 22);
    Put32(ico, 22, 40), Put16(ico, 22 + 12, 1), Put16(ico, 22 + 14, 24);
    return ico;
}

struct AreaCase {
    const char* Name;
    Bytes (*Make)();
    Decoder Decode;
    Outcome Expected;
};

// 14 bytes allow 14 * 4096 + 2^20 = 1105920 = 1080 x 1024 pixels; the 54
// bytes of a BMP header 1269760 = 1240 x 1024.
const AreaCase AreaCases[] = {
    {"gifAtTheLimit", [] { return EmptyGif(1080, 1024); }, GifDecoder, Decoded(1080, 1024)},
    {"gifOneRowTooMany", [] { return EmptyGif(1080, 1025); }, GifDecoder, Refused(errOutOfMemory)},
    {"gifLargestScreen", [] { return EmptyGif(16384, 16384); }, GifDecoder, Refused(errOutOfMemory)},
    // Beyond the side limit the GIF reader stays quiet, as before.
    {"gifBeyondTheSide", [] { return EmptyGif(16385, 16); }, GifDecoder, Decoded(0, 0)},
    {"jpegHugeFrame", [] { return JpegClaiming(16000, 16000); }, JpegDecoder, Refused(errOutOfMemory)},
    {"jpegBeyondTheSide", [] { return JpegClaiming(16385, 16); }, JpegDecoder, Decoded(0, 0)},
    {"pcxHuge", [] { return EmptyPcx(16000, 16000); }, PcxDecoder, Refused(errOutOfMemory)},
    {"pcxSmall", [] { return EmptyPcx(1000, 1000); }, PcxDecoder, Decoded(1000, 1000)},
    {"bmpAtTheLimit", [] { return EmptyBmp(1240, 1024); }, BmpDecoder, Decoded(1240, 1024)},
    {"bmpOneColumnTooMany", [] { return EmptyBmp(1241, 1024); }, BmpDecoder, Refused(errOutOfMemory)},
    {"bmpHuge", [] { return EmptyBmp(16384, 16384); }, BmpDecoder, Refused(errOutOfMemory)},
    // An icon entry is at most 255 x 255, which any file may claim.
    {"iconLargest", EmptyIcon, IconDecoder, Decoded(255, 255)},
};

TEST(ReaderLimits, AreaBeyondWhatTheFileCanFillIsRefused)
{
    EXPECT_EQ(AreaLimit(14), 1080 * 1024);
    EXPECT_EQ(AreaLimit(54), 1240 * 1024);
    for (const AreaCase& c : AreaCases) {
        const Bytes bytes = c.Make();
        WriteCorpus("limits", std::string(c.Name) + ".bin", bytes);
        EXPECT_EQ(DecodeOutcome(c.Decode, bytes), c.Expected) << c.Name;
    }
}

TEST(ReaderLimits, RefusedPictureGivesNoImage)
{
    const std::string path = TempDir() + "/huge.gif";
    const Bytes gif = EmptyGif(16384, 16384);
    TMEMORY block;
    ToMemory(gif, block);
    block.SaveToFile(path);
    try {
        TIMAGE::CreateFromFile(path);
        FAIL() << "no exception";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errOutOfMemory);
        EXPECT_STREQ(e.what(), "Cannot allocate an image of 16384 x 16384 pixels from so little data");
    }
}

// A caller's own limit on the sides is decided from the header, before the
// reader sizes anything: a picture one pixel over it is refused with the
// file's name and size, even where the area limit would refuse it too, and a
// picture at the limit is read.
TEST(ReaderLimits, ACallersSideLimitIsDecidedFromTheHeader)
{
    struct Case {
        const char* file;
        Bytes bytes;
        const char* refusal; // null: read
    };
    const Case cases[] = {
        {"at.gif", EmptyGif(64, 8), nullptr},
        {"wide.gif", EmptyGif(65, 8), "the picture is 65 x 8 pixels"},
        {"huge.gif", EmptyGif(16384, 16384), "the picture is 16384 x 16384 pixels"},
        {"at.jpg", JpegClaiming(64, 16), nullptr},
        {"tall.jpg", JpegClaiming(16, 65), "the picture is 16 x 65 pixels"},
        {"huge.jpg", JpegClaiming(16000, 16000), "the picture is 16000 x 16000 pixels"},
        {"at.pcx", EmptyPcx(64, 64), nullptr},
        {"huge.pcx", EmptyPcx(16000, 16000), "the picture is 16000 x 16000 pixels"},
        {"at.bmp", EmptyBmp(64, 64), nullptr},
        {"tall.bmp", EmptyBmp(1, 65), "the picture is 1 x 65 pixels"},
        // A BMP that names another reader's ending is still a BMP to the probe.
        {"bmp-named.gif", EmptyBmp(16384, 16384), "the picture is 16384 x 16384 pixels"},
    };
    for (const Case& c : cases) {
        const std::string path = TempDir() + "/" + c.file;
        TMEMORY block;
        ToMemory(c.bytes, block);
        block.SaveToFile(path);
        try {
            const auto image = TIMAGE::CreateFromFile(path, 64);
            EXPECT_EQ(c.refusal, nullptr)
                << c.file << " was read at " << image->Width << " x " << image->Height;
        } catch (const EQZ7EXCEPTION& e) {
            ASSERT_NE(c.refusal, nullptr) << c.file << ": " << e.what();
            EXPECT_EQ(std::string(e.what()),
                      path + ": " + c.refusal + ", larger than the 64 x 64 allowed here");
            EXPECT_EQ(e.ErrorCode, errUnknown);
        }
    }
}

// Heap blocks filled with a marker and freed, so that the storage a reader
// gets next is old memory unless it is cleared (the sanitizers' allocator
// marks fresh blocks itself).
void DirtyTheHeap(size_t size)
{
    for (int i = 0; i < 4; i++) {
        TMEMORY junk;
        junk.SetSize(int32_t(size));
        junk.Fill(0, junk.Size, 0xAB);
    }
}

// Raw storage of rows y1..y2 (all columns) is zero.
bool RowsAreZero(TIMAGE& image, int32_t y1, int32_t y2)
{
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = 0; x < image.Width; x++)
            if (image.ReadNative(image.PixelAddress(x, y)) != 0)
                return false;
    return true;
}

struct UnwrittenCase {
    const char* Name;
    Bytes (*Make)();
    Decoder Decode;
    int32_t Y1, Y2; // rows the data never reaches
};

// A BMP of 8 x 8 pixels with only its bottom rows present.
Bytes ShortBmp()
{
    Bytes bmp = EmptyBmp(8, 8);
    for (int i = 0; i < 3 * 24; i++)
        bmp.push_back(uint8_t(0x40 + i));
    return bmp;
}

const UnwrittenCase UnwrittenCases[] = {
    {"bmpRowsCutShort", ShortBmp, BmpDecoder, 0, 4},
    {"bmpPixelsPastTheEnd",
     [] {
         Bytes bmp = ShortBmp();
         Put32(bmp, 10, 0x7FFFFFF0);
         return bmp;
     },
     BmpDecoder, 0, 7},
    {"pcxDepthNotConverted",
     [] {
         Bytes pcx = EmptyPcx(8, 8, 64, 0x55);
         pcx[3] = 2; // 2 bits per pixel: rows are not converted
         return pcx;
     },
     PcxDecoder, 0, 7},
    {"pcxRowsCutShort", [] { return EmptyPcx(8, 8, 20, 0x33); }, PcxDecoder, 3, 7},
    {"jpegCutShort",
     [] {
         Bytes jpeg = EncodeJpeg(PhotoPixels(16, 64), 16, 64, {});
         jpeg.resize(jpeg.size() / 3);
         return jpeg;
     },
     JpegDecoder, 40, 63},
    {"gifScreenLargerThanThePicture",
     [] {
         GifFile file;
         file.Width = 8, file.Height = 8;
         file.GlobalTable = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
         GifPicture p;
         p.Width = 8, p.Height = 2;
         p.Indices.assign(16, 1);
         file.Pictures.push_back(p);
         return EncodeGif(file);
     },
     GifDecoder, 2, 7},
};

TEST(ReaderLimits, StorageTheDataDoesNotReachIsZero)
{
    for (const UnwrittenCase& c : UnwrittenCases) {
        DirtyTheHeap(8 * 64 * 4);
        DirtyTheHeap(16 * 64 * 4);
        std::unique_ptr<TIMAGE> image;
        const Bytes bytes = c.Make();
        WriteCorpus("limits", std::string(c.Name) + ".bin", bytes);
        DecodeOutcome(c.Decode, bytes, &image);
        ASSERT_GT(image->Height, c.Y2) << c.Name;
        TLOCK lock(*image);
        EXPECT_TRUE(RowsAreZero(*image, c.Y1, c.Y2)) << c.Name;
    }
}

} // namespace
