/*
 * Tests a resizable byte block, its loading and saving, and a growable array that keeps its slots
 * in such a block. The block tests check that reads outside the block give zeros and writes there
 * are dropped, and follow who owns the storage through resizing, swapping and release. The file
 * tests cover the errors raised with the file's name, the block's state after a failed load, and
 * the unpacking of compressed files. The array tests cover growth, the two mode bits and lookup.
 */
#include "lib/data/Memory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "lib/core/Errors.h"
#include "tests/lib/data/DataTestUtil.h"

namespace qz7 {
namespace {

// A block of n bytes holding 0, 1, 2, ...
void Counting(TMEMORY& m, int32_t n)
{
    // A failed assertion here returns from this helper alone, and the calling test goes on. Values
    // wrap at 256, so in a 300-byte block byte 256 holds 0 again.
    ASSERT_TRUE(m.SetSize(n));
    for (int32_t i = 0; i < n; ++i)
        m.Address[i] = static_cast<uint8_t>(i);
}

TEST(Memory, CreatedAndSizedZeroBlocksAreEmpty)
{
    TMEMORY m;
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.StorageKind, mkNone);
    EXPECT_EQ(m.AutoDecompress, 1);
    ASSERT_TRUE(m.SetSize(8));
    EXPECT_EQ(m.StorageKind, mkOwned);
    // Sizing to zero succeeds and gives the storage up, which is why the kind returns to mkNone.
    EXPECT_TRUE(m.SetSize(0));
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.StorageKind, mkNone);
    EXPECT_EQ(m.GetByte(0), 0);
}

TEST(Memory, FailedAllocationLeavesTheBlockEmpty)
{
    TMEMORY m;
    ASSERT_TRUE(m.SetSize(16));
    // A negative size can never be met. The call fails and the 16 bytes held before are gone too,
    // so a caller must not count on the old contents after a false result.
    EXPECT_FALSE(m.SetSize(-1));
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.AddressOf(), nullptr);
    m.PutDWord(0, 0x12345678); // dropped, not written through a null address
    EXPECT_EQ(m.GetDWord(0), 0u);
}

TEST(Memory, SequentialReadAdvancesThePosition)
{
    TMEMORY m;
    Counting(m, 20);
    m.Seek(10);
    uint8_t got[4];
    m.Read(got, 4);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{10, 11, 12, 13}));
    EXPECT_EQ(m.Position, 14);
    // The word takes bytes 14 and 15, low byte first, and the next byte is 16. Skipping 3 from 17
    // lands on 20, the block's size, where there is no current address left and a read gives zero.
    EXPECT_EQ(m.ReadWord(), 14 | 15 << 8);
    EXPECT_EQ(m.ReadByte(), 16);
    EXPECT_EQ(m.CurrentAddress(), m.AddressOf() + 17);
    m.Skip(3);
    EXPECT_TRUE(m.AtEnd());
    EXPECT_EQ(m.CurrentAddress(), nullptr);
    EXPECT_EQ(m.ReadDWord(), 0u);
}

// A position moved by a length read from a file must not wrap round: it stays
// at the largest (or smallest) offset, and reads from there give zero bytes.
TEST(Memory, SkipFarPastEitherEndKeepsThePositionOutside)
{
    TMEMORY m;
    Counting(m, 8);
    m.Seek(10);
    // 10 + INT32_MAX does not fit in 32 bits, so the sum has to be clamped. -10 + INT32_MIN below
    // is the same case at the other end.
    m.Skip(INT32_MAX);
    EXPECT_EQ(m.Position, INT32_MAX);
    EXPECT_TRUE(m.AtEnd());
    EXPECT_EQ(m.ReadByte(), 0);
    m.Seek(-10);
    m.Skip(INT32_MIN);
    EXPECT_EQ(m.Position, INT32_MIN);
    EXPECT_EQ(m.ReadDWord(), 0u);
}

TEST(Memory, LittleEndianValuesRoundTrip)
{
    TMEMORY m;
    ASSERT_TRUE(m.SetSize(8));
    m.Fill(0, 8, 0);
    m.PutWord(0, 0xBEEF);
    m.PutDWord(2, 0x01020304);
    // The low byte comes first: 0xBEEF lies as EF BE, and 0x01020304 begins with 04 at offset 2.
    EXPECT_EQ(m.GetByte(0), 0xEF);
    EXPECT_EQ(m.GetByte(1), 0xBE);
    EXPECT_EQ(m.GetByte(2), 0x04);
    EXPECT_EQ(m.GetWord(0), 0xBEEF);
    EXPECT_EQ(m.GetDWord(2), 0x01020304u);
}

