// The text tool, the capture side of "@": the text typed on the menu beforehand is placed
// by dragging its outline box, drawn where the button comes up and recorded with its
// escapes.
#pragma once

#include <string>
#include <string_view>

namespace qm {

struct Context;

// The text as "@" records it: a backslash before every "!", "|" and "\", so that the
// text cannot end its command or escape what follows.
std::string EscapeCommandText(std::string_view text);

// Runs "c", "W" and "Y", lets the user place the outline box of placeText while the left
// button is held, then draws and records the text. The open command holds "!|" on entry.
void CaptureText(Context& ctx);

}  // namespace qm
