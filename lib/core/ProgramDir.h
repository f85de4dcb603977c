#pragma once
// The program's own directory, where its resource tree lives.

#include <filesystem>

namespace qz7 {

// The directory of the running executable (not the current directory).
std::filesystem::path ProgramDirectory();
// Replaces the answer of ProgramDirectory, for tests that work in a temporary
// program directory; an empty path goes back to the executable's directory.
void SetProgramDirectory(const std::filesystem::path& dir);
// The full path of the running executable.
std::filesystem::path ProgramPath();

} // namespace qz7
