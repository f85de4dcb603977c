// Image file handling: choosing the reader for a file, loading by name, and
// saving as BMP.

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

namespace {

int32_t WordBE(const TMEMORY& data, int64_t at)
{
    return data.GetByte(int32_t(at)) << 8 | data.GetByte(int32_t(at + 1));
}

// The frame size of a JPEG's first frame header, found the way the decoder
// finds it: markers are searched for byte by byte, and the segments the
// decoder reads are stepped over by their lengths.
bool JpegHeaderSize(const TMEMORY& data, int64_t& width, int64_t& height)
{
    int64_t pos = 0;
    while (pos + 2 <= data.Size) {
        const int32_t m = WordBE(data, pos);
        if (m < 0xFFC0 || m > 0xFFFE) {
            ++pos;
            continue;
        }
        pos += 2;
        if (m >= 0xFFC0 && m <= 0xFFCF && m != 0xFFC4 && m != 0xFFC8 && m != 0xFFCC) {
            height = WordBE(data, pos + 3);
            width = WordBE(data, pos + 5);
            return pos + 7 <= data.Size;
        }
        const bool segment = m == 0xFFC4 || m == 0xFFDB || m == 0xFFDA || m == 0xFFDD ||
                             (m >= 0xFFE0 && m <= 0xFFEF) || m == 0xFFFE;
        if (segment)
            pos += WordBE(data, pos);
    }
    return false;
}

// The size a picture's header gives, read the way the reader that the file's
// name and first bytes select reads it; false when the header holds none.
bool HeaderSize(const std::string& fileName, const TMEMORY& data, int64_t& width, int64_t& height)
{
    const std::string ending = NameEnding(fileName);
    if (ending == ".ICO" || ending == ".CUR")
        return false; // an icon's sides are at most 256 by its format
    if (ending == ".PCX") {
        width = int64_t(data.GetWord(8)) - data.GetWord(4) + 1;
        height = int64_t(data.GetWord(10)) - data.GetWord(6) + 1;
        return data.Size >= 12;
    }
    if (StartsWith(data, "GIF", 3)) {
        width = data.GetWord(6);
        height = data.GetWord(8);
        return data.Size >= 10;
    }
    if (ending == ".JPG")
        return JpegHeaderSize(data, width, height);
    if (StartsWith(data, "BM", 2) && data.Size >= 26) {
        width = std::abs(int64_t(int32_t(data.GetDWord(18))));
        height = std::abs(int64_t(int32_t(data.GetDWord(22))));
        return true;
    }
    return false;
}

[[noreturn]] void RaiseLargerThanAllowed(const std::string& fileName, int64_t width, int64_t height,
                                         int32_t maxSide)
{
    RaiseLibraryError(fileName + ": the picture is " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels, larger than the " + std::to_string(maxSide) +
                          " x " + std::to_string(maxSide) + " allowed here",
                      errUnknown);
}

} // namespace

void TIMAGE::LoadFile(const std::string& fileName)
{
    LoadFile(fileName, MaxImageSide);
}

void TIMAGE::LoadFile(const std::string& fileName, int32_t maxSide)
{
    if (!FileExists(fileName))
        RaiseLibraryError(fileName, errFileNotFound);
    // The whole file is read once (compressed files are unpacked on the way);
    // every reader then works on the block through its bounded reads.
    TMEMORY data;
    if (!data.LoadFromFile(fileName))
        RaiseLibraryError(fileName, errFileNotFound);
    data.Seek(0);
    // A picture above the caller's limit is refused from its header, before
    // the reader spends any memory on it; the decoded size is checked again
    // for a header read differently by its reader.
    int64_t width = 0, height = 0;
    if (maxSide < MaxImageSide && HeaderSize(fileName, data, width, height) &&
        (width > maxSide || height > maxSide))
        RaiseLargerThanAllowed(fileName, width, height, maxSide);
    DispatchToReader(fileName, data, *this);
    if (Width > maxSide || Height > maxSide)
        RaiseLargerThanAllowed(fileName, Width, Height, maxSide);
}

std::unique_ptr<TIMAGE> TIMAGE::CreateFromFile(const std::string& fileName, int32_t maxSide)
{
    std::unique_ptr<TIMAGE> image(new TIMAGE(0, 0, TNOSTORAGE{}));
    image->LoadFile(fileName, maxSide);
    return image;
}

std::unique_ptr<TIMAGE> TIMAGE::CreateFromFile(const std::string& fileName)
{
    // Owned from the start, so that an error from a reader frees the
    // half-made image before it leaves.
    std::unique_ptr<TIMAGE> image(new TIMAGE(0, 0, TNOSTORAGE{}));
    image->LoadFile(fileName);
    return image;
}

std::unique_ptr<TIMAGE> TIMAGE::CreateFromGIFData(TMEMORY& data, const std::string& name, int32_t maxSide)
{
    if (StartsWith(data, "GIF", 3) && data.Size >= 10 &&
        (data.GetWord(6) > maxSide || data.GetWord(8) > maxSide))
        RaiseLargerThanAllowed(name, data.GetWord(6), data.GetWord(8), maxSide);
    std::unique_ptr<TIMAGE> image = CreateFromGIFData(data);
    if (image->Width > maxSide || image->Height > maxSide)
        RaiseLargerThanAllowed(name, image->Width, image->Height, maxSide);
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
