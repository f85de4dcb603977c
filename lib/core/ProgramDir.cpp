#include "lib/core/ProgramDir.h"

#include <system_error>

#include "lib/core/Errors.h"

namespace qz7 {
namespace {

std::filesystem::path& Override()
{
    static std::filesystem::path dir;
    return dir;
}

} // namespace

std::filesystem::path ProgramPath()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe;
}

std::filesystem::path ProgramDirectoryOf(const std::filesystem::path& exe)
{
    // The current folder is wherever the program was started from: a resource
    // tree looked for there would be someone else's, or a place another user
    // prepared. Without the program's own path there is no right answer.
    if (exe.empty() || !exe.has_parent_path())
        RaiseLibraryError("The program's own path could not be read (/proc/self/exe), so the folder "
                          "of its resources is unknown.",
                          errUnknown);
    return exe.parent_path();
}

std::filesystem::path ProgramDirectory()
{
    if (!Override().empty())
        return Override();
    return ProgramDirectoryOf(ProgramPath());
}

void SetProgramDirectory(const std::filesystem::path& dir)
{
    Override() = dir;
}

} // namespace qz7
