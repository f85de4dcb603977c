#pragma once
// Opening a web address in the user's default browser.

#include <string>

namespace qz7 {

// Hands the address to the desktop's opener (xdg-open, or the program named
// by SetWebOpener) as its one argument, started without a shell and without
// waiting for it: the address can never become part of a command line, and
// the game goes on at once. Returns false when the opener could not be
// started (none installed); nothing else happens then.
bool OpenWebAddress(const std::string& address);

// The opener's program name or path, looked up on PATH like a command. Tests
// put a stand-in here; an empty name goes back to xdg-open.
void SetWebOpener(const std::string& program);

} // namespace qz7
