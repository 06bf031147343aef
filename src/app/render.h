// quilmap --render: scenes replayed as view mode does, without a window and without
// waiting, and written as PNG files.
//
//   quilmap --render SCENE.RIP OUT.png [--scale N]
//   quilmap --render -o DIR SCENE.RIP... [--scale N]     (DIR/NAME.png for each scene)
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qm {

// args are the parameters after --render. Problems with a scene or an output go to err,
// one line each; the other scenes are still rendered. Returns the exit code: 0 when
// every scene was written, 1 otherwise (2 for a command line that makes no sense).
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qm
