// GLYPHPUT: shows every .ICN file that matches a pattern, one per key press, drawn at
// the top-left corner of the screen in a chosen write mode on a chosen background.
#pragma once

#include <functional>
#include <memory>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace qm {

class Machine;

// The parameters after the program name; console text goes to out, failures to err.
// Returns the exit code: 0, 1 when no file could be shown ("File name required.",
// "Directory not found.", "No files found."), 130 or 143 after Ctrl-C or SIGTERM.
// Several file names before the mode (as a shell gives them when it expands a pattern
// itself) are shown in the order given. --help prints the usage.
int RunGlyphput(const std::vector<std::string>& args, const std::function<std::unique_ptr<Machine>()>& makeMachine,
                std::ostream& out, std::ostream& err = std::cerr);

}  // namespace qm
