#pragma once
// giflib glue shared by the readers' tests and benchmark: an encoder of GIF
// files described picture by picture, giflib reading a GIF held in memory,
// and giflib's decode of the first picture as the trusted answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace qz7test {

using Bytes = std::vector<uint8_t>;

struct GifPicture {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<uint8_t> LocalTable; // RGB triples; empty for none
    std::vector<uint8_t> Indices;    // Width * Height, top to bottom
    int TransparentIndex = -1;       // a graphic control extension before it
    bool TransparentFlag = true;
};
struct GifFile {
    int Width = 0, Height = 0;
    std::vector<uint8_t> GlobalTable; // RGB triples (a power of two of them)
    std::vector<GifPicture> Pictures;
    std::string Version = "GIF89a";
};
Bytes EncodeGif(const GifFile& file);

// giflib reading a GIF held in memory; File() is null when giflib refuses
// the data. The file is closed with the reader.
class TGIFREADER {
public:
    explicit TGIFREADER(const Bytes& gif);
    ~TGIFREADER();
    TGIFREADER(const TGIFREADER&) = delete;
    TGIFREADER& operator=(const TGIFREADER&) = delete;
    GifFileType* File() const { return Gif; }

private:
    const Bytes& Data;
    size_t Pos = 0;
    GifFileType* Gif = nullptr;
    static int Read(GifFileType* gif, GifByteType* data, int length);
};

// giflib's slurp of the first picture, mapped to 0x00RRGGBB over the screen;
// pixels outside the picture are 0xFFFFFFFF.
std::vector<uint32_t> GiflibDecode(const Bytes& gif, int& width, int& height);

} // namespace qz7test
