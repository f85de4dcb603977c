/*
 * Turns a package image into separately owned memory blocks, and such blocks back into one image.
 * Loading checks the header, the count, each record and then the layout of the whole directory
 * before the first block is allocated, so the copying loop can rely on the offsets and sizes.
 * Entry i, counted from 1, sits in slot i - 1 of both the record array and the block array, and
 * EntryCount says how many slots are in use. Adding a file fills the next slot only; the offsets
 * are worked out when the package is saved.
 */
#include "lib/data/FilePackage.h"

#include <cstring>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"

namespace qz7 {
namespace {

constexpr char Magic[] = "qz7_package ";
// The space at the end counts, the terminating NUL does not: sizeof Magic would be 13.
constexpr int32_t MagicLength = 12;

[[noreturn]] void RaiseBadPackage(const std::string& name, const std::string& what)
{
    RaiseLibraryError("FilePack " + name + ": " + what, errUnknown);
}

void CheckHeader(const TMEMORY& data, const std::string& name)
{
    // With fewer than 12 bytes the comparison is not run, and the message quotes just the bytes
    // there are.
    const int32_t have = data.Size < MagicLength ? data.Size : MagicLength;
    if (have < MagicLength || std::memcmp(data.Address, Magic, MagicLength) != 0)
        // The bytes are the file's, not text: shown escaped, so that none can
        // drive a terminal or end the message early at a NUL.
        RaiseLibraryError("Illegal FilePack header: " +
                              EscapeControlBytes(std::string_view(reinterpret_cast<const char*>(data.Address),
                                                                  size_t(have))),
                          errUnknown);
    // From here on the 40 header bytes are known to exist, which the read of the count at offset
    // 36 needs.
    if (data.Size < PackageHeaderSize)
        RaiseBadPackage(name, "the header is cut short at " + std::to_string(data.Size) + " bytes");
}

// The entry count, checked against the arrays and the file's length.
int32_t CheckedCount(const TMEMORY& data, const std::string& name)
{
    // The count follows 12 magic and 24 reserved bytes. A stored value with its top bit set
    // becomes negative here and is refused by the range check.
    const auto count = static_cast<int32_t>(data.GetDWord(36));
    if (count < 0 || count > PackageMaxEntries)
        RaiseBadPackage(name, "entry count " + std::to_string(count) + " is outside 0.." +
                                  std::to_string(PackageMaxEntries));
    // Two entries, for example, need at least 40 + 2 * 24 = 88 bytes.
    if (PackageHeaderSize + int64_t(PackageRecordSize) * count > data.Size)
        RaiseBadPackage(name, "the directory of " + std::to_string(count) +
                                  " entries runs past the end of the file");
    return count;
}

// Reads directory record i, counted from 1: record 1 starts at 40, record 3 at 88. CheckedCount
// must have accepted the directory first, as no bounds are tested here.
TPACKAGEENTRY ReadRecord(const TMEMORY& data, int32_t i)
{
    const int32_t at = PackageHeaderSize + PackageRecordSize * (i - 1);
    TPACKAGEENTRY entry;
    data.ReadAt(entry.Name, at, sizeof entry.Name);
    entry.Offset = data.GetDWord(at + 16);
    entry.Size = data.GetDWord(at + 20);
    return entry;
}

void CheckRecord(const TPACKAGEENTRY& entry, int32_t i, const TMEMORY& data, const std::string& name)
{
    // Added in 64 bits because a 32-bit sum could wrap: offset 4294967280 plus size 32 would come
    // out as 16 and pass. Passing also means that both values fit a signed 32-bit integer, as the
    // casts in LoadFromMemory need.
    if (uint64_t(entry.Offset) + entry.Size > uint64_t(data.Size))
        RaiseBadPackage(name, "entry " + std::to_string(i) + " (" + EscapeControlBytes(entry.NameText()) +
                                  ") at offset " + std::to_string(entry.Offset) + " with size " +
                                  std::to_string(entry.Size) + " runs past the end of the file (" +
                                  std::to_string(data.Size) + " bytes)");
}

std::string Described(const TPACKAGEENTRY& entry, int32_t i)
{
    return std::to_string(i) + " (" + EscapeControlBytes(entry.NameText()) + ")";
}

// Every entry's bytes lie after the directory and apart from every other
// entry's, and no two entries share a name: a package that breaks either would
// hand out one entry's bytes as another's, or lose an entry on extraction.
// Empty entries hold no bytes and overlap nothing.
void CheckLayout(const std::vector<TPACKAGEENTRY>& entries, const std::string& name)
{
    const int64_t directoryEnd = PackageHeaderSize + int64_t(PackageRecordSize) * int64_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TPACKAGEENTRY& a = entries[i];
        const int32_t ia = int32_t(i + 1);
        // An empty entry may carry any offset up to the file's length, even 0.
        if (a.Size > 0 && a.Offset < directoryEnd)
            RaiseBadPackage(name, "entry " + Described(a, ia) + " at offset " + std::to_string(a.Offset) +
                                      " overlaps the header and directory (" + std::to_string(directoryEnd) +
                                      " bytes)");
        // Comparing with earlier entries only meets each pair once, at most 4950 pairs for 100
        // entries.
        for (size_t j = 0; j < i; ++j) {
            const TPACKAGEENTRY& b = entries[j];
            const int32_t ib = int32_t(j + 1);
            // Empty entries take part in this check too. Only the characters the length byte
            // covers are compared, not the padding.
            if (a.NameText() == b.NameText())
                RaiseBadPackage(name, "entries " + std::to_string(ib) + " and " + std::to_string(ia) +
                                          " are both named " + a.NameText());
            // The ranges are half-open, so neighbours may touch: 10 bytes at 88 and another entry
            // at 98 do not overlap.
            const bool overlap = a.Size > 0 && b.Size > 0 &&
                                 uint64_t(a.Offset) < uint64_t(b.Offset) + b.Size &&
                                 uint64_t(b.Offset) < uint64_t(a.Offset) + a.Size;
            if (overlap)
                RaiseBadPackage(name,
                                "entries " + Described(b, ib) + " and " + Described(a, ia) + " overlap");
        }
    }
}

// The inverse of ReadRecord; the two must keep the same field offsets. The full 16 name bytes go
// out, padding included.
void WriteRecord(TMEMORY& out, int32_t i, const TPACKAGEENTRY& entry)
{
    const int32_t at = PackageHeaderSize + PackageRecordSize * (i - 1);
    out.WriteAt(at, sizeof entry.Name, entry.Name);
    out.PutDWord(at + 16, entry.Offset);
    out.PutDWord(at + 20, entry.Size);
}

} // namespace

