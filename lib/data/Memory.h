#pragma once
// Memory blocks and growable arrays.
//
// TMEMORY is the library's byte buffer: pixel storage, whole files read into
// memory, work blocks of the compressor. Every access through its operations
// is bounded by the block: a read outside it gives zero bytes, a write outside
// it is dropped, so no input can make a reader leave the block.
//
// TARRAY is a growable, 1-based array of pointer-sized slots, used to keep
// lists of objects; a slot holding 0 is empty.

#include <cstdint>
#include <string>

#include "lib/core/Qz7Class.h"

namespace qz7 {

// Storage kinds of a memory block.
inline constexpr int32_t mkNone = 0;
inline constexpr int32_t mkOwned = 1;
inline constexpr int32_t mkAttached = 2;

class TMEMORY : public TQZCLASS {
public:
    TMEMORY() = default;
    ~TMEMORY() override;
    TMEMORY(const TMEMORY&) = delete;
    TMEMORY& operator=(const TMEMORY&) = delete;

    // Releases the current storage and allocates n bytes of owned storage
    // (contents undefined). False, with the block left empty, when n is
    // negative or the allocation fails. SetSize(0) leaves an empty block.
    bool SetSize(int32_t n);
    // Frees owned storage, forgets attached storage; the block becomes empty.
    void Release();
    // Uses the caller's bytes as storage; the block neither copies nor frees them.
    void Attach(void* address, int32_t size);
    // Like SetSize, but keeps the first min(old size, n) bytes. False (the
    // block unchanged) when the new storage cannot be allocated.
    bool Resize(int32_t n);
    // Exchanges the storage (address, kind, size, position and the rest) of two blocks.
    void Swap(TMEMORY& other);

    // Copies count bytes at offset out of the block; bytes outside it read as zero.
    void ReadAt(void* destination, int32_t offset, int32_t count) const;
    // Copies count bytes into the block at offset; the part outside it is dropped.
    void WriteAt(int32_t offset, int32_t count, const void* source);
    // Copies bytes from this block into target (the two may be the same block).
    void CopyTo(int32_t offset, int32_t count, TMEMORY& target, int32_t targetOffset) const;
    void Fill(int32_t offset, int32_t count, uint8_t value);

    // Sequential reading from Position.
    void Read(void* destination, int32_t count);
    void Seek(int32_t p) { Position = p; }
    void Skip(int32_t n);
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDWord();
    // True once Position has reached or passed the end of the block.
    bool AtEnd() const { return Position < 0 || Position >= Size; }

    // Little-endian values at an offset; outside the block reads give 0 and
    // writes are dropped, byte by byte.
    uint8_t GetByte(int32_t offset) const;
    uint16_t GetWord(int32_t offset) const;
    uint32_t GetDWord(int32_t offset) const;
    void PutWord(int32_t offset, uint16_t value);
    void PutDWord(int32_t offset, uint32_t value);

    uint8_t* AddressOf() const { return Address; }
    // Address + Position, or null when Position lies outside the block.
    uint8_t* CurrentAddress() const;

    // Reads a whole file; a compressed file is decompressed on the way when
    // AutoDecompress is 1. A missing file raises a library error with the file
    // name as message; false when the block could not be sized or read.
    bool LoadFromFile(const std::string& fileName);
    // Writes all Size bytes, replacing the file, through the safe writer
    // (lib/core/SafeFile.h); raises a library error "<file>: <cause>" when the
    // file cannot be written or must not be replaced.
    void SaveToFile(const std::string& fileName) const;
    // Compresses the block and saves the result (a plain copy when the data
    // does not compress).
    void SaveCompressedFile(const std::string& fileName) const;

    // The storage fields. Callers read them; they change only through the
    // operations above (Position also through Seek and Skip).
    uint16_t Segment = 0;
    uint8_t* Address = nullptr;
    int32_t StorageKind = mkNone;
    int32_t Size = 0;
    uint16_t SegmentSelector = 0; // kept for a segmented-memory variant
    uint16_t SegmentOffset = 0;   // kept for a segmented-memory variant
    int32_t Position = 0;
    uint8_t AutoDecompress = 1;

private:
    bool LoadRawFile(const std::string& fileName);
};

// The allocator behind every owned block's storage (freed with std::free).
// std::malloc unless replaced; tests replace it to make chosen allocations
// fail, so that the paths of a failed allocation can be run. Null restores
// std::malloc.
using TBLOCKALLOCATOR = void* (*)(size_t);
void SetBlockAllocator(TBLOCKALLOCATOR allocator);

// The value of one array slot: wide enough for an object's address.
using TARRAYVALUE = uintptr_t;

// TARRAY mode bits.
inline constexpr int32_t amClearOnRemove = 0x1;
inline constexpr int32_t amReuseFreeSlots = 0x2;

class TARRAY : public TQZCLASS {
public:
    explicit TARRAY(int32_t mode = 0);
    ~TARRAY() override;
    TARRAY(const TARRAY&) = delete;
    TARRAY& operator=(const TARRAY&) = delete;

    // The slot's value for 1 <= i <= Count, else 0.
    TARRAYVALUE Get(int32_t i) const;
    template <class T> T* GetObject(int32_t i) const { return reinterpret_cast<T*>(Get(i)); }
    bool IsEmpty(int32_t i) const { return Get(i) == 0; }
    void Set(int32_t i, TARRAYVALUE value);
    void Add(TARRAYVALUE value);
    void AddObject(const void* object) { Add(reinterpret_cast<TARRAYVALUE>(object)); }
    // The highest non-empty slot holding value, or -1.
    int32_t IndexOf(TARRAYVALUE value) const;
    int32_t IndexOfObject(const void* object) const { return IndexOf(reinterpret_cast<TARRAYVALUE>(object)); }
    void Remove(int32_t i);

    TMEMORY Items;
    int32_t Mode = 0;
    int32_t Capacity = 0;
    int32_t Count = 0;

private:
    bool Grow(int32_t i);
    void RecountFrom(int32_t i);
    TARRAYVALUE Slot(int32_t i) const;
    void SetSlot(int32_t i, TARRAYVALUE value);
};

} // namespace qz7
