#pragma once
// The GIF decoder's core (GIF87a/GIF89a): it reads one picture of a GIF
// stream into a plane of colour indices of the logical screen's size. The
// reader in GifReader.cpp turns that into an image of the display's format.

#include <cstddef>
#include <cstdint>

#include "lib/image/DecodedPlane.h"

namespace qz7 {

struct TGIFCOLOR {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
};

struct TGIFDECODE {
    // False when the data does not begin with "GIF"; nothing else is then set.
    bool SignatureOk = false;
    char Header[6] = {};
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    // False when the screen is too large to hold; nothing is decoded then.
    bool SizeOk = false;
    // True when the screen's area is more than the data could fill (the
    // area limit of Readers.h); nothing is allocated or decoded then.
    bool TooLarge = false;
    // The global table as read (GlobalCount entries, 0 without a table);
    // entries past the table are black.
    int32_t GlobalCount = 0;
    TGIFCOLOR Global[256];
    // The table of the decoded picture: its local table or the global one.
    TGIFCOLOR Picture[256];
    // The transparent index of the last graphic control extension, when one was seen.
    bool HasTransparent = false;
    uint8_t TransparentIndex = 0;
    bool PictureDecoded = false;
    // Colour indices of the screen; only the spans marked per row were written.
    TDECODEDPLANE<uint8_t> Plane;
};

// Decodes picture number pictureNumber (counting from 1) of the data.
void DecodeGifStream(const uint8_t* data, size_t size, int32_t pictureNumber, TGIFDECODE& out);

} // namespace qz7
