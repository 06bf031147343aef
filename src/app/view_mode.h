// View mode (/V): a slide show of one .RIP file or every file that matches a pattern,
// each replayed on the drawing page, a key between files. It ends the program.
#pragma once

#include <ostream>

namespace qm {

struct Context;

// Never returns: ends by throwing ProgramExit{0}.
[[noreturn]] void RunViewMode(Context& ctx, std::ostream& out);

}  // namespace qm
