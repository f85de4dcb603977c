// The readers in a 16-bit 5:6:5 display format: every reader converts its
// colours into the format of the display surface, by the slower paths.

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "lib/image/JpegDecoder.h"
#include "lib/image/Readers.h"

using namespace qz7;
using namespace qz7test;

namespace {

// Makes a 5:6:5 surface the display surface for the length of one test, so that images decoded
// meanwhile take its format.
class Display565 : public testing::Test {
protected:
    void SetUp() override
    {
        display.SetFormat(1, 1, 16, 2);
        display.Palette.SetFormat(11, 5, 5, 6, 0, 5);
        display.AllocatePixels();
        SetDisplaySurface(&display);
    }
    // Runs before the fixture and its display member are destroyed, so the registered pointer is
    // withdrawn while the surface still exists.
    void TearDown() override { SetDisplaySurface(nullptr); }

    // What an RGB colour reads back as in the image's format.
    static std::vector<uint32_t> InFormat(TIMAGE& image, const std::vector<uint32_t>& rgb)
    {
        // Sends each colour through the image's format and back, so the expected values lose the
        // same low bits as the decoded pixels. Red is taken as c >> 16 without a mask, so the
        // input must have a zero top byte; the final mask removes the kind byte that ToRGB sets.
        std::vector<uint32_t> out;
        for (uint32_t c : rgb)
            out.push_back(image.Palette.ToRGB(image.RGBToNative(c >> 16, c >> 8 & 0xFF, c & 0xFF)) &
                          0xFFFFFF);
        return out;
    }

    TIMAGE display{0, 0};
};

TEST_F(Display565, JpegPixelsAreTheReferenceInTheDisplayFormat)
{
    JpegOptions o;
    o.H = o.V = 2;
    Bytes jpeg = EncodeJpeg(PhotoPixels(37, 21), 37, 21, o);
    TMEMORY block;
    ToMemory(jpeg, block);
    auto image = NewImage();
    DecodeJPEG(block, *image);
    // InFormat follows whatever format the image has, so the pixel comparison alone would not show
    // that the display format was ignored.
    ASSERT_EQ(image->BitsPerPixel, 16);
    TJPEGDECODE reference;
    TJPEGOPTIONS options;
    options.Reference = true;
    DecodeJpegStream(jpeg.data(), jpeg.size(), reference, options);
    std::vector<uint32_t> rgb(reference.Plane.Samples.get(), reference.Plane.Samples.get() + 37 * 21);
    EXPECT_EQ(ImagePixels(*image), InFormat(*image, rgb));
}

TEST_F(Display565, GifPixelsAreGiflibsInTheDisplayFormat)
{
    GifFile file;
    file.Width = 19;
    file.Height = 11;
    for (int i = 0; i < 16; i++)
        file.GlobalTable.insert(file.GlobalTable.end(),
                                {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 3)});
    GifPicture p;
    p.Width = 19;
    p.Height = 11;
    p.TransparentIndex = 3;
    for (int i = 0; i < 19 * 11; i++)
        p.Indices.push_back(uint8_t(i % 16));
    file.Pictures.push_back(p);
    Bytes gif = EncodeGif(file);
    int w = 0, h = 0;
    std::vector<uint32_t> expected = GiflibDecode(gif, w, h);
    TMEMORY block;
    ToMemory(gif, block);
    auto image = NewImage();
    DecodeGIF(block, *image, 1);
    ASSERT_EQ(image->BitsPerPixel, 16);
    EXPECT_EQ(ImagePixels(*image), InFormat(*image, expected));
    // The key is entry 3 of the global table, (48, 228, 9), converted to the display format.
    // Pixels of index 3 are compared above like the others.
    EXPECT_EQ(image->ColorKey, image->RGBToNative(48, 255 - 27, 9));
    EXPECT_EQ(image->Palette.GetEntry(15), image->RGBToNative(240, 255 - 135, 45));
}

} // namespace
