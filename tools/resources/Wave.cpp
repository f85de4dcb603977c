// WAV encoding and the conversion of synthesised signals to samples.

#include "tools/resources/Wave.h"

#include <algorithm>
#include <cmath>

namespace carrowby::resources {
namespace {

void PutTag(TBYTES& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

void Put32(TBYTES& out, uint32_t v)
{
    for (int32_t i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(TBYTES& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace

TBYTES EncodeWAV(const std::vector<int16_t>& samples, int32_t rate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    TBYTES out;
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples)
        Put16(out, uint16_t(s));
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
