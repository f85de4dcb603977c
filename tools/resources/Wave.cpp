// WAV encoding and the conversion of synthesised signals to samples.

#include "tools/resources/Wave.h"

#include <algorithm>
#include <cmath>

namespace carrowby::resources {
namespace {

// The canonical header, field by field: where each one starts.
constexpr size_t RiffTag = 0, RiffSize = 4, WaveTag = 8;
constexpr size_t FmtTag = 12, FmtSize = 16, FormatTag = 20, Channels = 22, SamplesPerSec = 24,
                 AvgBytesPerSec = 28, BlockAlign = 32, BitsPerSample = 34;
constexpr size_t DataTag = 36, DataSize = 40, HeaderSize = 44;

// The file is laid out in a buffer of its final size and each field stored
// at its offset, little-endian, so that the header reads like the format's
// own table.
void StoreTag(TBYTES& out, size_t at, const char (&tag)[5])
{
    for (size_t i = 0; i < 4; i++)
        out[at + i] = uint8_t(tag[i]);
}

void Store32(TBYTES& out, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; i++)
        out[at + i] = uint8_t(v >> (8 * i));
}

void Store16(TBYTES& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

} // namespace

TBYTES EncodeWAV(const std::vector<int16_t>& samples, int32_t rate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    TBYTES out(HeaderSize + dataBytes);
    StoreTag(out, RiffTag, "RIFF");
    Store32(out, RiffSize, 36 + dataBytes);
    StoreTag(out, WaveTag, "WAVE");
    StoreTag(out, FmtTag, "fmt ");
    Store32(out, FmtSize, 16);
    Store16(out, FormatTag, 1); // PCM
    Store16(out, Channels, 1);  // mono
    Store32(out, SamplesPerSec, uint32_t(rate));
    Store32(out, AvgBytesPerSec, uint32_t(rate) * 2);
    Store16(out, BlockAlign, 2);
    Store16(out, BitsPerSample, 16);
    StoreTag(out, DataTag, "data");
    Store32(out, DataSize, dataBytes);
    for (size_t i = 0; i < samples.size(); i++)
        Store16(out, HeaderSize + 2 * i, uint16_t(samples[i]));
    return out;
}

std::vector<int16_t> ToPCM16(const std::vector<double>& signal, double peak, int32_t fadeSamples)
{
    double largest = 0;
    for (double v : signal)
        largest = std::max(largest, std::fabs(v));
    const double scale = largest > 0 ? peak * 32767.0 / largest : 0;
    std::vector<int16_t> out(signal.size());
    const size_t n = signal.size();
    for (size_t i = 0; i < n; i++) {
        double gain = 1;
        const size_t fromEnd = n - 1 - i;
        if (i < size_t(fadeSamples))
            gain = double(i) / fadeSamples;
        if (fromEnd < size_t(fadeSamples))
            gain = std::min(gain, double(fromEnd) / fadeSamples);
        const double v = std::clamp(signal[i] * scale * gain, -32767.0, 32767.0);
        out[i] = int16_t(std::lround(v));
    }
    return out;
}

} // namespace carrowby::resources
