#include "game/table/PlayerNotices.h"

#include <filesystem>
#include <vector>

#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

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
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n") + note;
    TellPlayer(text);
}

bool SaveSettingsOrTell()
{
    try {
        SaveSettings();
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        TellPlayer(
            std::string("The settings could not be saved; this game goes on with them as they are.\n") +
            e.what());
        return false;
    }
}

} // namespace carrowby