// Accesses that reach outside the block: the inside part works, the outside
// part reads as zero or is dropped.
TEST(Memory, AccessOutsideTheBlockIsBounded)
{
    struct Case {
        int32_t offset, count;
        std::vector<uint8_t> read;
    };
    // The block holds 0 to 7. Four bytes from -2 give two zeros and then bytes 0 and 1; four from
    // 6 give 6, 7 and two zeros. The INT32_MAX case catches a bounds check that adds offset and
    // count in 32 bits.
    const Case cases[] = {
        {-2, 4, {0, 0, 0, 1}}, {6, 4, {6, 7, 0, 0}},      {8, 2, {0, 0}},
        {-5, 2, {0, 0}},       {INT32_MAX, 3, {0, 0, 0}}, {INT32_MIN, 2, {0, 0}},
    };
    TMEMORY m;
    Counting(m, 8);
    for (const Case& c : cases) {
        // Filled with 0xAA so that a byte the read left untouched cannot pass for a zero.
        std::vector<uint8_t> got(c.read.size(), 0xAA);
        m.ReadAt(got.data(), c.offset, c.count);
        EXPECT_EQ(got, c.read) << c.offset;
    }
    EXPECT_EQ(m.GetDWord(6), 0x0706u);
    EXPECT_EQ(m.GetWord(7), 0x0007);
    EXPECT_EQ(m.GetWord(-1), 0x0000);

    const uint8_t ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The writes build on each other. The first sets bytes 0 and 1 to FF, the second bytes 6 and
    // 7, and the double word then changes only byte 7 to 11. The fill covers -100 to 0, so inside
    // the block it reaches byte 0 alone and byte 1 keeps its FF.
    m.WriteAt(-2, 4, ff);
    m.WriteAt(6, 4, ff);
    m.PutDWord(7, 0x11111111);
    m.Fill(-100, 101, 0x22);
    EXPECT_EQ(m.GetByte(0), 0x22);
    EXPECT_EQ(m.GetByte(1), 0xFF);
    EXPECT_EQ(m.GetByte(2), 2);
    EXPECT_EQ(m.GetByte(6), 0xFF);
    EXPECT_EQ(m.GetByte(7), 0x11);
}

TEST(Memory, CopyToClipsBothSidesAndHandlesOverlap)
{
    TMEMORY a, b;
    Counting(a, 8);
    ASSERT_TRUE(b.SetSize(6));
    b.Fill(0, 6, 0xEE);
    a.CopyTo(6, 4, b, 3); // two bytes from a, then two zeros, the last one outside b
    // b held EE throughout, so its bytes 2 to 5 are now EE 06 07 00, which read low byte first as
    // 0x000706EE.
    EXPECT_EQ(b.GetDWord(2), 0x000706EEu);
    EXPECT_EQ(b.GetByte(5), 0);

    // Source bytes 0 to 5 and target bytes 2 to 7 overlap. A plain forward copy would read bytes
    // it had already overwritten and repeat 0 1 0 1.
    a.CopyTo(0, 6, a, 2); // overlapping copy within one block
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(a.GetByte(i + 2), i);
}

TEST(Memory, ResizeKeepsTheCommonBytes)
{
    TMEMORY m;
    Counting(m, 10);
    m.Seek(5);
    // The old position 5 would lie past the new end; resizing puts it back to 0. Growing to 12
    // afterwards keeps the four bytes that survived the cut.
    ASSERT_TRUE(m.Resize(4));
    EXPECT_EQ(m.Size, 4);
    EXPECT_EQ(m.Position, 0);
    EXPECT_EQ(m.GetDWord(0), 0x03020100u);
    ASSERT_TRUE(m.Resize(12));
    EXPECT_EQ(m.GetDWord(0), 0x03020100u);
    EXPECT_EQ(m.StorageKind, mkOwned);
}

