#pragma once
// The demo's GUI page ("qz7demo gui"): a panel with every widget of the GUI
// toolkit working. Type into the edit and number boxes (click one to give it
// the focus), click the buttons, watch the progress bar. Escape ends it.
//
// "--frames N" ends it after N frames; "--autoplay" clicks and types by
// itself, and "--shot FILE" saves the last frame as a BMP file, so that the
// page can be looked at without a person.

namespace qz7demo {

// Whether the command line asks for the GUI page.
bool IsGuiPage(int argc, char** argv);
// Runs the page (the program's units must be running); returns the exit code.
int RunGuiPage(int argc, char** argv);

} // namespace qz7demo
