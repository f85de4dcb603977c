/*
 * Works out where the resource tree, the settings and the saved state live, from the program's
 * folder, the environment and what exists on disk. Nothing is created or remembered here: each
 * call looks again, so an answer can change when folders appear. SettingsDirectory builds on the
 * choice that ResourceDirectory makes.
 */
#include "game/settings/GamePaths.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "lib/core/ProgramDir.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

// The error_code overload does not throw; a path that is missing or cannot be examined counts as
// no folder.
bool IsDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

fs::path BesideProgram()
{
    return qz7::ProgramDirectory() / "resource";
}

} // namespace

fs::path InstalledResourceDirectory()
{
    return (qz7::ProgramDirectory() / ".." / "share" / "carrowby" / "resource").lexically_normal();
}

fs::path ResourceDirectory()
{
    const fs::path beside = BesideProgram();
    if (IsDirectory(beside))
        return beside;
    const fs::path installed = InstalledResourceDirectory();
    return IsDirectory(installed) ? installed : beside;
}

fs::path UserSettingsDirectory()
{
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return fs::path(config) / "carrowby";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".config" / "carrowby";
    return {};
}

fs::path StateDirectory()
{
    // As for the configuration folder, a relative XDG_STATE_HOME is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "carrowby";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "carrowby";
    return {};
}

fs::path SettingsDirectory()
{
    const fs::path tree = ResourceDirectory();
    const fs::path beside = tree / "settings";
    const bool installed = tree != BesideProgram();
    // access fails for a missing folder too, so IsDirectory makes sure that only an existing one
    // counts as unwritable.
    const bool unwritable = IsDirectory(beside) && access(beside.c_str(), W_OK) != 0;
    if (installed || unwritable) {
        const fs::path user = UserSettingsDirectory();
        // Without a usable environment variable the folder in the tree is returned, even one that
        // cannot be written.
        if (!user.empty())
            return user;
    }
    return beside;
}

} // namespace carrowby
