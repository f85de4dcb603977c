/*
 * Defines the one home page string that all including files share.
 */
#include "game/settings/Maker.h"

namespace carrowby {

const std::string MakerWebAddress = CARROWBY_HOMEPAGE;

} // namespace carrowby
