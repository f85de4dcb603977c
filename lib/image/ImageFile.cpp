// Image file handling: choosing the reader for a file, loading by name, and
// saving as BMP.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "lib/image/Image.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

// The last four characters of a name in upper case, so that lower- and
// mixed-case endings are taken alike.
std::string NameEnding(const std::string& fileName)
{
    std::string ending = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : fileName;
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ending;
}

bool FileExists(const std::string& fileName)
{
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

bool StartsWith(const TMEMORY& data, const char* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (data.GetByte(i) != static_cast<uint8_t>(bytes[i]))
            return false;
    return true;
}

} // namespace

void RaisePictureTooLarge(int64_t width, int64_t height)
{
    RaiseLibraryError("Cannot allocate an image of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels from so little data",
                      errOutOfMemory);
}

namespace {

[[noreturn]] void RaiseUnknownType(const std::string& fileName)
{
    RaiseLibraryError(fileName, errFileTypeUnknown);
}

// Hands the file to the first reader that accepts it; the others are not
// tried, and a reader that accepts a file and then finds it damaged reports
// as it says, without falling through to the next one.
void DispatchToReader(const std::string& fileName, TMEMORY& data, TIMAGE& image)
{
    const std::string ending = NameEnding(fileName);
    if (ending == ".ICO" || ending == ".CUR") {
        DecodeIcon(data, image, 1);
    } else if (ending == ".PCX") {
        DecodePCX(data, image);
    } else if (StartsWith(data, "GIF", 3)) {
        DecodeGIF(data, image, 1);
    } else if (ending == ".JPG") {
        DecodeJPEG(data, image);
    } else if (data.Size < 54 || !StartsWith(data, "BM", 2) || !DecodeBMP(data, image)) {
        RaiseUnknownType(fileName);
    }
}

} // namespace

void TIMAGE::LoadFile(const std::string& fileName)
{
    if (!FileExists(fileName))
        RaiseLibraryError(fileName, errFileNotFound);
    // The whole file is read once (compressed files are unpacked on the way);
    // every reader then works on the block through its bounded reads.
    TMEMORY data;
    if (!data.LoadFromFile(fileName))
        RaiseLibraryError(fileName, errFileNotFound);
    data.Seek(0);
    DispatchToReader(fileName, data, *this);
}

std::unique_ptr<TIMAGE> TIMAGE::CreateFromFile(const std::string& fileName)
{
    // Owned from the start, so that an error from a reader frees the
    // half-made image before it leaves.
    std::unique_ptr<TIMAGE> image(new TIMAGE(0, 0, TNOSTORAGE{}));
    image->LoadFile(fileName);
    return image;
}

std::unique_ptr<TIMAGE> TIMAGE::CreateFromGIFData(TMEMORY& data)
{
    std::unique_ptr<TIMAGE> image(new TIMAGE(0, 0, TNOSTORAGE{}));
    DecodeGIF(data, *image, 1);
    return image;
}

void TIMAGE::SaveBMP(const std::string& fileName)
{
    TMEMORY data;
    if (!EncodeBMP(*this, data))
        RaiseLibraryError(fileName, errOutOfMemory);
    data.SaveToFile(fileName);
}

std::unique_ptr<TIMAGE> LoadImage(const std::string& fileName)
{
    if (FileExists(fileName))
        return TIMAGE::CreateFromFile(fileName);
    const std::string beside = (ProgramDirectory() / fileName).string();
    if (FileExists(beside))
        return TIMAGE::CreateFromFile(beside);
    RaiseLibraryError(fileName, errFileNotFound);
}

std::unique_ptr<TALPHAMAP> LoadAlphaMap(const std::string& fileName)
{
    const std::unique_ptr<TIMAGE> picture = LoadImage(fileName);
    return picture->MakeAlphaMap(0, 0, picture->Width - 1, picture->Height - 1, 8);
}

} // namespace qz7
