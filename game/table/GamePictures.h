#pragma once
// The game's own pictures (cloths, card backs, decorations) read with a limit
// of their own, far below what the image readers take: a picture above it is
// refused from its header before anything is decoded, so that no file in the
// resource folders can cost the game more than a few megabytes.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/image/AlphaMap.h"
#include "lib/image/Image.h"

namespace carrowby {

// The longest side of any picture of the game; the largest the table shows is
// the 640 x 480 screen.
inline constexpr int32_t MaxGamePictureSide = 2048;

// A picture the game cannot start without: errFileNotFound with the path when
// it is missing, the reader's error or the limit's (naming the file) when it
// cannot be used.
std::unique_ptr<qz7::TIMAGE> LoadRequiredPicture(const std::string& path);
// The grey levels of a required picture as an 8-bit alpha map.
std::unique_ptr<qz7::TALPHAMAP> LoadRequiredAlphaMap(const std::string& path);
// A picture the game has a fallback for: null when the name is empty or the
// file is missing, and null when it is damaged, too large or not a regular
// file, in which case the player is told once (NoteForPlayer) which file was
// skipped and why.
std::unique_ptr<qz7::TIMAGE> LoadOptionalPicture(const std::string& folder, const std::string& name);
// A picture for a place of its own on a screen (a thumbnail): null whenever
// it cannot be shown, without a word.
std::unique_ptr<qz7::TIMAGE> LoadPictureQuietly(const std::string& path);

} // namespace carrowby