std::string TPACKAGEENTRY::NameText() const
{
    // A length byte above 15 would reach beyond the name field; the name is
    // then its first 15 characters.
    const size_t length = Name[0] < PackageNameLength ? Name[0] : PackageNameLength;
    // The length is passed explicitly because a 15-character name fills the field and leaves no
    // NUL after it.
    return std::string(reinterpret_cast<const char*>(Name + 1), length);
}

void TPACKAGEENTRY::SetName(const std::string& name)
{
    // Clears what an earlier, longer name left behind, since WriteRecord saves the whole field.
    std::memset(Name, 0, sizeof Name);
    const size_t length = name.size() < size_t(PackageNameLength) ? name.size() : size_t(PackageNameLength);
    Name[0] = static_cast<uint8_t>(length);
    std::memcpy(Name + 1, name.data(), length);
}

TFILEPACKAGE::TFILEPACKAGE() = default;

TFILEPACKAGE::~TFILEPACKAGE() = default;

// Frees the blocks, so pointers handed out by Blocks are dead afterwards.
void TFILEPACKAGE::Clear()
{
    for (auto& block : BlockList)
        block.reset();
    Entries.fill(TPACKAGEENTRY{});
    EntryCount = 0;
}

void TFILEPACKAGE::LoadFromFile(const std::string& fileName)
{
    // Done before reading, so that an unreadable file also leaves the package empty.
    Clear();
    TMEMORY data;
    if (!data.LoadFromFile(fileName))
        RaiseLibraryError("FilePack " + fileName + ": the file could not be read", errUnknown);
    LoadFromMemory(data, fileName);
}

void TFILEPACKAGE::LoadFromMemory(const TMEMORY& data, const std::string& name)
{
    // Clearing first means that a failed check leaves an empty package. It also means data must
    // not be one of this package's own blocks, which are freed here before data is read.
    Clear();
    CheckHeader(data, name);
    const int32_t count = CheckedCount(data, name);
    std::vector<TPACKAGEENTRY> records;
    // This pass fills only the local list; the package's own arrays stay untouched until every
    // check has passed.
    for (int32_t i = 1; i <= count; ++i) {
        records.push_back(ReadRecord(data, i));
        CheckRecord(records.back(), i, data, name);
    }
    CheckLayout(records, name);
    for (int32_t i = 1; i <= count; ++i) {
        const TPACKAGEENTRY& entry = records[size_t(i - 1)];
        auto block = std::make_unique<TMEMORY>();
        // When memory runs out midway, Clear drops the blocks already stored for earlier entries.
        if (!block->SetSize(static_cast<int32_t>(entry.Size))) {
            Clear();
            RaiseLibraryError("FilePack " + name + ": no memory for entry " + std::to_string(i),
                              errOutOfMemory);
        }
        data.CopyTo(static_cast<int32_t>(entry.Offset), block->Size, *block, 0);
        Entries[size_t(i - 1)] = entry;
        BlockList[size_t(i - 1)] = std::move(block);
    }
    // Set last, so a load that stops early never counts half-filled slots.
    EntryCount = count;
}

