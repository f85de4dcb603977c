#pragma once
// Start and stop order of the program's units.
//
// Every part of the library and the game that keeps program-wide state has a
// start and a stop step. They run in one explicit order, never in the order of
// static initialisers: the library core starts before every other unit and
// stops after all of them, its stop being ReleaseAll.

#include <span>

namespace qz7 {

struct TUNIT {
    const char* Name;
    void (*Start)();
    void (*Stop)();
};

// Clears the automatic-release list.
void StartLibraryCore();
// Frees every object still registered for automatic release.
void StopLibraryCore();

// Starts the library core, then the given units in order; the destructor stops
// the units that started in reverse order and the library core last. A unit
// whose start throws is not stopped; the ones before it are.
class TUNITSEQUENCE {
public:
    explicit TUNITSEQUENCE(std::span<const TUNIT> units);
    ~TUNITSEQUENCE();
    TUNITSEQUENCE(const TUNITSEQUENCE&) = delete;
    TUNITSEQUENCE& operator=(const TUNITSEQUENCE&) = delete;

private:
    void StopStarted();

    std::span<const TUNIT> Units;
    size_t Started = 0;
};

} // namespace qz7
