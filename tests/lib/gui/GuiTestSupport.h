#pragma once
// Elements and pictures shared by the GUI tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/gui/GuiElement.h"
#include "lib/image/Image.h"

namespace qz7::test {

// An element that records each of its paints in a shared log, so that tests
// see which elements were painted and in what order.
class TLOGGEDELEMENT : public TGUI_ELEMENT {
public:
    TLOGGEDELEMENT(const TGUIRECT& bounds, TGUI_ELEMENT* parent, std::string name,
                   std::vector<std::string>& log)
        : TGUI_ELEMENT(bounds, parent), Name(std::move(name)), Log(log)
    {
    }
    void Paint() override
    {
        TGUI_ELEMENT::Paint();
        Log.push_back(Name);
    }

    std::string Name;
    std::vector<std::string>& Log;
};

template <class T, class... ARGS> T* AddNew(TGUI_ELEMENT& parent, ARGS&&... args)
{
    return parent.AddChild(std::make_unique<T>(std::forward<ARGS>(args)...));
}

// The colour of a pixel as a 0xRRGGBB value (the tests draw on 32-bit images).
inline uint32_t RgbAt(TIMAGE& image, int32_t x, int32_t y)
{
    return image.Palette.ToRGB(image.GetPixel(x, y)) & 0xFFFFFF;
}

// A picture filled with one colour.
inline std::unique_ptr<TIMAGE> FilledImage(int32_t w, int32_t h, uint32_t rgb)
{
    auto image = std::make_unique<TIMAGE>(w, h);
    image->Clear(0x02000000 | rgb);
    return image;
}

// Pixels of b that differ from a, as (x, y) pairs.
inline std::vector<std::pair<int32_t, int32_t>> ChangedPixels(TIMAGE& a, TIMAGE& b)
{
    std::vector<std::pair<int32_t, int32_t>> changed;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                changed.emplace_back(x, y);
    return changed;
}

} // namespace qz7::test
