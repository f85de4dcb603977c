// The contact sheet: every picture of a built tree on one page, read back
// through the library's own readers and drawn the way the table draws them
// (faces keyed over the cloth, backs inside their frames, shadows as alpha
// fills), for a person to look at.

#include <algorithm>
#include <filesystem>
#include <vector>

#include "lib/data/FilePackage.h"
#include "lib/font/Font.h"
#include "lib/image/Image.h"
#include "tools/resources/Tree.h"

namespace carrowby::resources {
namespace {

using qz7::MakeRGB;
using qz7::TIMAGE;

// The tops passed in WriteSheet have to fit these sizes and each other: four rows of faces from 10
// at 102 each end at 418, and the backs start at 430.
constexpr int32_t SheetW = 940;
constexpr int32_t SheetH = 920;
// (The lettering sample sits in the last 45 rows.)

std::vector<std::string> FilesIn(const std::string& dir, const std::string& extension)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == extension)
            names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorting keeps each picture in the same place from
    // one sheet to the next.
    std::sort(names.begin(), names.end());
    return names;
}

void DrawFaces(TIMAGE& sheet, const std::string& root, const qz7::TALPHAMAP& shadow,
               TDECK deck = TDECK::Classic, int32_t top = 10)
{
    qz7::TFILEPACKAGE package;
    package.LoadFromFile(root + "/misc/" + DeckPackage(deck));
    for (int32_t card = 0; card <= 42; card++) {
        // Twelve cards to a row: card 42 falls in column 6 of row 3, at x = 12 + 6 * 76 = 468 and,
        // with top 10, y = 316.
        const int32_t x = 12 + (card % 12) * 76, y = top + (card / 12) * 102;
        const int32_t i = package.IndexOf(FaceEntryName(card));
        // IndexOf gives 0 for a name the package lacks. The card's place then stays bare cloth and
        // the others keep their positions, so a gap shows which face is absent.
        if (i == 0)
            continue;
        const auto face = TIMAGE::CreateFromGIFData(*package.Blocks(i));
        face->Draw(sheet, x, y);
        sheet.FillRectAlpha(x, y, x + shadow.Width - 1, y + shadow.Height - 1, shadow, MakeRGB(0, 0, 0));
    }
}

void DrawBacks(TIMAGE& sheet, const std::string& root, int32_t top)
{
    const auto frame = qz7::LoadImage(root + "/misc/cardfram.gif");
    const auto thin = qz7::LoadImage(root + "/misc/cardthin.gif");
    int32_t x = 12;
    for (const std::string& name : FilesIn(root + "/cardsets", ".gif")) {
        const auto back = qz7::LoadImage(root + "/cardsets/" + name);
        // The width picks the frame: a back 69 wide goes one pixel inside the thin frame, any
        // other four pixels inside the wide one. The frame is drawn second so that it lies over
        // the back's edges.
        if (back->Width == 69) {
            back->Draw(sheet, x + 1, top + 1);
            thin->Draw(sheet, x, top);
        } else {
            back->Draw(sheet, x + 4, top + 4);
            frame->Draw(sheet, x, top);
        }
        // The row does not wrap. Twelve backs fit; a thirteenth would start at 924, with only 16
        // columns of the sheet left.
        x += 76;
    }
}

void DrawCloths(TIMAGE& sheet, const std::string& root, int32_t top)
{
    // Each swatch is 86 pixels wide with a gap of 6, so ten fit across the sheet. They end at top
    // + 150, which is 695 for the top WriteSheet passes, clear of the decorations at 710.
    int32_t x = 12;
    for (const std::string& name : FilesIn(root + "/tables", ".jpg")) {
        const auto cloth = qz7::LoadImage(root + "/tables/" + name);
        // Two tiles' worth of width shows whether the tile joins without a seam.
        cloth->DrawTiled(sheet, x, top, x + 85, top + 150);
        sheet.Rectangle(x, top, x + 85, top + 150, MakeRGB(0, 0, 0));
        x += 92;
    }
}

void DrawDecorations(TIMAGE& sheet, const std::string& root, int32_t top)
{
    const auto stones = qz7::LoadImage(root + "/misc/stones.jpg");
    stones->DrawTiled(sheet, 12, top, 12 + 300, top + 120);
    const auto edge = qz7::LoadAlphaMap(root + "/misc/shadow.gif");
    // The edge shadow fills the 8 rows directly below the stones, whose last row is top + 120, as
    // if the stone panel cast it on the cloth.
    sheet.FillRectAlpha(12, top + 121, 12 + 300, top + 128, *edge, MakeRGB(0, 0, 0));
    const auto logo = qz7::LoadImage(root + "/misc/tessarin.gif");
    logo->Draw(sheet, 330, top);
    // The logo is shown a second time on dark blue, so that faults at its transparent edges that
    // the felt hides can be seen.
    sheet.FillRect(330, top + 66, 330 + 170, top + 66 + 70, MakeRGB(0, 0, 68));
    logo->Draw(sheet, 335, top + 71);
    const auto icon = qz7::LoadImage(root + "/misc/icon.gif");
    icon->Draw(sheet, 520, top);
    const auto frame = qz7::LoadImage(root + "/misc/cardfram.gif");
    const auto thin = qz7::LoadImage(root + "/misc/cardthin.gif");
    frame->Draw(sheet, 600, top);
    thin->Draw(sheet, 680, top);
    // Loaded here as a plain picture to show the file itself; the sheet writers load the same file
    // as an alpha map to shade the cards.
    const auto shadow = qz7::LoadImage(root + "/misc/cardshad.gif");
    shadow->Draw(sheet, 760, top);
}

