#pragma once
// Pictures for the readers' tests and libjpeg-turbo's trusted decode (the
// encoders are in tests/support: JpegEncoder.h, Giflib.h), and helpers
// shared by the readers' tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/data/Memory.h"
#include "lib/image/Image.h"
#include "tests/support/Giflib.h"
#include "tests/support/JpegEncoder.h"

namespace qz7test {

// Little-endian fields written into a file being made.
inline void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// A photo-like RGB picture: gradients, edges and a little noise.
Bytes PhotoPixels(int width, int height, uint32_t seed = 1);

// libjpeg-turbo's accurate integer decode without fancy upsampling, as RGB.
Bytes LibjpegDecode(const Bytes& jpeg, int& width, int& height);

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

// One row of a reader's bad-input table: its name, how its file is made (a
// change to the table's good file; a row may also replace the file whole),
// and the outcome expected.
struct BadFile {
    const char* Name;
    std::function<void(Bytes&)> Change;
    Outcome Expected;
};
// Makes each row's file, writes it as a seed for fuzz target corpus (named
// row name + suffix) and expects its outcome with the reader.
void ExpectOutcomes(Decoder decoder, const Bytes& good, const std::vector<BadFile>& rows,
                    const std::string& corpus, const std::string& suffix);

// Writes a seed for fuzz target name when QZ7_CORPUS_DIR is set.
void WriteCorpus(const std::string& name, const std::string& file, const Bytes& bytes);

// A temporary directory removed at the end of the process.
std::string TempDir();

} // namespace qz7test
