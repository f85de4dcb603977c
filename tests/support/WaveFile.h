#pragma once
// WAV files made by the tests: a RIFF header, a "fmt " chunk and a "data"
// chunk, with room for the oddities a test needs (bytes before the format
// chunk or between it and the data, a format chunk of 18 or 40 bytes, the
// extensible form, another format record, a data size that lies).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qz7::test {

struct TWAVEFILE {
    uint16_t FormatTag = 1;
    uint16_t Channels = 1;
    uint32_t Rate = 44100;
    uint16_t Bits = 16;
    // Bytes between the RIFF form type and the "fmt " tag.
    std::vector<uint8_t> BeforeFormat;
    // The format chunk's size: 16, 18 (with an extra size of 0) or 40 (the
    // extensible form's fields after it, SubFormat the sub-format's tag).
    uint32_t FormatSize = 16;
    uint16_t SubFormat = 1;
    // Bytes between the format chunk and the "data" tag.
    std::vector<uint8_t> BeforeData;
    // The sample bytes of the "data" chunk.
    std::vector<uint8_t> Data;
    // The size written into the "data" chunk; -1 for the true size.
    int64_t DataSize = -1;
};

inline void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

// 16-bit samples as the little-endian bytes of a "data" chunk.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples)
        PutLE(bytes, static_cast<uint16_t>(s), 2);
    return bytes;
}

inline std::vector<uint8_t> MakeWave(const TWAVEFILE& wave)
{
    const uint32_t frame = wave.Channels * (wave.Bits / 8u);
    std::vector<uint8_t> bytes;
    PutTag(bytes, "RIFF");
    PutLE(bytes, 0, 4); // patched below
    PutTag(bytes, "WAVE");
    bytes.insert(bytes.end(), wave.BeforeFormat.begin(), wave.BeforeFormat.end());
    PutTag(bytes, "fmt ");
    PutLE(bytes, wave.FormatSize, 4);
    PutLE(bytes, wave.FormatTag, 2);
    PutLE(bytes, wave.Channels, 2);
    PutLE(bytes, wave.Rate, 4);
    PutLE(bytes, wave.Rate * frame, 4);
    PutLE(bytes, frame, 2);
    PutLE(bytes, wave.Bits, 2);
    if (wave.FormatSize >= 18)
        PutLE(bytes, wave.FormatSize == 40 ? 22 : 0, 2);
    if (wave.FormatSize == 40) {
        static const uint8_t guidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                             0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        PutLE(bytes, wave.Bits, 2);      // valid bits
        PutLE(bytes, 0, 4);              // channel mask
        PutLE(bytes, wave.SubFormat, 4); // the sub-format GUID
        bytes.insert(bytes.end(), guidTail, guidTail + 12);
    }
    bytes.insert(bytes.end(), wave.BeforeData.begin(), wave.BeforeData.end());
    PutTag(bytes, "data");
    PutLE(bytes, static_cast<uint32_t>(wave.DataSize < 0 ? wave.Data.size() : wave.DataSize), 4);
    bytes.insert(bytes.end(), wave.Data.begin(), wave.Data.end());
    const auto riffSize = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qz7::test
