// The TrueType font on arbitrary bytes: opened at the game's sizes, every
// byte measured and drawn, smooth and not. The font opens files by name, so
// each input is written to a file of this process in the temporary folder
// first, and the file is removed again once the input is done.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/font/TrueTypeFont.h"
#include "lib/image/Image.h"

namespace {

// Removes the input's file however the input ends.
struct TREMOVEFILE {
    const std::string& Path;
    ~TREMOVEFILE() { std::remove(Path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("qz7-fuzz-font-" + std::to_string(::getpid()) + ".ttf"))
            .string();
    const TREMOVEFILE removal{path};
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    std::string text;
    for (int b = 1; b < 256; ++b)
        text += char(b);
    qz7::TIMAGE image(96, 48);
    for (const int32_t fontSize : {21, 14}) {
        auto font = qz7::TFONT_TRUETYPE::Create(path, fontSize, fontSize);
        if (!font)
            return 0;
        for (const bool smooth : {true, false}) {
            font->SetSmooth(smooth);
            font->TextWidth(text);
            font->TextHeight(text);
            font->DrawText(image, -3, 2, text, 0x02FFFFFF);
            font->DrawTextTextured(image, 40, -5, text, image, 3, 1);
        }
    }
    return 0;
}
