#include "lib/core/ProgramDir.h"

#include <system_error>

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

std::filesystem::path ProgramDirectory()
{
    if (!Override().empty())
        return Override();
    std::filesystem::path exe = ProgramPath();
    if (exe.empty())
        return std::filesystem::current_path();
    return exe.parent_path();
}

void SetProgramDirectory(const std::filesystem::path& dir)
{
    Override() = dir;
}

} // namespace qz7
