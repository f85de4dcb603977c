// The fonts page: the built-in font's 256 glyphs and TrueType lines at the
// game's sizes (the page of tools/qz7fonts, which can also save it as a
// picture). It is drawn once; nothing on it moves.

#include <memory>

#include "lib/font/TrueTypeFont.h"
#include "tools/qz7demo/DemoPage.h"
#include "tools/qz7fonts/FontSheet.h"

namespace {

class TFONTPAGE : public TDEMOPAGE {
public:
    void Open(qz7::TIMAGE& screen) override
    {
        if (!Font)
            Font = qz7::TFONT_TRUETYPE::Create(qz7fonts::DefaultFontFile, 16, 16);
        qz7fonts::DrawPage(screen, Font.get(), qz7fonts::DefaultFontFile);
    }
    void Frame(qz7::TIMAGE&, long) override {}

private:
    std::unique_ptr<qz7::TFONT_TRUETYPE> Font;
};

} // namespace

std::unique_ptr<TDEMOPAGE> MakeFontPage()
{
    return std::make_unique<TFONTPAGE>();
}
