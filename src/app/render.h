// quilmap --render: scenes replayed as view mode does, without a window and without
// waiting, and written as PNG files.
//
//   quilmap --render SCENE.RIP OUT.png [--scale N] [--aspect 4:3]
//   quilmap --render -o DIR SCENE.RIP... [--scale N] [--aspect 4:3]  (DIR/NAME.png each)
//
// --aspect 4:3 gives the picture the shape the monitor showed: 640 x 480 at scale 1, each
// of the 350 rows shown once or twice, spread evenly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qm {

// args are the parameters after --render. Problems with a scene or an output go to err,
// one line each; the other scenes are still rendered. Returns the exit code: 0 when
// every scene was written, 1 otherwise (2 for a command line that makes no sense).
// Ctrl-C or SIGTERM ends it with 130 or 143.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The height of a 4:3 picture at scale 1, and the page row shown on its row y.
inline constexpr int kMonitorHeight = 480;
int MonitorSourceRow(int y);

}  // namespace qm
