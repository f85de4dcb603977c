#pragma once
// The duplicate match: each deal played twice from a score of 0-0 with the
// same cards, the two teams swapping seats, so that the luck of the cards
// cancels and what is left is the difference in play.

#include <cstdint>
#include <ostream>

namespace carrowby::sim {

enum class Level { Normal, Expert };

struct MatchOptions {
    int64_t Deals = 0;
    Level TeamA = Level::Expert;
    Level TeamB = Level::Normal;
    uint64_t Seed = 1;
    int32_t Jobs = 1;
    bool Json = false;
    // Layouts per Expert card decision (0: the Expert's own default).
    int32_t Samples = 0;
};

// Plays the match and writes the summary (or the JSON object) to out; the
// return value is the program's exit status.
int RunMatch(const MatchOptions& options, std::ostream& out);

} // namespace carrowby::sim
