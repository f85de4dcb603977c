/*
 * Runs units' start steps in array order and their stop steps in reverse; Started counts the
 * starts that returned, so StopStarted serves both the destructor and a failed constructor.
 */
#include "lib/core/Units.h"

#include "lib/core/Qz7Class.h"

namespace qz7 {

void StartLibraryCore()
{
    ReleaseAll();
}

void StopLibraryCore()
{
    ReleaseAll();
}

TUNITSEQUENCE::TUNITSEQUENCE(std::span<const TUNIT> units) : Units(units)
{
    StartLibraryCore();
    try {
        for (const TUNIT& unit : Units) {
            if (unit.Start)
                unit.Start();
            ++Started;
        }
    } catch (...) {
        // A constructor that throws gets no destructor call.
        StopStarted();
        throw;
    }
}

TUNITSEQUENCE::~TUNITSEQUENCE()
{
    StopStarted();
}

void TUNITSEQUENCE::StopStarted()
{
    while (Started > 0) {
        const TUNIT& unit = Units[--Started];
        if (unit.Stop)
            unit.Stop();
    }
    StopLibraryCore();
}

} // namespace qz7
