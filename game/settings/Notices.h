#pragma once
// What the player is to be told about files the game passed over: a settings
// file it could not use, a picture or a sound it skipped. The notes are kept
// until the card table can show them, and each is shown once.

#include <string>
#include <vector>

namespace carrowby {

// Adds one line for the player; a line already waiting is not added again.
void NoteForPlayer(const std::string& line);
// The lines noted since the last call, in the order they were noted; the
// list is empty afterwards.
std::vector<std::string> TakePlayerNotes();

} // namespace carrowby
