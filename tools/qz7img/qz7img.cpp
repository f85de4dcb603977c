// qz7img: the library's image readers from the command line.
//
//   qz7img info FILE          the reader that takes the file, its size and
//                             whether a colour key is set
//   qz7img convert IN OUT.bmp decodes IN and writes it as a 24-bit BMP
//
// Errors are one line on standard error and exit status 1.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "lib/core/Errors.h"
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

int Info(const std::string& name)
{
    auto image = qz7::TIMAGE::CreateFromFile(name);
    std::printf("reader: %s\nwidth: %d\nheight: %d\ncolour key: %s\n", ReaderName(name).c_str(), image->Width,
                image->Height, image->HasColorKey() ? "yes" : "no");
    return 0;
}

int Convert(const std::string& in, const std::string& out)
{
    auto image = qz7::TIMAGE::CreateFromFile(in);
    // A reader that finds nothing it can decode leaves an empty image; a BMP
    // of no pixels is of no use to anybody, so that is reported instead.
    if (image->Width <= 0 || image->Height <= 0) {
        std::fprintf(stderr, "qz7img: %s: no picture could be decoded from the file\n", in.c_str());
        return 1;
    }
    image->SaveBMP(out);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        if (command == "convert" && argc == 4)
            return Convert(argv[2], argv[3]);
        return Usage();
    } catch (const qz7::EQZ7EXCEPTION& e) {
        // Errors about a file carry its name as message; the code says what went wrong.
        std::string message = e.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        std::fprintf(stderr, "qz7img: %s: %s\n", message.c_str(), qz7::ErrorDescription(e.ErrorCode).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::string message = e.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        std::fprintf(stderr, "qz7img: %s\n", message.c_str());
        return 1;
    }
}
