// The settings of the command line and the configuration file, fixed after start-up.
#pragma once

#include <cstdint>
#include <string>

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
    std::string iconPath;             // configuration line 1, ending in a separator when set
    int maxLineLength = 79;           // configuration line 2, 39 to 200
};

}  // namespace qm
