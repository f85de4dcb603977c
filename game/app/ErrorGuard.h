#pragma once
// The guard of the program's entry: an error that escapes the game becomes a
// library error that says it came from the game and whom to tell, and ends
// in the error report.

#include <functional>
#include <string>

namespace carrowby {

// The lines added under an error's own message.
std::string GuardExplanation();

// Runs the body. A library error is raised again with its own code and its
// message followed by a blank line and the explanation; any other standard
// error as errUnknown with its own message, a blank line and the
// explanation; anything else as errUnknown with the explanation alone. The platform's program exit (the
// quit path and the error report end the program through it) passes as it is.
void RunGuarded(const std::function<void()>& body);

} // namespace carrowby
