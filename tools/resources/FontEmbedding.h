#pragma once
// The embedding permission of a TrueType file (the fsType field of its OS/2
// table). Two of the fonts the game ships come marked for editable embedding
// only, which forbids installing them; their licences allow changing the
// font, so the copies the builder writes are marked installable (fsType 0),
// with the table's and the file's checksums made right again. Nothing else
// in the file changes.

#include <cstdint>
#include <string>

#include "tools/resources/Output.h"

namespace carrowby::resources {

// The font's fsType. Throws std::runtime_error, naming what is wrong, for a
// file that is not a TrueType font with an OS/2 and a head table.
uint16_t FontEmbeddingFlags(const TBYTES& font);

// Sets fsType to 0 (installable) and makes the OS/2 table's checksum and
// the head table's checkSumAdjustment right. Returns whether anything
// changed (false for a font already installable, which is left byte for
// byte). Throws as FontEmbeddingFlags does.
bool MakeFontInstallable(TBYTES& font);

// The checksum of a table or a whole file: the sum of its big-endian 32-bit
// words, the last one padded with zeros.
uint32_t FontChecksum(const TBYTES& bytes, size_t offset, size_t length);

// What the builder writes at the top of the licence of a font it changed.
extern const char* const InstallableFontNote;

} // namespace carrowby::resources
