#pragma once
// Plain versions of the drawing operations, pixel by pixel, as the reference
// that the optimised operations of TIMAGE are held against.
//
// Each function does what the TIMAGE operation of the same name does, written
// as directly as the rules allow: clipping in the order the rules give, every
// blend channel by channel on unpacked values, every pixel read and written
// on its own, the general paths through GetPixel and PutPixel. They are slow
// and meant for tests and for checking a new fast path; the library itself
// never calls them.

#include <cstdint>

#include "lib/image/Image.h"

namespace qz7::reference {

void FillRect(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour);
void FillRectTranslucent(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                         int32_t alpha);
void DrawRegion(TIMAGE& source, TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                int32_t dx, int32_t dy);
void DrawTiledOffset(TIMAGE& source, TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t ox, int32_t oy);
void DrawStretched(TIMAGE& source, TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawTranslucent(TIMAGE& source, TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                     int32_t dx, int32_t dy, int32_t alpha);
void FillRectAlphaAt(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                     int32_t ax, int32_t ay, ColorValue colour);
void FillRectAlphaTexture(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                          int32_t ax, int32_t ay, TIMAGE& texture, int32_t tx, int32_t ty);

} // namespace qz7::reference
