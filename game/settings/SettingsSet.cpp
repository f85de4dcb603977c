#include "game/settings/SettingsSet.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/settings/Notices.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

constexpr int64_t MaxMarkerSize = 4096;
// The safe writer's temporaries are "." + name + "." + six letters or digits + ".tmp".
constexpr size_t TemporarySuffixLength = 6;
constexpr std::string_view TemporaryEnding = ".tmp";

// The folder's entries are durable only once the folder itself is synced.
void SyncFolder(const fs::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)fsync(fd);
    close(fd);
}

// Whether entry is a temporary the safe writer made for the file name.
bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string head = "." + name + ".";
    if (entry.size() != head.size() + TemporarySuffixLength + TemporaryEnding.size())
        return false;
    if (entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - TemporaryEnding.size(), TemporaryEnding.size(), TemporaryEnding) != 0)
        return false;
    const auto suffix = entry.begin() + static_cast<std::ptrdiff_t>(head.size());
    return std::all_of(suffix, suffix + TemporarySuffixLength,
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool IsRegularEntry(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The marker's lines, "name temporary", each checked to name one of the
// set's files and a temporary of that file: a marker can never lead a rename
// outside the folder or onto another file.
std::vector<std::pair<std::string, std::string>> MarkerRenames(const std::string& text,
                                                               const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> renames;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string name = line.substr(0, space);
        const std::string temporary = line.substr(space + 1);
        if (std::find(names.begin(), names.end(), name) != names.end() && IsTemporaryOf(temporary, name))
            renames.emplace_back(name, temporary);
    }
    return renames;
}

void RollForward(const fs::path& folder, const fs::path& marker, const std::vector<std::string>& names)
{
    std::string text;
    try {
        text = qz7::ReadSmallFile(marker.string(), MaxMarkerSize);
    } catch (const qz7::EQZ7FILEERROR& e) {
        NoteForPlayer(std::string(e.what()) + "; an interrupted save of the settings was not finished.");
    }
    bool whole = true;
    for (const auto& [name, temporary] : MarkerRenames(text, names)) {
        const fs::path from = folder / temporary;
        // A temporary already gone was renamed before the interruption.
        if (!IsRegularEntry(from))
            continue;
        if (std::rename(from.c_str(), (folder / name).c_str()) != 0) {
            whole = false;
            NoteForPlayer(
                qz7::EQZ7FILEERROR((folder / name).string(), std::error_code(errno, std::generic_category()))
                    .what() +
                std::string("; an interrupted save of the settings was not finished."));
        }
    }
    SyncFolder(folder);
    if (whole && unlink(marker.c_str()) == 0)
        SyncFolder(folder);
}

void RemoveStrayTemporaries(const fs::path& folder, const std::vector<std::string>& names)
{
    std::error_code error;
    std::vector<fs::path> strays;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        for (const std::string& name : names)
            if (IsTemporaryOf(entry, name))
                strays.push_back(it->path());
    }
    bool removed = false;
    for (const fs::path& stray : strays)
        removed = unlink(stray.c_str()) == 0 || removed;
    if (removed)
        SyncFolder(folder);
}

} // namespace

void WriteSettingsSet(const fs::path& folder, const std::vector<TSETTINGSFILE>& files)
{
    // Every temporary is written and synced before the marker exists, so a
    // crash before the marker leaves only temporaries, which the next start
    // removes. TSAFEFILE removes its temporary when it goes uncommitted.
    std::vector<std::unique_ptr<qz7::TSAFEFILE>> outputs;
    std::string marker;
    for (const auto& [name, content] : files) {
        outputs.push_back(std::make_unique<qz7::TSAFEFILE>((folder / name).string()));
        outputs.back()->Write(content);
        outputs.back()->Finish();
        marker += name + ' ' + fs::path(outputs.back()->TemporaryName()).filename().string() + '\n';
    }
    const fs::path markerPath = folder / SettingsCommitMarker;
    qz7::WriteFileSafely(markerPath.string(), marker);
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.first);
    try {
        for (const auto& output : outputs)
            output->Commit();
    } catch (...) {
        // The set is committed: what one rename could not do is tried again
        // from the marker, so that the folder does not keep a mixture.
        RollForward(folder, markerPath, names);
        throw;
    }
    if (unlink(markerPath.c_str()) == 0)
        SyncFolder(folder);
}

void RecoverSettingsSet(const fs::path& folder, const std::vector<std::string>& names)
{
    const fs::path marker = folder / SettingsCommitMarker;
    std::vector<std::string> withMarker = names;
    withMarker.push_back(SettingsCommitMarker);
    struct stat info {};
    if (lstat(marker.c_str(), &info) == 0)
        RollForward(folder, marker, names);
    RemoveStrayTemporaries(folder, withMarker);
}

} // namespace carrowby
