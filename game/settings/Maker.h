#pragma once
// The maker's addresses, shown by the credits screen and the error report.
// They are settings of the program, not of the player: the five settings
// files do not carry them.

#include <string>

namespace carrowby {

// Opened in the browser from the credits screen's link: the build's home
// page setting (CARROWBY_HOMEPAGE), the same address the metainfo and the
// packages name.
extern const std::string MakerWebAddress;
// Named in the error report's request to send the details.
inline const std::string SupportEmail = "support@carrowby.org";

} // namespace carrowby
