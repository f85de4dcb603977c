#pragma once
// Telling the player about files the game passed over or could not write,
// without ending the game: one message box titled "Carrowby" at a time.

#include <string>

namespace carrowby {

// The game's own title on every box it shows.
inline constexpr const char* GameTitle = "Carrowby";

// Shows the text in a message box titled "Carrowby" (on standard error when
// there is no screen to show it on); the display stays as it is.
void TellPlayer(const std::string& text);
// Shows the notes waiting since the last time (NoteForPlayer) in one box;
// nothing when there are none.
void TellPlayerNotes();
// Saves the settings; a save that fails is told to the player with the file
// and the cause, and the game goes on with the settings it has in memory.
// False when the save failed.
bool SaveSettingsOrTell();

} // namespace carrowby
