#pragma once
// The data package: several small files bundled into one, read into memory
// and handed out entry by entry as memory blocks.
//
// File format (little-endian): the twelve characters "qz7_package ", 24
// reserved zero bytes, the signed 32-bit entry count, then one 24-byte
// directory record per entry (a name of one length byte and up to 15
// characters, padded with zeros to 16 bytes; the offset of the entry's data
// from the start of the file; its size), then the entries' bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/data/Memory.h"

namespace qz7 {

inline constexpr int32_t PackageMaxEntries = 100;
inline constexpr int32_t PackageNameLength = 15;
inline constexpr int32_t PackageHeaderSize = 40;
inline constexpr int32_t PackageRecordSize = 24;

struct TPACKAGEENTRY {
    uint8_t Name[16] = {}; // length byte, then the characters, then zeros
    uint32_t Offset = 0;
    uint32_t Size = 0;

    std::string NameText() const;
    void SetName(const std::string& name); // keeps the first 15 characters
};

// Not a library object: the package derives from no library class.
class TFILEPACKAGE {
public:
    TFILEPACKAGE();
    ~TFILEPACKAGE();
    TFILEPACKAGE(const TFILEPACKAGE&) = delete;
    TFILEPACKAGE& operator=(const TFILEPACKAGE&) = delete;

    // Reads a package file (a compressed one is unpacked first). A wrong
    // magic, an entry count outside 0..100, a directory or entry that runs
    // past the end of the file, an entry whose bytes overlap the header and
    // directory or another entry's, or a name that repeats an earlier entry's
    // raises a library error naming the file (and the entries); the package
    // is then empty.
    void LoadFromFile(const std::string& fileName);
    // The same from bytes already in memory; name is used in error messages.
    void LoadFromMemory(const TMEMORY& data, const std::string& name);
    // 1-based index of the last entry named exactly name, 0 when none.
    int32_t IndexOf(const std::string& name) const;
    // Adds the whole content of a file as a new entry named by the first 15
    // characters of entryName. A 101st entry raises a library error, and so
    // does a missing file; the package is unchanged then.
    void AddFile(const std::string& entryName, const std::string& fileName);
    // Writes the package, entries in order from offset 40 + 24 * Count.
    void SaveToFile(const std::string& fileName);

    int32_t Count() const { return EntryCount; }
    // Entry i (1-based); an empty record outside 1..Count.
    const TPACKAGEENTRY& Entry(int32_t i) const;
    // The block of entry i (1-based), owned by the package; null outside 1..Count.
    TMEMORY* Blocks(int32_t i) const;

private:
    void Clear();

    int32_t EntryCount = 0;
    std::array<TPACKAGEENTRY, PackageMaxEntries> Entries{};
    std::array<std::unique_ptr<TMEMORY>, PackageMaxEntries> BlockList;
};

} // namespace qz7
