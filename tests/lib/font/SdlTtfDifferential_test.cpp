// The TrueType font's advances against SDL_ttf's, from the same file at the
// same sizes and resolution: both take FreeType's hinted advance rounded up
// to whole pixels, so a size set in the wrong unit or at the wrong
// resolution shows here. SDL_ttf is linked by this test only.

#include <SDL_ttf.h>

#include <string>

#include <gtest/gtest.h>

#include "lib/font/TrueTypeFont.h"

namespace qz7 {
namespace {

TEST(TrueTypeAgainstSdlTtf, AdvancesOfAsciiAgreeAtTheGamesSizes)
{
    ASSERT_EQ(TTF_Init(), 0);
    for (const int size : {21, 16, 14}) {
        TTF_Font* reference = TTF_OpenFontDPI(QZ7_TEST_TTF, size, 96, 96);
        ASSERT_NE(reference, nullptr);
        auto font = TFONT_TRUETYPE::Create(QZ7_TEST_TTF, size, size);
        ASSERT_NE(font, nullptr);
        font->SetSmooth(true);
        int differing = 0;
        for (int c = 0x20; c < 0x7F; ++c) {
            int minX, maxX, minY, maxY, advance;
            ASSERT_EQ(TTF_GlyphMetrics32(reference, uint32_t(c), &minX, &maxX, &minY, &maxY, &advance), 0);
            const int ours = font->GlyphOf(uint8_t(c)).Advance;
            if (ours != advance) {
                ++differing;
                ADD_FAILURE() << "size " << size << " '" << char(c) << "': " << ours << " against "
                              << advance;
            }
        }
        EXPECT_EQ(differing, 0);
        TTF_CloseFont(reference);
    }
    TTF_Quit();
}

} // namespace
} // namespace qz7
