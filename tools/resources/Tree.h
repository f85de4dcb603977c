#pragma once
// The resource tree and the pictures and sounds in it.
//
// Each Make… function draws one picture of the tree into a 32-bit image; a
// picture may mark pixels transparent, which its GIF file then keys out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/image/Image.h"
#include "tools/resources/Output.h"

namespace carrowby::resources {

struct TPICTURE {
    std::unique_ptr<qz7::TIMAGE> Image;
    std::vector<uint8_t> Transparent; // one byte per pixel, or empty when none is
};

// A picture of w x h, cleared to colour, with no transparent pixel.
TPICTURE NewPicture(int32_t w, int32_t h, qz7::ColorValue colour);
// The GIF file of a picture.
TBYTES GifOf(TPICTURE& picture);

// The decks of faces: the classic one, the four-colour one (spades black,
// hearts red, diamonds blue, clubs green) and the large-index one (a big
// rank and suit sign in the corner that stays in sight when cards overlap).
enum class TDECK { Classic, FourColour, LargeIndex };
inline constexpr TDECK Decks[] = {TDECK::Classic, TDECK::FourColour, TDECK::LargeIndex};
// The file name of a deck's package of faces within misc/.
const char* DeckPackage(TDECK deck);

// The name of a card face's package entry, "spade0.gif" … "joker4.gif".
std::string FaceEntryName(int32_t card);
// The face of a card code 0..42, 71 x 96, in one of the decks.
TPICTURE MakeCardFace(int32_t card, TDECK deck = TDECK::Classic);

struct TNAMEDPICTURE {
    std::string Name;
    TPICTURE Picture;
};
// Every card back: the default and the three seat backs first.
std::vector<TNAMEDPICTURE> MakeCardBacks();
// Every table cloth, "felt.jpg" first; seamless tiles.
std::vector<TNAMEDPICTURE> MakeCloths();

TPICTURE MakeStones();
// The logo, its lettering in the given TrueType font.
TPICTURE MakeLogo(const std::string& fontFile);
// The maker's emblem at size x size pixels, with its transparent surround.
TPICTURE MakeEmblem(int32_t size);
TPICTURE MakeCardFrame(bool thin);
TPICTURE MakeCardShadow();
TPICTURE MakeEdgeShadow();

struct TTREEOPTIONS {
    std::string Root;     // the resource directory to fill
    std::string IconRoot; // where the desktop icons go (hicolor/NxN/apps/IconName.png), or empty
    std::string IconName = "carrowby";
    std::string Scratch;                                                      // working files
    std::string EpicFont, FundamentFont, TwentiethFont;                       // the font files to copy
    std::vector<std::string> EpicLicence, FundamentLicence, TwentiethLicence; // joined in order
    std::string Sheet;     // a contact sheet to write, or empty
    std::string DeckSheet; // a sheet of the three decks to write, or empty
};

// Writes the whole tree.
void BuildTree(const TTREEOPTIONS& options);
// Writes a contact sheet of what the tree at root holds, read back with the
// library's own readers.
void WriteSheet(const std::string& root, const std::string& sheet);
// Writes a sheet of the three decks' faces, one deck under the other.
void WriteDeckSheet(const std::string& root, const std::string& sheet);

} // namespace carrowby::resources
