/*
 * Holds a bounded byte block and, on top of it, a growable 1-based slot array. Block copies, fills
 * and little-endian accesses reduce to clipping the wanted range against the block in 64-bit
 * arithmetic, then moving just the bytes that remain. Sequential reads do the same from a shared
 * Position, which moves on even past the end. File loading goes into a block, through the
 * decompressor when needed, and saving goes out through the safe writer. The array keeps its slots
 * as raw bytes in such a block and relies on slots above Count being zero.
 */
#include "lib/data/Memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include <unistd.h>

#include "lib/core/Errors.h"
#include "lib/core/SafeFile.h"
#include "lib/data/Compressor.h"

namespace qz7 {
namespace {

// The part of [offset, offset + count) that lies inside a block of the given
// size, as a start and a length; the length is 0 when nothing overlaps.
struct TSPAN {
    // Counted from the start of the block, so it is not negative even when the requested offset
    // was.
    int64_t Start;
    int64_t Length;
};

TSPAN Overlap(int64_t offset, int64_t count, int64_t size)
{
    // With size 10, offset -2 and count 5 give {0, 3}, while offset 8 and count 5 give {8, 2}. The
    // 64-bit parameters matter: the sum of two 32-bit values cannot overflow here.
    const int64_t lo = offset < 0 ? 0 : offset;
    int64_t hi = offset + count;
    if (hi > size)
        hi = size;
    if (count <= 0 || hi <= lo)
        return {0, 0};
    return {lo, hi - lo};
}

// Closes a descriptor when it goes out of scope.
struct TDESCRIPTOR {
    explicit TDESCRIPTOR(int fd) : Fd(fd) {}
    ~TDESCRIPTOR() { close(Fd); }
    // A copy would close the same descriptor twice, the second time perhaps after the number had
    // been reused.
    TDESCRIPTOR(const TDESCRIPTOR&) = delete;
    TDESCRIPTOR& operator=(const TDESCRIPTOR&) = delete;
    int Fd;
};

// Reads exactly size bytes; false when the file ends or fails first.
bool ReadWhole(int fd, uint8_t* into, size_t size)
{
    // One read may deliver fewer bytes than asked for, so the loop goes on from where the last one
    // stopped. A size of 0 succeeds without touching the pointer, which is how an empty file gets
    // by with a null address.
    while (size > 0) {
        const ssize_t got = read(fd, into, size);
        // A signal interrupted the call before any byte arrived; that is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= size_t(got);
    }
    return true;
}

// A read position moved past the largest (or smallest) offset stays there
// instead of wrapping round to the other side.
int64_t ClampedPosition(int64_t p)
{
    return p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : p;
}

bool FileStartsCompressed(const std::string& fileName)
{
    return TCOMPRESSOR::IsCompressedFile(fileName);
}

TBLOCKALLOCATOR& BlockAllocator()
{
    // A function-local static is set up on first use, so blocks created during the start-up of
    // other globals already find an allocator.
    static TBLOCKALLOCATOR allocator = std::malloc;
    return allocator;
}

} // namespace

void SetBlockAllocator(TBLOCKALLOCATOR allocator)
{
    BlockAllocator() = allocator != nullptr ? allocator : std::malloc;
}

TMEMORY::~TMEMORY()
{
    Release();
}

bool TMEMORY::SetSize(int32_t n)
{
    // The old storage goes before the new is requested, so the two need not exist together; the
    // price is that a failed allocation loses the old contents. Resize is the way to keep them.
    Release();
    if (n <= 0)
        return n == 0;
    auto* storage = static_cast<uint8_t*>(BlockAllocator()(static_cast<size_t>(n)));
    if (storage == nullptr)
        return false;
    Address = storage;
    StorageKind = mkOwned;
    Size = n;
    return true;
}

void TMEMORY::Release()
{
    switch (StorageKind) {
    case mkNone:
        break;
    case mkOwned:
        std::free(Address);
        break;
    case mkAttached:
        break;
    default:
        RaiseLibraryError("Unknown memtype value (Value is " + std::to_string(StorageKind) + ")", errUnknown);
    }
    // Clearing the kind along with the address makes a second Release harmless, as when the
    // destructor follows an explicit call.
    Address = nullptr;
    StorageKind = mkNone;
    Size = 0;
    Position = 0;
}

void TMEMORY::Attach(void* address, int32_t size)
{
    Release();
    if (address == nullptr || size <= 0)
        return;
    Address = static_cast<uint8_t*>(address);
    StorageKind = mkAttached;
    Size = size;
}

bool TMEMORY::Resize(int32_t n)
{
    // The new storage is built in a separate block, so a failure returns before this one is
    // touched. After the swap, fresh holds the old storage and its destructor releases it. An
    // attached block thereby becomes an owned one, and the caller's bytes stay with the caller.
    TMEMORY fresh;
    if (!fresh.SetSize(n))
        return false;
    ReadAt(fresh.Address, 0, n < Size ? n : Size);
    Swap(fresh);
    Position = 0;
    return true;
}

// AutoDecompress is not exchanged: it is a setting of the block object, not part of its storage.
void TMEMORY::Swap(TMEMORY& other)
{
    std::swap(Segment, other.Segment);
    std::swap(Address, other.Address);
    std::swap(StorageKind, other.StorageKind);
    std::swap(Size, other.Size);
    std::swap(SegmentSelector, other.SegmentSelector);
    std::swap(SegmentOffset, other.SegmentOffset);
    std::swap(Position, other.Position);
}

void TMEMORY::ReadAt(void* destination, int32_t offset, int32_t count) const
{
    if (count <= 0 || destination == nullptr)
        return;
    auto* out = static_cast<uint8_t*>(destination);
    // Example: with Size 10, offset 8 and count 5 the span is {8, 2}, so before is 0, two bytes
    // are copied and the last three become zero. With no overlap before equals count, and the
    // first memset clears the whole destination.
    const TSPAN in = Overlap(offset, count, Size);
    // The bytes inside the block go first: when the destination lies in this
    // very block, zeroing its outer parts must not clobber them beforehand.
    const int64_t before = in.Length > 0 ? in.Start - offset : count;
    if (in.Length > 0)
        std::memmove(out + before, Address + in.Start, static_cast<size_t>(in.Length));
    std::memset(out, 0, static_cast<size_t>(before));
    const int64_t after = count - before - in.Length;
    if (after > 0)
        std::memset(out + before + in.Length, 0, static_cast<size_t>(after));
}

void TMEMORY::WriteAt(int32_t offset, int32_t count, const void* source)
{
    if (source == nullptr)
        return;
    const TSPAN in = Overlap(offset, count, Size);
    // The source pointer moves on by as much as was cut off in front: at offset -2 the first two
    // source bytes are skipped, so the third lands at byte 0. As memmove is used, the source may
    // lie in this block.
    if (in.Length > 0)
        std::memmove(Address + in.Start, static_cast<const uint8_t*>(source) + (in.Start - offset),
                     static_cast<size_t>(in.Length));
}

void TMEMORY::CopyTo(int32_t offset, int32_t count, TMEMORY& target, int32_t targetOffset) const
{
    // The range is clipped to the target first, and the source offset is shifted by the same
    // amount. ReadAt then handles the source side, so target bytes whose source lies outside this
    // block are set to zero, not left as they were.
    const TSPAN out = Overlap(targetOffset, count, target.Size);
    if (out.Length > 0)
        ReadAt(target.Address + out.Start, static_cast<int32_t>(offset + (out.Start - targetOffset)),
               static_cast<int32_t>(out.Length));
}

void TMEMORY::Fill(int32_t offset, int32_t count, uint8_t value)
{
    const TSPAN in = Overlap(offset, count, Size);
    if (in.Length > 0)
        std::memset(Address + in.Start, value, static_cast<size_t>(in.Length));
}

void TMEMORY::Read(void* destination, int32_t count)
{
    if (count <= 0)
        return;
    ReadAt(destination, Position, count);
    // Position advances by the full count even when part of the read lay outside the block, so a
    // reader running off the end gets zeros and AtEnd turns true.
    Position = static_cast<int32_t>(ClampedPosition(int64_t(Position) + count));
}

void TMEMORY::Skip(int32_t n)
{
    Position = static_cast<int32_t>(ClampedPosition(int64_t(Position) + n));
}

uint8_t TMEMORY::ReadByte()
{
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

uint16_t TMEMORY::ReadWord()
{
    // The value is fetched before Position moves. A word straddling the end combines the last real
    // byte with a zero high byte.
    const uint16_t value = GetWord(Position);
    Position = static_cast<int32_t>(ClampedPosition(int64_t(Position) + 2));
    return value;
}

uint32_t TMEMORY::ReadDWord()
{
    const uint32_t value = GetDWord(Position);
    Position = static_cast<int32_t>(ClampedPosition(int64_t(Position) + 4));
    return value;
}

uint8_t TMEMORY::GetByte(int32_t offset) const
{
    return offset >= 0 && offset < Size ? Address[offset] : 0;
}

uint16_t TMEMORY::GetWord(int32_t offset) const
{
    uint8_t b[2];
    ReadAt(b, offset, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t TMEMORY::GetDWord(int32_t offset) const
{
    uint8_t b[4];
    ReadAt(b, offset, 4);
    // Each byte is widened to unsigned before shifting; a plain uint8_t becomes a signed int, and
    // a top byte of 0x80 or more shifted by 24 would run into its sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void TMEMORY::PutWord(int32_t offset, uint16_t value)
{
    // Splitting the value by shifts fixes the byte order in the block whatever the processor's own
    // order is.
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteAt(offset, 2, b);
}

void TMEMORY::PutDWord(int32_t offset, uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteAt(offset, 4, b);
}

uint8_t* TMEMORY::CurrentAddress() const
{
    return Position >= 0 && Position < Size ? Address + Position : nullptr;
}

bool TMEMORY::LoadRawFile(const std::string& fileName)
{
    // Opened without waiting and only as a regular file: a FIFO or a device
    // named as a picture, a font or a package is refused with its cause.
    int64_t length = 0;
    int fd = -1;
    try {
        // The limit passed here is the largest size a block can have, which is what allows the
        // narrowing of length to 32 bits below.
        fd = OpenInputFile(fileName, INT32_MAX, length);
    } catch (const EQZ7FILEERROR& e) {
        Release();
        // Too long for a block: like a block that could not be sized, it is left empty.
        if (e.code() == std::errc::file_too_large)
            return false;
        // A missing file is reported by its bare name, other failures with the full text of the
        // error.
        RaiseLibraryError(e.code() == std::errc::no_such_file_or_directory ? fileName : std::string(e.what()),
                          errUnknown);
    }
    // Takes over the descriptor before the first return that follows, so each way out from here
    // closes it.
    const TDESCRIPTOR file(fd);
    if (!SetSize(static_cast<int32_t>(length)))
        return false;
    if (!ReadWhole(fd, Address, static_cast<size_t>(length))) {
        // A partly filled block is not handed out: a short or failed read leaves it empty.
        Release();
        return false;
    }
    return true;
}

bool TMEMORY::LoadFromFile(const std::string& fileName)
{
    if (AutoDecompress != 1 || !FileStartsCompressed(fileName))
        return LoadRawFile(fileName);
    TMEMORY raw;
    raw.AutoDecompress = 0;
    if (!raw.LoadRawFile(fileName)) {
        // The failed read emptied only raw, so this block is emptied too, matching what a failed
        // plain load leaves behind.
        Release();
        return false;
    }
    TMEMORY plain;
    TCOMPRESSOR compressor;
    compressor.Decompress(raw, plain);
    // Takes over the unpacked storage; the previous contents move into plain and are released when
    // it goes out of scope.
    Swap(plain);
    Position = 0;
    return true;
}

void TMEMORY::SaveToFile(const std::string& fileName) const
{
    // Through the safe writer, so that a failure leaves the old file whole
    // and nothing is written through a link or over a device.
    try {
        WriteFileSafely(fileName, Address, Size > 0 ? static_cast<size_t>(Size) : 0);
    } catch (const EQZ7FILEERROR& e) {
        RaiseLibraryError(e.what(), errUnknown);
    }
}

void TMEMORY::SaveCompressedFile(const std::string& fileName) const
{
    TMEMORY packed;
    TCOMPRESSOR compressor;
    compressor.Compress(*this, packed);
    packed.SaveToFile(fileName);
}

// ---------------------------------------------------------------------------
// TARRAY

namespace {

constexpr int32_t ArrayStep = 256;
constexpr int32_t SlotBytes = static_cast<int32_t>(sizeof(TARRAYVALUE));
// The most slots whose bytes still fit a memory block.
constexpr int32_t MaxSlots = INT32_MAX / SlotBytes / ArrayStep * ArrayStep;

} // namespace

TARRAY::TARRAY(int32_t mode) : Mode(mode)
{
    // If this allocation fails, Capacity stays 0 and the array is simply empty; the next Set tries
    // again through Grow.
    if (Items.SetSize(ArrayStep * SlotBytes)) {
        // SetSize leaves the bytes undefined, but a slot must read as 0 to count as empty.
        Items.Fill(0, Items.Size, 0);
        Capacity = ArrayStep;
    }
}

TARRAY::~TARRAY() = default;

// Checks against the storage only, not against Count; callers keep i in range so that the byte
// offset does not overflow.
TARRAYVALUE TARRAY::Slot(int32_t i) const
{
    TARRAYVALUE value = 0;
    Items.ReadAt(&value, (i - 1) * SlotBytes, SlotBytes);
    return value;
}

void TARRAY::SetSlot(int32_t i, TARRAYVALUE value)
{
    Items.WriteAt((i - 1) * SlotBytes, SlotBytes, &value);
}

TARRAYVALUE TARRAY::Get(int32_t i) const
{
    return i >= 1 && i <= Count ? Slot(i) : 0;
}

bool TARRAY::Grow(int32_t i)
{
    if (i <= Capacity)
        return true;
    if (i > MaxSlots)
        return false;
    // Rounds up to the next multiple of 256: 256 stays 256, while 257 gives 512.
    const int32_t wanted = (i + ArrayStep - 1) / ArrayStep * ArrayStep;
    const int32_t oldBytes = Capacity * SlotBytes;
    if (!Items.Resize(wanted * SlotBytes))
        return false;
    // Only the added slots are cleared; Resize has carried the old ones over.
    Items.Fill(oldBytes, wanted * SlotBytes - oldBytes, 0);
    Capacity = wanted;
    return true;
}

// Keeps the rule that the last counted slot is non-empty, or Count is 0. It also steps over older
// holes: with 5, 0, 7 in the slots, emptying the third brings Count down to 1.
void TARRAY::RecountFrom(int32_t i)
{
    while (i > 0 && Slot(i) == 0)
        --i;
    Count = i;
}

void TARRAY::Set(int32_t i, TARRAYVALUE value)
{
    // In this mode the list may not gain gaps, so a far index is pulled back to the slot just
    // after the last. Without it the slots skipped over read as empty.
    if ((Mode & amReuseFreeSlots) != 0 && i > Count + 1)
        i = Count + 1;
    // An index below 1 or a failed growth drops the value without notice; a caller who must know
    // can compare with Get.
    if (i < 1 || !Grow(i))
        return;
    SetSlot(i, value);
    if (i > Count)
        Count = i;
    if (value == 0)
        RecountFrom(Count);
}

void TARRAY::Add(TARRAYVALUE value)
{
    // A hole is looked for only in the reuse mode, lowest first; otherwise the value goes after
    // the last slot. Adding 0 leaves Count as it was, since Set recounts.
    int32_t next = Count + 1;
    if ((Mode & amReuseFreeSlots) != 0)
        for (int32_t i = 1; i <= Count; ++i)
            if (Slot(i) == 0) {
                next = i;
                break;
            }
    Set(next, value);
}

int32_t TARRAY::IndexOf(TARRAYVALUE value) const
{
    // Zero marks an empty slot, so searching for it would find holes instead of entries.
    if (value == 0)
        return -1;
    for (int32_t i = Count; i >= 1; --i)
        if (Slot(i) == value)
            return i;
    return -1;
}

void TARRAY::Remove(int32_t i)
{
    if (i < 1 || i > Count)
        return;
    // Clearing in place keeps the indices of the other entries; the other branch closes the gap,
    // so every later entry moves down by one.
    if ((Mode & amClearOnRemove) != 0) {
        SetSlot(i, 0);
    } else {
        // Source and destination overlap within the same block, which CopyTo allows. Removing the
        // last slot makes the count 0 and nothing is moved.
        Items.CopyTo(i * SlotBytes, (Count - i) * SlotBytes, Items, (i - 1) * SlotBytes);
        // The old last slot still holds a duplicate after the shift; it is zeroed before Count
        // drops, so that slots above Count stay empty.
        SetSlot(Count, 0);
        --Count;
    }
    RecountFrom(Count);
}

} // namespace qz7
