#include "game/settings/Settings.h"

#include "lib/core/ProgramDir.h"

namespace carrowby {

void DefaultNames()
{
    PlayerNames = {"Marten", "Odile", "Runa", "Tobin"};
}

void DefaultSettings()
{
    DefaultNames();
    TableFile = "felt.jpg";
    BackFile = "1logo.gif";
    TrumpPosition = TrumpsRight;
    AlternateColours = false;
    SoundEnabled = false;
    Windowed = true;
    Shadows = true;
    UniqueBacks = false;
    SeatBackFiles = {"", "buf_oru.gif", "buf_welt.gif", "buf_numa.gif"};
    MulliganRule = true;
    NonBidderLimit = 460;
    MisereAllowed = true;
    ShowAllHands = false;
}

std::filesystem::path SettingsDirectory()
{
    return qz7::ProgramDirectory() / "resource" / "settings";
}

void LoadSettings() {}
void SaveSettings() {}

} // namespace carrowby
