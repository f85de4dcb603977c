#pragma once
// Pictures made by trusted encoders (libjpeg-turbo, giflib) and small writers
// for PCX, ICO and BMP, their trusted decodes, and helpers shared by the
// readers' tests.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/data/Memory.h"
#include "lib/image/Image.h"

namespace qz7test {

using Bytes = std::vector<uint8_t>;

// A photo-like RGB picture: gradients, edges and a little noise.
Bytes PhotoPixels(int width, int height, uint32_t seed = 1);

struct JpegOptions {
    int Quality = 85;
    int H = 1, V = 1; // luma sampling factors (chroma 1 x 1)
    bool Grey = false;
    bool Progressive = false;
    int RestartMcus = 0;
};
Bytes EncodeJpeg(const Bytes& rgb, int width, int height, const JpegOptions& options);
// libjpeg-turbo's accurate integer decode without fancy upsampling, as RGB.
Bytes LibjpegDecode(const Bytes& jpeg, int& width, int& height);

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
// giflib's slurp of the first picture, mapped to 0x00RRGGBB over the screen;
// pixels outside the picture are 0xFFFFFFFF.
std::vector<uint32_t> GiflibDecode(const Bytes& gif, int& width, int& height);

// The image's pixels as 0x00RRGGBB, row after row.
std::vector<uint32_t> ImagePixels(qz7::TIMAGE& image);
std::unique_ptr<qz7::TIMAGE> NewImage();
void ToMemory(const Bytes& bytes, qz7::TMEMORY& block);

// What came of handing a file to a reader: the error it raised (0 for none)
// or, without one, the size of the image it made. The one row shape of the
// readers' bad-input tables.
struct Outcome {
    int32_t Error = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const Outcome&) const = default;
};
inline Outcome Decoded(int32_t width, int32_t height)
{
    return {0, width, height};
}
inline Outcome Refused(int32_t error)
{
    return {error, 0, 0};
}
void PrintTo(const Outcome& outcome, std::ostream* out);

// A reader as the tables call it: every reader on the first picture of a file.
using Decoder = void (*)(qz7::TMEMORY& data, qz7::TIMAGE& image);
void GifDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image);
void JpegDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image);
void PcxDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image);
void IconDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image);
// A refused BMP variant reads as errFileTypeUnknown, as the file dispatch reports it.
void BmpDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image);
// Decodes bytes into a fresh image with the reader; the image is kept in image when given.
Outcome DecodeOutcome(Decoder decoder, const Bytes& bytes, std::unique_ptr<qz7::TIMAGE>* image = nullptr);

// Writes a seed for fuzz target name when QZ7_CORPUS_DIR is set.
void WriteCorpus(const std::string& name, const std::string& file, const Bytes& bytes);

// A temporary directory removed at the end of the process.
std::string TempDir();

} // namespace qz7test
