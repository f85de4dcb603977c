// qz7img: the library's image readers from the command line.
//
//   qz7img info FILE          the reader that takes the file, its size and
//                             whether a colour key is set
//   qz7img convert IN OUT.bmp decodes IN and writes it as a 24-bit BMP
//
// Errors are one line on standard error, naming the file and the cause, and
// exit status 1. The output goes through the library's safe writer (a
// temporary file renamed into place; a target that is not a regular file, or
// that is the input, is refused).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>

#include "lib/core/Errors.h"
#include "lib/core/SafeFile.h"
#include "lib/image/Image.h"

namespace {

std::string Ending(const std::string& name)
{
    std::string e = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return e;
}

// The reader the library's dispatch chooses, by the same rules: name endings
// first for icons and PCX, then the first bytes, then the JPEG ending.
std::string ReaderName(const std::string& name)
{
    std::string e = Ending(name);
    if (e == ".ICO" || e == ".CUR")
        return "ICO/CUR";
    if (e == ".PCX")
        return "PCX";
    char head[3] = {};
    std::ifstream file(name, std::ios::binary);
    file.read(head, 3);
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F')
        return "GIF";
    if (e == ".JPG")
        return "JPEG";
    return "BMP";
}

int Usage()
{
    std::fprintf(stderr, "usage: qz7img info FILE | qz7img convert IN OUT.bmp\n");
    return 1;
}

// The library reads whole files into a memory block; anything else (a
// folder, a FIFO, a file too large for a block) is named for what it is.
void RequireInput(const std::string& name)
{
    qz7::CheckInputFile(name, INT32_MAX);
}

// The picture in the file, or null after reporting that no reader decoded it:
// a reader that finds nothing it can decode leaves an empty image.
std::unique_ptr<qz7::TIMAGE> Decode(const std::string& name)
{
    RequireInput(name);
    auto image = qz7::TIMAGE::CreateFromFile(name);
    if (image->Width <= 0 || image->Height <= 0) {
        std::fprintf(stderr, "qz7img: %s: no picture could be decoded from the file\n", name.c_str());
        return nullptr;
    }
    return image;
}

int Info(const std::string& name)
{
    auto image = Decode(name);
    if (!image)
        return 1;
    std::printf("reader: %s\nwidth: %d\nheight: %d\ncolour key: %s\n", ReaderName(name).c_str(), image->Width,
                image->Height, image->HasColorKey() ? "yes" : "no");
    return 0;
}

int Convert(const std::string& in, const std::string& out)
{
    qz7::RequireDistinctFiles(in, out);
    auto image = Decode(in);
    if (!image)
        return 1;
    image->SaveBMP(out);
    return 0;
}

// One line: the file first (a reader's complaint about the data does not name
// it), then what went wrong.
std::string ErrorLine(std::string message, const std::string& input, const std::string& output)
{
    if (message.find(input) == std::string::npos &&
        (output.empty() || message.find(output) == std::string::npos))
        message = input + ": " + message;
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string input = argc > 2 ? argv[2] : "";
    const std::string output = argc > 3 ? argv[3] : "";
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        if (command == "convert" && argc == 4)
            return Convert(argv[2], argv[3]);
        return Usage();
    } catch (const qz7::EQZ7EXCEPTION& e) {
        // Errors about a file carry its name as message; the code says what
        // went wrong, unless it is the catch-all code, whose message says it.
        std::string message = e.what();
        if (e.ErrorCode != qz7::errUnknown)
            message += ": " + qz7::ErrorDescription(e.ErrorCode);
        std::fprintf(stderr, "qz7img: %s\n", ErrorLine(message, input, output).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qz7img: %s\n", ErrorLine(e.what(), input, output).c_str());
        return 1;
    }
}
