#include "game/app/ErrorGuard.h"

#include <exception>

#include "game/settings/Maker.h"
#include "lib/core/Errors.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

std::string GuardExplanation()
{
    return "There has been an error within the Carrowby program.\nPlease contact " + SupportEmail +
           " with the above details.";
}

void RunGuarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const qz7::EPROGRAMEXIT&) {
        throw;
    } catch (const qz7::EQZ7EXCEPTION& error) {
        qz7::RaiseLibraryError(std::string(error.what()) + "\n\n" + GuardExplanation(), error.ErrorCode,
                               error);
    } catch (const std::exception& error) {
        // The cause's own words (a settings file that could not be saved
        // names the file) are what the player can report.
        qz7::RaiseLibraryError(std::string(error.what()) + "\n\n" + GuardExplanation(), qz7::errUnknown);
    } catch (...) {
        qz7::RaiseLibraryError(GuardExplanation(), qz7::errUnknown);
    }
}

} // namespace carrowby
