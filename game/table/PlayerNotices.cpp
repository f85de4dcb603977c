/*
 * Puts file troubles before the player in message boxes while the game goes on: waiting notes are
 * joined into one box, and a failed settings save becomes a box with its cause and a false result.
 */
#include "game/table/PlayerNotices.h"

#include <filesystem>
#include <vector>

#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "lib/core/SafeFile.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

namespace {

void TellSaveFailed(const std::string& cause)
{
    TellPlayer("The settings could not be saved; this game goes on with them as they are.\n" + cause);
}

} // namespace

void TellPlayer(const std::string& text)
{
    qz7::ShowNoticeBox(GameTitle, text);
}

void TellPlayerNotes()
{
    const std::vector<std::string> notes = TakePlayerNotes();
    if (notes.empty())
        return;
    std::string text;
    // Two notes "a" and "b" become two lines, with no empty line before the first.
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n") + note;
    TellPlayer(text);
}

bool SaveSettingsOrTell()
{
    // Just these two kinds of failure are handled here; an exception of another type goes on to
    // the caller.
    try {
        SaveSettings();
        return true;
    } catch (const qz7::EQZ7FILEERROR& e) {
        TellSaveFailed(e.what());
        return false;
    } catch (const std::filesystem::filesystem_error& e) {
        TellSaveFailed(e.what());
        return false;
    }
}

} // namespace carrowby
