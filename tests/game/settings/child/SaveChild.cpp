// A program that saves one changed set of settings into the program folder it
// is given and ends: the process the set's crash test kills at each step.

#include <cstdio>

#include "game/settings/Settings.h"
#include "lib/core/ProgramDir.h"

int main(int argc, char** argv)
{
    using namespace carrowby;
    if (argc != 2) {
        std::fputs("usage: carrowby_settings_save_child PROGRAM_DIR\n", stderr);
        return 2;
    }
    qz7::SetProgramDirectory(argv[1]);
    // Every file of the set differs from the defaults' set.
    PlayerNames = {"Nadia", "Niall", "Nora", "Ned"};
    TableFile = "new.jpg";
    TrumpPosition = TrumpsLeft;
    UniqueBacks = true;
    MulliganRule = false;
    SaveSettings();
    return 0;
}