int32_t TFILEPACKAGE::IndexOf(const std::string& name) const
{
    // Searching backwards makes the newest of several equal names win, as AddFile does not refuse
    // repeats. A name longer than 15 characters finds nothing, because stored names are cut to
    // that length.
    for (int32_t i = EntryCount; i >= 1; --i)
        if (BlockList[size_t(i - 1)] && Entries[size_t(i - 1)].NameText() == name)
            return i;
    return 0;
}

void TFILEPACKAGE::AddFile(const std::string& entryName, const std::string& fileName)
{
    // Both failure checks come before the first change to the package.
    if (EntryCount >= PackageMaxEntries)
        RaiseLibraryError("FilePack: cannot add " + fileName + ", a package holds at most " +
                              std::to_string(PackageMaxEntries) + " entries",
                          errUnknown);
    auto block = std::make_unique<TMEMORY>();
    if (!block->LoadFromFile(fileName))
        RaiseLibraryError("FilePack: cannot read " + fileName, errUnknown);
    // With three entries present this is slot 3, which becomes entry 4 once the count goes up.
    TPACKAGEENTRY& entry = Entries[size_t(EntryCount)];
    entry.SetName(entryName);
    // A placeholder until SaveToFile assigns the real position.
    entry.Offset = 0;
    entry.Size = static_cast<uint32_t>(block->Size);
    BlockList[size_t(EntryCount)] = std::move(block);
    ++EntryCount;
}

void TFILEPACKAGE::SaveToFile(const std::string& fileName)
{
    // Summed in 64 bits so that the limit test below sees the true total, not a wrapped one.
    int64_t total = PackageHeaderSize + int64_t(PackageRecordSize) * EntryCount;
    for (int32_t i = 1; i <= EntryCount; ++i)
        total += Blocks(i) != nullptr ? Blocks(i)->Size : 0;
    TMEMORY out;
    if (total > INT32_MAX || !out.SetSize(static_cast<int32_t>(total)))
        RaiseLibraryError("FilePack " + fileName + ": the package is too large to write", errOutOfMemory);
    // This also supplies the 24 reserved zero bytes between the magic and the count.
    out.Fill(0, out.Size, 0);
    out.WriteAt(0, MagicLength, Magic);
    out.PutDWord(36, static_cast<uint32_t>(EntryCount));
    // Data starts right after the directory. Two blocks of 10 and 5 bytes land at 88 and 98, and
    // the file is 103 bytes long.
    int32_t running = PackageHeaderSize + PackageRecordSize * EntryCount;
    for (int32_t i = 1; i <= EntryCount; ++i) {
        TPACKAGEENTRY& entry = Entries[size_t(i - 1)];
        const TMEMORY* block = Blocks(i);
        const int32_t size = block != nullptr ? block->Size : 0;
        // Saving also updates the records in memory. The size is taken from the block itself, so a
        // block resized through Blocks is written at its current length.
        entry.Offset = static_cast<uint32_t>(running);
        entry.Size = static_cast<uint32_t>(size);
        WriteRecord(out, i, entry);
        if (block != nullptr)
            block->CopyTo(0, size, out, running);
        running += size;
    }
    out.SaveToFile(fileName);
}

const TPACKAGEENTRY& TFILEPACKAGE::Entry(int32_t i) const
{
    // One shared empty record, so that an index out of range still yields a valid reference.
    static const TPACKAGEENTRY none{};
    return i >= 1 && i <= EntryCount ? Entries[size_t(i - 1)] : none;
}

// The pointer lasts until the package is loaded again or destroyed; callers must not delete it.
TMEMORY* TFILEPACKAGE::Blocks(int32_t i) const
{
    return i >= 1 && i <= EntryCount ? BlockList[size_t(i - 1)].get() : nullptr;
}

} // namespace qz7
