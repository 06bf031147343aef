// The command line: the DOS switches, their console messages and the usage text, and our
// own long options (--help, --version).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "settings.h"

namespace qm {

inline constexpr const char* kProgramVersion = "1.10";

// The usage text, line by line.
extern const std::vector<std::string> kUsageLines;
void WriteUsage(std::ostream& out);

struct CommandLineOutcome {
    bool exit = false;  // the program ends here (usage text, --help, --version)
    int exitCode = 0;
    bool versionOnly = false;  // --version: its line is all the program writes
};

// Sets the settings from the parameters (the program name not included), writing the
// switches' messages; may write the usage text or the version and ask to end.
CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, Settings& settings, std::ostream& out);

}  // namespace qm
