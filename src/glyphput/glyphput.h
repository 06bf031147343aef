// GLYPHPUT: shows every .ICN file that matches a pattern, one per key press, drawn at
// the top-left corner of the screen in a chosen write mode on a chosen background.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qm {

class Machine;

// The parameters after the program name; console text goes to out. Returns the exit code.
int RunGlyphput(const std::vector<std::string>& args, const std::function<std::unique_ptr<Machine>()>& makeMachine,
                std::ostream& out);

}  // namespace qm
