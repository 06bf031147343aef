// The command list editor: a panel on the menu screen that steps through the scene one
// command at a time, shows each command's text and the name of what it does, deletes
// commands, and picks the command up to which the scene is to be viewed. Worked by the
// six buttons Top, Previous, Delete, Bottom, Next and View or by their initial letters;
// Escape or the right button closes it.
#pragma once

#include <string_view>

namespace qm {

struct Context;

// Opens the editor on the last recorded command (the scene must hold one). deleted is
// set when any command was deleted. On return the scene's stopNode is empty, or the
// command the user chose to view; the current command is again the open command at the
// end, loaded into the command buffer.
void EditCommandList(Context& ctx, bool& deleted);

// The name of the function of a command as stored ("!|L..." is "Draw a line"; text
// without the "!|" prefix is "Non-RIP text"); empty where the list names nothing.
std::string_view CommandFunctionName(std::string_view command);

}  // namespace qm
