/*
 * Keeps waiting lines in one list that noting fills and taking empties.
 */
#include "game/settings/Notices.h"

#include <algorithm>
#include <utility>

namespace carrowby {
namespace {

std::vector<std::string>& PendingNotes()
{
    // Built on first call, so even static initialisers can add notes.
    static std::vector<std::string> notes;
    return notes;
}

} // namespace

void NoteForPlayer(const std::string& line)
{
    std::vector<std::string>& notes = PendingNotes();
    if (std::find(notes.begin(), notes.end(), line) == notes.end())
        notes.push_back(line);
}

std::vector<std::string> TakePlayerNotes()
{
    // Once taken, the same line can be noted again.
    return std::exchange(PendingNotes(), {});
}

} // namespace carrowby
