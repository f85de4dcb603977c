#pragma once
// The hand history: every hand of the record, newest first, ten to a page,
// each with the day and time its game started, its game and hand number,
// the contract and how it ended; a hand chosen (clicked, or Enter on the
// row the keyboard's focus is on) opens its review, and the history comes
// back when the review is closed. Lines the record passed over are counted
// under the list.
//
// Keys: Up, Down and Tab move the focus over the rows and the buttons;
// Left, Right, Page Up and Page Down turn the pages, Home and End go to the
// first and the last; Enter or Space opens the row or presses the button
// the focus is on; Escape leaves.

#include <array>
#include <cstdint>
#include <string>

#include "game/app/ReviewScreen.h"
#include "game/records/HandRecords.h"

namespace carrowby {

class TGRAPHICS;

inline constexpr int32_t HistoryRowsPerPage = 10;

struct THISTORYROW {
    // "2027-01-02 09:13" in local time; empty when the record has no time.
    std::string Date;
    // "Game 12, hand 3"
    std::string Hand;
    // "Odile bid 7 Hearts", "Passed out", "Thrown in"
    std::string Contract;
    // "made, 8 tricks", "down, 5 tricks", "misere made", "misere lost, 2 tricks"...
    std::string Result;
};

// A recorded hand as its row shows it.
THISTORYROW HistoryRow(const TRECORDEDHAND& hand, const std::array<std::string, 4>& names);
// The number of pages for the record's hands (at least one).
int32_t HistoryPages(const TRECORD& record);
// The record's hand shown in row r of page p, newest first; none (null) past the end.
const TRECORDEDHAND* HistoryHand(const TRECORD& record, int32_t page, int32_t row);

// Runs the history until the player leaves it, or leaves a review with
// Replay, which then is the result.
TREVIEWRESULT HandHistoryScreen(TGRAPHICS& graphics, const TRECORD& record,
                                const TREVIEWOPTIONS& options = {});

} // namespace carrowby