// The three fonts as the table uses them: stone lettering with a black
// outline in the display face, a button caption, outlined labels.
void DrawLettering(TIMAGE& sheet, const std::string& root, int32_t top)
{
    const auto stones = qz7::LoadImage(root + "/misc/stones.jpg");
    const auto epic = qz7::LoadFont(root + "/misc/epic.ttf", 21, 21);
    const auto fundament = qz7::LoadFont(root + "/misc/fundamnt.ttf", 16, 16);
    const auto twentieth = qz7::LoadFont(root + "/misc/20thfont.ttf", 14, 14);
    // If one font fails to load, the whole lettering row is left out and the rest of the sheet is
    // still written.
    if (!epic || !fundament || !twentieth)
        return;
    for (qz7::TFONT* f : {epic.get(), fundament.get(), twentieth.get()})
        f->SetSmooth(true);
    const std::string message = "Odile bids 7 Hearts";
    // The outline is the text in black at all nine offsets of up to one pixel; the textured text
    // must come after it, leaving a one-pixel rim.
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
            epic->DrawText(sheet, 12 + dx, top + dy, message, MakeRGB(0, 0, 0));
    epic->DrawTextTextured(sheet, 12, top, message, *stones, 0, 0);
    stones->DrawTiled(sheet, 300, top, 420, top + 30);
    sheet.Rectangle(300, top, 420, top + 30, MakeRGB(0, 0, 0));
    // Centres the caption in the button, whose inclusive columns 300..420 make 121 pixels: a
    // caption 61 wide starts at 330.
    fundament->DrawText(sheet, 300 + (121 - fundament->TextWidth("Continue")) / 2, top + 6, "Continue",
                        MakeRGB(0, 0, 0));
    const std::string label = "Opponent #1";
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
            twentieth->DrawText(sheet, 440 + dx, top + 6 + dy, label, MakeRGB(0, 0, 0));
    twentieth->DrawText(sheet, 440, top + 6, label, MakeRGB(0, 255, 0));
    // This resizes the same font object, so the 21-pixel message has to be drawn before it. The
    // title starts 20 rows higher to make room for its greater height above the sheet's lower
    // edge.
    epic->SetSize(52, 52);
    const std::string title = "Carrowby";
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
            epic->DrawText(sheet, 560 + dx, top - 20 + dy, title, MakeRGB(0, 0, 0));
    epic->DrawTextTextured(sheet, 560, top - 20, title, *stones, 0, 0);
}

// A hand of the deck as the table lays the player's out, each card 20
// pixels right of the one before, so that only the corners of all but the
// last are seen.
void DrawOverlappedHand(TIMAGE& sheet, const std::string& root, TDECK deck, int32_t x, int32_t y)
{
    qz7::TFILEPACKAGE package;
    package.LoadFromFile(root + "/misc/" + DeckPackage(deck));
    const int32_t hand[] = {42, 9, 5, 1, 19, 14, 30, 26, 21, 41, 35, 32};
    for (const int32_t card : hand) {
        if (const int32_t i = package.IndexOf(FaceEntryName(card)); i != 0)
            TIMAGE::CreateFromGIFData(*package.Blocks(i))->Draw(sheet, x, y);
        // The step is taken even when a face is absent, so the remaining cards keep their places.
        // The twelfth card starts 220 pixels right of the first.
        x += 20;
    }
}

} // namespace

void WriteDeckSheet(const std::string& root, const std::string& path)
{
    // One deck's band: four rows of 102 and 6 to spare, 414 in all. The sheet's height has room
    // for three bands (1252 with the margin), while the loop below runs over Decks, so the 3 must
    // grow with that list.
    constexpr int32_t DeckH = 4 * 102 + 6;
    TIMAGE sheet(SheetW, 3 * DeckH + 10);
    const auto felt = qz7::LoadImage(root + "/tables/felt.jpg");
    felt->DrawTiled(sheet, 0, 0, sheet.Width - 1, sheet.Height - 1);
    const auto shadow = qz7::LoadAlphaMap(root + "/misc/cardshad.gif");
    int32_t top = 10;
    for (const TDECK deck : Decks) {
        DrawFaces(sheet, root, *shadow, deck, top);
        // The last face, card 42, is in column 6 of the fourth row, so the hand starts at column 7
        // of that row, x = 544, and its last card at 764.
        DrawOverlappedHand(sheet, root, deck, 12 + 7 * 76, top + 3 * 102);
        top += DeckH;
    }
    sheet.SaveBMP(path);
}

void WriteSheet(const std::string& root, const std::string& path)
{
    TIMAGE sheet(SheetW, SheetH);
    const auto felt = qz7::LoadImage(root + "/tables/felt.jpg");
    // The felt goes down first, since the transparent parts of the pictures and the shadows drawn
    // later need the cloth beneath them.
    felt->DrawTiled(sheet, 0, 0, SheetW - 1, SheetH - 1);
    const auto shadow = qz7::LoadAlphaMap(root + "/misc/cardshad.gif");
    DrawFaces(sheet, root, *shadow);
    DrawBacks(sheet, root, 430);
    DrawCloths(sheet, root, 545);
    DrawDecorations(sheet, root, 710);
    DrawLettering(sheet, root, 855);
    sheet.SaveBMP(path);
}

} // namespace carrowby::resources