// Under AddressSanitizer a wrong free of the attached bytes, or a leak of the
// owned ones, fails this test.
TEST(Memory, SwapExchangesOwnershipOfAttachedAndOwnedStorage)
{
    uint8_t outside[4] = {1, 2, 3, 4};
    TMEMORY attached, owned;
    attached.Attach(outside, 4);
    attached.Seek(2);
    Counting(owned, 16);
    // Kind, address, size and position travel together. The object named owned now borrows the
    // stack array and must only let go of it, while the one named attached has the 16 allocated
    // bytes to free.
    owned.Swap(attached);
    EXPECT_EQ(owned.StorageKind, mkAttached);
    EXPECT_EQ(owned.AddressOf(), outside);
    EXPECT_EQ(owned.Position, 2);
    EXPECT_EQ(attached.StorageKind, mkOwned);
    EXPECT_EQ(attached.Size, 16);
    owned.Release();
    EXPECT_EQ(outside[3], 4);
    attached.Release();
}

TEST(Memory, UnknownStorageKindRaises)
{
    TMEMORY m;
    m.StorageKind = 7;
    try {
        m.Release();
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "Unknown memtype value (Value is 7)");
        EXPECT_EQ(e.ErrorCode, errUnknown);
    }
    // Puts back a valid kind, so that nothing done when m goes out of scope meets the bad value.
    m.StorageKind = mkNone;
}

TEST(MemoryFile, SaveAndLoadRoundTrip)
{
    TTEMPDIR dir;
    TMEMORY m;
    Counting(m, 300);
    m.SaveToFile(dir.File("blob.bin"));
    TMEMORY back;
    ASSERT_TRUE(back.LoadFromFile(dir.File("blob.bin")));
    ASSERT_EQ(back.Size, 300);
    EXPECT_EQ(std::memcmp(back.Address, m.Address, 300), 0);

    TMEMORY empty;
    empty.SaveToFile(dir.File("empty.bin"));
    // The block still holds 300 bytes here, so this also shows that a zero-byte file loads
    // successfully and replaces the old contents.
    ASSERT_TRUE(back.LoadFromFile(dir.File("empty.bin")));
    EXPECT_EQ(back.Size, 0);
}

// A missing file raises with its name; what is not a regular file raises with
// its name and what it is, at once: a FIFO is not waited on, a device is not
// read without end.
TEST(MemoryFile, MissingAndIrregularFilesRaiseWithTheirNames)
{
    TTEMPDIR dir;
    ASSERT_EQ(mkfifo(dir.File("fifo.gif").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Path / "folder.gif");
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("missing.gif"), dir.File("missing.gif")},
        {dir.File("fifo.gif"), dir.File("fifo.gif") + ": is a FIFO, not a regular file"},
        {dir.File("folder.gif"), dir.File("folder.gif") + ": is a directory, not a regular file"},
        {"/dev/zero", "/dev/zero: is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        // The refusal and its message must be the same whether or not compressed files are to be
        // unpacked.
        for (const int autoDecompress : {1, 0}) {
            TMEMORY m;
            m.AutoDecompress = autoDecompress;
            // Gives the block contents, so that the size check after the catch proves the failed
            // load emptied it.
            Counting(m, 4);
            try {
                m.LoadFromFile(c.name);
                ADD_FAILURE() << c.name;
            } catch (const EQZ7EXCEPTION& e) {
                EXPECT_EQ(e.what(), c.message);
                EXPECT_EQ(e.ErrorCode, errUnknown);
            }
            EXPECT_EQ(m.Size, 0);
        }
    }
}

TEST(MemoryFile, UnwritableFileRaises)
{
    TTEMPDIR dir;
    TMEMORY m;
    // The parent directory does not exist, so the file cannot be created.
    EXPECT_THROW(m.SaveToFile(dir.File("no-such-dir/x.bin")), EQZ7EXCEPTION);
}

