#pragma once
// Where the builder's files go: every file of the tree, the scratch files of
// the card package and the font copies are written through WriteOutputFile,
// so that a build that is stopped half-way never leaves a half-written file
// in the tree the game reads.

#include <cstdint>
#include <string>
#include <vector>

namespace carrowby::resources {

using TBYTES = std::vector<uint8_t>;

// Writes bytes as the whole content of path, replacing an older file of that
// name, through the library's safe writer (which raises its file error when
// it cannot).
void WriteOutputFile(const std::string& path, const TBYTES& bytes);

// Reads a whole regular file (the fonts the build copies); the library's file error when it cannot.
TBYTES ReadInputFile(const std::string& path);

// Creates a directory and its parents when missing.
void MakeDirectories(const std::string& path);

} // namespace carrowby::resources
