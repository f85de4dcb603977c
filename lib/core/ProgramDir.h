#pragma once
// The program's own directory, where its resource tree lives.

#include <filesystem>

namespace qz7 {

// The directory of the running executable, never the current directory:
// raises a library error (errUnknown, saying so) when the executable's path cannot
// be read.
std::filesystem::path ProgramDirectory();
// The directory of an executable's path; raises as ProgramDirectory does when
// the path is empty (it could not be read).
std::filesystem::path ProgramDirectoryOf(const std::filesystem::path& exe);
// Replaces the answer of ProgramDirectory, for tests that work in a temporary
// program directory; an empty path goes back to the executable's directory.
void SetProgramDirectory(const std::filesystem::path& dir);
// The full path of the running executable; empty when it cannot be read.
std::filesystem::path ProgramPath();

} // namespace qz7
