#include "game/table/GamePictures.h"

#include <filesystem>
#include <system_error>

#include "game/settings/Notices.h"
#include "lib/core/Errors.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

bool IsMissing(const std::string& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// A picture from a regular file within the limit; a reader that finds no
// picture at all raises too, since an image without pixels can be neither
// tiled nor framed.
std::unique_ptr<qz7::TIMAGE> LoadBounded(const std::string& path)
{
    // What is not a regular file is refused with what it is, never opened.
    try {
        qz7::CheckInputFile(path, INT32_MAX);
    } catch (const qz7::EQZ7FILEERROR& e) {
        qz7::RaiseLibraryError(e.what(), qz7::errUnknown);
    }
    std::unique_ptr<qz7::TIMAGE> picture = qz7::TIMAGE::CreateFromFile(path, MaxGamePictureSide);
    if (picture->Width <= 0 || picture->Height <= 0)
        qz7::RaiseLibraryError(path + ": no picture could be decoded from the file", qz7::errUnknown);
    return picture;
}

// Why a picture was passed over, in one line that names it once.
std::string Reason(const std::string& path, const qz7::EQZ7EXCEPTION& error)
{
    std::string message = error.what();
    if (message.rfind(path + ": ", 0) == 0)
        message.erase(0, path.size() + 2);
    else if (message == path)
        message.clear();
    std::string reason =
        error.ErrorCode == qz7::errUnknown ? std::string() : qz7::ErrorDescription(error.ErrorCode);
    if (!message.empty())
        reason += (reason.empty() ? "" : " ") + message;
    return reason;
}

} // namespace

std::unique_ptr<qz7::TIMAGE> LoadRequiredPicture(const std::string& path)
{
    if (IsMissing(path))
        qz7::RaiseLibraryError(path, qz7::errFileNotFound);
    return LoadBounded(path);
}

std::unique_ptr<qz7::TALPHAMAP> LoadRequiredAlphaMap(const std::string& path)
{
    const std::unique_ptr<qz7::TIMAGE> picture = LoadRequiredPicture(path);
    return picture->MakeAlphaMap(0, 0, picture->Width - 1, picture->Height - 1, 8);
}

std::unique_ptr<qz7::TIMAGE> LoadOptionalPicture(const std::string& folder, const std::string& name)
{
    const std::string path = folder + name;
    if (name.empty() || IsMissing(path))
        return nullptr;
    try {
        return LoadBounded(path);
    } catch (const qz7::EQZ7EXCEPTION& e) {
        NoteForPlayer("The picture " + path + " was skipped: " + Reason(path, e));
    }
    return nullptr;
}

std::unique_ptr<qz7::TIMAGE> LoadPictureQuietly(const std::string& path)
{
    try {
        return LoadBounded(path);
    } catch (const qz7::EQZ7EXCEPTION&) {
        return nullptr;
    }
}

} // namespace carrowby