// Saving goes through the safe writer: a target that is not a writable
// regular file is refused with its name and the reason, and left alone.
TEST(MemoryFile, SaveRefusesWhatItMustNotReplace)
{
    TTEMPDIR dir;
    TMEMORY m;
    Counting(m, 16);
    WriteBytes(dir.File("readonly.bin"), {1, 2, 3});
    // Renaming a new file over an old one needs write permission on the directory, not on the old
    // file. A writer that works that way has to check for a read-only target itself.
    std::filesystem::permissions(dir.File("readonly.bin"), std::filesystem::perms(0444));
    std::filesystem::create_directory(dir.Path / "folder");
    struct Case {
        std::string target;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("readonly.bin"), dir.File("readonly.bin") + ": Permission denied"},
        {dir.File("folder"), dir.File("folder") + ": is a directory, not a regular file; it is not replaced"},
        {"/dev/null", "/dev/null: is a character device, not a regular file; it is not replaced"},
    };
    for (const Case& c : cases) {
        try {
            m.SaveToFile(c.target);
            ADD_FAILURE() << c.target;
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.ErrorCode, errUnknown);
        }
    }
    // Raising is not enough: the old bytes, the folder and the device must all still be there
    // after the refused saves.
    EXPECT_EQ(ReadBytes(dir.File("readonly.bin")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path / "folder"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A file too large for a block cannot be loaded: the result is false and, as
// with any block that could not be sized, the block is left empty rather than
// holding what it held before.
TEST(MemoryFile, FileTooLargeForABlockLeavesTheBlockEmpty)
{
    TTEMPDIR dir;
    const std::string name = dir.File("huge.bin");
    WriteBytes(name, {});
    std::error_code ec;
    // 3 << 30 is 3221225472 bytes, above the 2147483647 that an int32_t size can express. The
    // shift is done in uintmax_t because it would overflow an int.
    std::filesystem::resize_file(name, uintmax_t{3} << 30, ec); // sparse: no real bytes written
    if (ec)
        GTEST_SKIP() << "cannot make a 3 GiB file here: " << ec.message();
    TMEMORY m;
    Counting(m, 4);
    EXPECT_FALSE(m.LoadFromFile(name));
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.AddressOf(), nullptr);
}

TEST(MemoryFile, CompressedFilesAreDecompressedOnLoadUnlessTurnedOff)
{
    TTEMPDIR dir;
    TMEMORY m;
    ASSERT_TRUE(m.SetSize(5000));
    // An 11-character phrase repeated over 5000 bytes packs well, which the size check below
    // relies on.
    for (int32_t i = 0; i < m.Size; ++i)
        m.Address[i] = static_cast<uint8_t>("card table "[i % 11]);
    m.SaveCompressedFile(dir.File("packed.bin"));

    TMEMORY raw;
    // With unpacking turned off, the load gives the file as stored, its leading magic included.
    raw.AutoDecompress = 0;
    ASSERT_TRUE(raw.LoadFromFile(dir.File("packed.bin")));
    EXPECT_LT(raw.Size, 1000);
    EXPECT_EQ(std::memcmp(raw.Address, "QZ7_LZRW", 8), 0);

    TMEMORY back;
    ASSERT_TRUE(back.LoadFromFile(dir.File("packed.bin")));
    ASSERT_EQ(back.Size, 5000);
    EXPECT_EQ(std::memcmp(back.Address, m.Address, 5000), 0);
}

TEST(MemoryFile, FileWithOnlyTheMagicLoadsAsItsRawBytes)
{
    TTEMPDIR dir;
    // The first eight bytes match the magic of a compressed file, yet all 18 bytes must come back
    // unchanged. Data that merely begins like a compressed file is still loadable.
    const std::vector<uint8_t> bytes = {'Q', 'Z', '7', '_', 'L', 'Z', 'R', 'W',  0,
                                        0,   0,   0,   50,  0,   0,   0,   0xFF, 'x'};
    WriteBytes(dir.File("fake.bin"), bytes);
    TMEMORY m;
    ASSERT_TRUE(m.LoadFromFile(dir.File("fake.bin")));
    EXPECT_EQ(BytesOf(m), bytes);
}

// ---------------------------------------------------------------------------

TARRAYVALUE V(int n)
{
    return static_cast<TARRAYVALUE>(n);
}

// Reads slots 1 to Count. Empty slots come out as 0, so a comparison shows gaps as well as values.
std::vector<TARRAYVALUE> Contents(const TARRAY& a)
{
    std::vector<TARRAYVALUE> v;
    for (int32_t i = 1; i <= a.Count; ++i)
        v.push_back(a.Get(i));
    return v;
}

TEST(Array, StartsWith256EmptySlots)
{
    TARRAY a;
    EXPECT_EQ(a.Capacity, 256);
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Items.Size, 256 * int32_t(sizeof(TARRAYVALUE)));
    EXPECT_TRUE(a.IsEmpty(1));
    // Slots are numbered from 1, so slot 0 does not exist and reads as empty. A failed search
    // gives -1, not 0.
    EXPECT_EQ(a.Get(0), 0u);
    EXPECT_EQ(a.IndexOf(V(5)), -1);
}

