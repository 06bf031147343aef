// View mode (/V): a slide show of one .RIP file or every file that matches a pattern,
// each replayed on the drawing page, a key between files. It ends the program.
#pragma once

#include <iostream>
#include <ostream>

namespace qm {

struct Context;

// Never returns: ends by throwing ProgramExit{0}, or ProgramExit{1} after writing
// "File name required for view mode." or "No files found." (and what was searched for) to
// err.
[[noreturn]] void RunViewMode(Context& ctx, std::ostream& out, std::ostream& err = std::cerr);

}  // namespace qm
