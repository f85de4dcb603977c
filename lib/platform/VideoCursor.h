#pragma once
// The software cursor: the pointer drawn by the library into every presented
// frame. It saves the part of the surface it is about to cover, draws its
// picture there, and puts the saved part back once the frame has been shown,
// so that the program's own drawing never sees the pointer.

#include <cstdint>
#include <memory>

#include "lib/core/Qz7Class.h"
#include "lib/image/Image.h"

namespace qz7 {

class TVIDEOCURSOR : public TQZCLASS {
public:
    // The target is the surface drawn on (not owned); the video surface
    // gives itself, tests may give any image.
    explicit TVIDEOCURSOR(TIMAGE* target);
    ~TVIDEOCURSOR() override;

    virtual void LoadArrow();
    virtual void PrepareBackground();
    virtual void HideCursor();
    virtual void ShowCursorAt(int32_t x, int32_t y);
    virtual void SetHotspot(int32_t dx, int32_t dy);

    // Takes the picture (owned) and prepares a background of its size.
    void SetCursorPicture(std::unique_ptr<TIMAGE> picture);

    std::unique_ptr<TIMAGE> CursorPicture;
    std::unique_ptr<TIMAGE> CursorBackground;
    int32_t DrawnX = 0, DrawnY = 0;
    int32_t HotspotX = 0, HotspotY = 0;
    bool Drawn = false;
    TIMAGE* Target = nullptr;
};

// The built-in arrow, 12 x 16: 'B' black, 'W' white, '.' transparent.
inline constexpr int32_t ArrowWidth = 12;
inline constexpr int32_t ArrowHeight = 16;
extern const char* const ArrowRows[ArrowHeight];

} // namespace qz7