TEST(Array, SettingSlot300GrowsTo512AndKeepsContents)
{
    TARRAY a;
    a.Add(V(7));
    // Capacity goes from 256 to 512, not just to 300. Count is the highest filled slot rather than
    // the number of values, so it jumps from 1 to 300 with empty slots between.
    a.Set(300, V(9));
    EXPECT_EQ(a.Capacity, 512);
    EXPECT_EQ(a.Count, 300);
    EXPECT_EQ(a.Get(1), V(7));
    EXPECT_EQ(a.Get(300), V(9));
    EXPECT_TRUE(a.IsEmpty(299));
    // Clearing the top slot lets Count fall past all the empty slots to the last one still filled,
    // here slot 1.
    a.Set(300, 0);
    EXPECT_EQ(a.Count, 1);
}

TEST(Array, ImpossibleIndicesLeaveTheArrayAlone)
{
    TARRAY a;
    a.Set(0, V(1));
    a.Set(-4, V(1));
    // The block under the array has a 32-bit byte size, which slots up to this index would exceed.
    // The array must stay as it was, with its 256 slots.
    a.Set(INT32_MAX, V(1));
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity, 256);
    a.Remove(1);
    a.Remove(-1);
    EXPECT_EQ(a.Count, 0);
}

TEST(Array, RemoveShiftsOrClearsByMode)
{
    struct Case {
        int32_t mode;
        int32_t removed;
        std::vector<TARRAYVALUE> left;
    };
    // In mode 0, removing slot 3 moves the later values down. With amClearOnRemove the slot
    // becomes 0 and the later values keep their indices. Removing the last slot shortens the array
    // in either mode.
    const Case cases[] = {
        {0, 3, {V(1), V(2), V(4), V(5)}},
        {0, 5, {V(1), V(2), V(3), V(4)}},
        {amClearOnRemove, 3, {V(1), V(2), 0, V(4), V(5)}},
        {amClearOnRemove, 5, {V(1), V(2), V(3), V(4)}},
    };
    for (const Case& c : cases) {
        TARRAY a(c.mode);
        for (int n = 1; n <= 5; ++n)
            a.Add(V(n));
        a.Remove(c.removed);
        EXPECT_EQ(Contents(a), c.left) << c.mode << " " << c.removed;
    }
}

TEST(Array, ReuseFreeSlotsFillsTheLowestEmptySlotFirst)
{
    TARRAY a(amClearOnRemove | amReuseFreeSlots);
    for (int n = 1; n <= 5; ++n)
        a.Add(V(n));
    a.Remove(2);
    a.Remove(4);
    // Slots 2 and 4 are free, so 8 goes to slot 2 and 9 to slot 4. No gap is left for 10, which is
    // appended as slot 6.
    a.Add(V(8));
    a.Add(V(9));
    a.Add(V(10));
    EXPECT_EQ(Contents(a), (std::vector<TARRAYVALUE>{V(1), V(8), V(3), V(9), V(5), V(10)}));
    a.Set(50, V(11)); // beyond Count + 1: lands at Count + 1
    // In the default mode a far index opens a gap instead, as slot 300 does above.
    EXPECT_EQ(a.Count, 7);
    EXPECT_EQ(a.Get(7), V(11));
}

TEST(Array, IndexOfFindsTheHighestSlotAndHoldsObjects)
{
    int objects[2];
    TARRAY a;
    a.AddObject(&objects[0]);
    a.AddObject(&objects[1]);
    a.AddObject(&objects[0]);
    // The first object is in slots 1 and 3, and the higher index is returned. Objects are matched
    // by address; the ints are never given a value.
    EXPECT_EQ(a.IndexOfObject(&objects[0]), 3);
    EXPECT_EQ(a.IndexOfObject(&objects[1]), 2);
    EXPECT_EQ(a.GetObject<int>(2), &objects[1]);
    // Searching for 0 does not report an empty slot, although the slots after the third are empty.
    EXPECT_EQ(a.IndexOf(0), -1);
}

} // namespace
} // namespace qz7
