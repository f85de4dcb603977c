#pragma once
// The maker's addresses, shown by the credits screen and the error report.
// They are settings of the program, not of the player: the five settings
// files do not carry them.

#include <string>

namespace carrowby {

// Opened in the browser from the credits screen's link.
inline std::string MakerWebAddress = "https://carrowby.org/";
// Named in the error report's request to send the details.
inline std::string SupportEmail = "support@carrowby.org";

} // namespace carrowby
