// The command line: the DOS switches, their console messages and the usage text, and our
// own long options (--help, --version).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "settings.h"

namespace qm {

inline constexpr const char* kProgramVersion = "1.10";

// The usage text, line by line, as the DOS program printed it.
extern const std::vector<std::string> kUsageLines;
// What we add after it: our own options, the environment, how to view or render a file.
extern const std::vector<std::string> kMoreUsageLines;
void WriteUsage(std::ostream& out);

struct CommandLineOutcome {
    bool exit = false;  // the program ends here (usage text, --help, --version, an error)
    int exitCode = 0;
    bool versionOnly = false;  // --version: its line is all the program writes
    // A long option we do not know: this one-line message, then the usage, go to standard
    // error, and the program ends with exit code 2.
    std::string error;
};

// Sets the settings from the parameters (the program name not included), writing the
// switches' messages; may write the usage text or the version and ask to end. After the
// file of /V, a parameter that names an existing file and is not a switch is one more file
// for the slide show.
CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, Settings& settings, std::ostream& out);

}  // namespace qm
