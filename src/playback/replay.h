// Replay: draws the whole scene afresh through the command-letter table, with playback
// mode on; and the table itself.
#pragma once

#include <cstdint>

namespace qm {

struct Context;

using CommandFunction = void (*)(Context&);

// The function that owns a level-0 letter, or null when the letter is not a command (the
// node is then text for the text window).
CommandFunction Level0Command(uint8_t letter);
// The function that owns a level-1 letter (the byte after "1"), or null (nothing to do).
CommandFunction Level1Command(uint8_t letter);

// Hands the current node to the function that owns its command, or to text output.
void DispatchCurrent(Context& ctx);

// Replays the scene from its first command to its last (or to the stop node).
void Replay(Context& ctx);

// "#", the end mark: the node is removed as replay reaches it.
void EndMarkCommand(Context& ctx);
// "1R", "1F": replay leaves them alone ("1D" is the define command, which does nothing).
void IgnoredCommand(Context& ctx);

}  // namespace qm
