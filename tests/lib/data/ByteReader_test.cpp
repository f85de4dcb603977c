/*
 * Checks that a reader over a block of bytes stays within its data: whatever lies past the end
 * reads as zero and sets Ended. One test takes records at chosen positions and reads fields by
 * offset; the other reads in sequence, so each call depends on how far the earlier ones moved.
 */
#include "lib/data/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace qz7 {
namespace {

// Ten bytes 0x10, 0x11, ... 0x19.
std::vector<uint8_t> Counting()
{
    std::vector<uint8_t> bytes;
    for (uint8_t b = 0x10; b < 0x1A; b++)
        bytes.push_back(b);
    return bytes;
}

// A record taken at a position: its fields read at their offsets, zero past
// the data; the reader moves past the record and says when it ran out.
TEST(ByteReader, RecordsReadTheirFieldsAtOffsetsWithinTheData)
{
    struct Case {
        const char* Name;
        size_t Start, Length;
        uint32_t DWordAt0;
        uint16_t WordAt2;
        uint8_t ByteAtLast;
        bool Ended;
    };
    // Start 8 leaves only 0x18 and 0x19 of the ten bytes, so the little-endian value is 0x00001918
    // and the later fields are zero.
    const Case cases[] = {
        {"inside", 2, 6, 0x15141312, 0x1514, 0x17, false},
        {"toTheEnd", 4, 6, 0x17161514, 0x1716, 0x19, false},
        {"straddlingTheEnd", 8, 6, 0x00001918, 0x0000, 0x00, true},
        {"pastTheEnd", 12, 4, 0, 0, 0, true},
    };
    const std::vector<uint8_t> bytes = Counting();
    for (const Case& c : cases) {
        TBYTEREADER r(bytes.data(), bytes.size());
        r.Seek(c.Start);
        const TBYTEREADER record = r.Record(c.Length);
        EXPECT_EQ(record.DWordLEAt(0), c.DWordAt0) << c.Name;
        EXPECT_EQ(record.WordLEAt(2), c.WordAt2) << c.Name;
        EXPECT_EQ(record.ByteAt(c.Length - 1), c.ByteAtLast) << c.Name;
        // In the first case the data goes on with 0x18 here, yet the record gives 0: its own
        // length bounds it, not only the data.
        EXPECT_EQ(record.ByteAt(c.Length), 0) << c.Name;
        // The position moves by the full length even past the data: 8 + 6 gives 14 in ten bytes.
        EXPECT_EQ(r.Position(), c.Start + c.Length) << c.Name;
        EXPECT_EQ(r.Ended, c.Ended) << c.Name;
    }
}

TEST(ByteReader, SequentialReadsPastTheEndGiveZeroAndSetTheFlag)
{
    const std::vector<uint8_t> bytes = Counting();
    TMEMORY block;
    ASSERT_TRUE(block.SetSize(int32_t(bytes.size())));
    block.WriteAt(0, block.Size, bytes.data());
    TBYTEREADER r(block);
    EXPECT_EQ(r.Size(), bytes.size());
    EXPECT_EQ(r.WordBE(), 0x1011);
    EXPECT_EQ(r.DWordLE(), 0x15141312u);
    // 2 + 4 + 3 bytes are used now, which leaves one, so the flag is still clear.
    r.Skip(3);
    EXPECT_FALSE(r.Ended);
    // The filler shows that Read writes the zeros itself instead of leaving the missing bytes
    // alone.
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    r.Read(out, 4);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{0x19, 0, 0, 0}));
    EXPECT_TRUE(r.Ended);
    EXPECT_EQ(r.Byte(), 0);
    TMEMORY empty;
    EXPECT_EQ(TBYTEREADER(empty).Size(), 0u);
}

} // namespace
} // namespace qz7
