#pragma once
// The preference screen: the table cloth and the card back chosen from the
// pictures in the resource folders, the four player names, the layout of the
// hand, unique card backs, sound effects and the window or full-screen
// display. Every choice takes effect at once; the settings files are written
// when the player leaves.
//
// The screen draws with the card table's helpers, so it lives beside them;
// the settings store under game/settings keeps only the values and their
// files.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/table/KeyFocus.h"
#include "lib/image/Image.h"

namespace carrowby {

class TGRAPHICS;

// At most this many pictures of each folder are offered.
inline constexpr size_t MaxPictureChoices = 51;
// A page shows this many thumbnails.
inline constexpr int32_t ThumbnailsPerPage = 8;
// A player's name is cut to this many characters while it is edited.
inline constexpr size_t MaxEditedNameLength = 10;

// The names of the pictures in a resource folder whose names end with the
// extension (".jpg", ".gif"), matched in any case, so that "FELT.JPG" is
// offered beside "felt.jpg": regular files only, at most MaxPictureChoices,
// in the order the folder lists them. A name the settings files could not
// hold as a plain name inside its folder (a separator or a line break in
// it) is left out. A missing folder gives no names.
std::vector<std::string> PictureNames(const std::filesystem::path& folder, std::string_view extension);

// One page of thumbnails: the pictures of list entries First .. First + 7
// (an entry past the list's end, or one that cannot be decoded, has none).
struct TTHUMBNAILPAGE {
    std::array<std::unique_ptr<qz7::TIMAGE>, ThumbnailsPerPage> Pictures;
    int32_t First = 0;
    bool Reload = true;

    int32_t Shown() const;
};

// The preference screen's state while it is open. PreferencesScreen runs it;
// the steps are public so that a test can drive one of them at a time.
class TPREFERENCESCREEN {
public:
    // What one key or press did.
    enum class TRESULT { Nothing, Changed, Leave };

    // Restores the table, shows "Loading" and reads both picture lists.
    explicit TPREFERENCESCREEN(TGRAPHICS& graphics);
    ~TPREFERENCESCREEN();
    TPREFERENCESCREEN(const TPREFERENCESCREEN&) = delete;
    TPREFERENCESCREEN& operator=(const TPREFERENCESCREEN&) = delete;

    // The input loop from the first redraw until the player leaves, then Leave.
    void Run();
    // The whole screen, the thumbnail pages reloaded first where they must be.
    void Redraw();
    // One key read from the keyboard.
    TRESULT TakeKey(int32_t key);
    // A fresh press of the left button at the pointer.
    TRESULT TakePress();
    // Empties the keyboard, frees the thumbnails and writes the settings.
    void Leave();

    const std::vector<std::string>& TableNames() const { return Tables; }
    const std::vector<std::string>& BackNames() const { return Backs; }
    const TTHUMBNAILPAGE& TablePage() const { return TableThumbs; }
    const TTHUMBNAILPAGE& BackPage() const { return BackThumbs; }
    int32_t EditedName() const { return EditedField; }

private:
    void ReloadPages();
    void DrawTables();
    void DrawBacks();
    void DrawNames();
    void DrawHandDisplay();
    void DrawSwitches();
    void ChooseTable(int32_t k);
    void ChooseBack(int32_t k);
    void ToggleSound();
    void ToggleDisplay();
    void NextTablePage();
    void NextBackPage();
    // What a press on the zone's control does (a click or Enter on its focus).
    TRESULT TakeZone(int32_t zone);
    // A stone button or a text field, drawn and offered to the keys' focus.
    void Button(const TableRect& r, const std::string& caption, bool dimmed, int32_t zone,
                const std::string& label);
    void Field(const TableRect& r, const std::string& text, qz7::ColorValue colour, int32_t zone,
               const std::string& label);

    TGRAPHICS& Graphics;
    std::vector<std::string> Tables;
    std::vector<std::string> Backs;
    TTHUMBNAILPAGE TableThumbs;
    TTHUMBNAILPAGE BackThumbs;
    int32_t EditedField = 0;
    // The arrows move it over every control; Tab keeps to the names.
    TKEYFOCUS Focus;
};

// Runs the preference screen until the player leaves it with Escape, Enter
// or "Continue"; the settings are then saved.
void PreferencesScreen(TGRAPHICS& graphics);

} // namespace carrowby
