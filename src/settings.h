// The settings of the command line and the configuration file, fixed after start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct Settings {
    bool adlibInUse = true;           // /Q turns it off; detection decides
    bool noTextOutput = false;        // /NT
    bool compactParams = true;        // /C turns it off
    bool floodFillOption = false;     // /F
    bool leftHanded = false;          // /L
    bool memoryDisplay = false;       // /MEM
    bool mouseCompatibility = false;  // /M
    bool viewMode = false;            // /V
    uint16_t viewDelay = 0;           // milliseconds per replayed command in view mode
    std::string viewFileSpec;         // the parameter after /V
    // Further files after the one of /V, as a shell gives them when it expands a pattern
    // itself ("quilmap /V *.rip"): shown after it, in the order given.
    std::vector<std::string> viewMoreFiles;
    std::string iconPath;             // configuration line 1, ending in a separator when set
    int maxLineLength = 79;           // configuration line 2, 39 to 200
};

}  // namespace qm
