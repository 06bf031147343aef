// The configuration file quilmap.cfg in the program's directory: the icon directory and
// the maximum length of the lines written into .RIP files. Read at start-up, or asked
// for on the console and created.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "settings.h"

namespace qm {

class Machine;

inline constexpr const char* kConfigFileName = "quilmap.cfg";

// The maximum line length a configuration line gives: a decimal number from 39 to 200,
// else 79.
int LineLengthFromText(const std::string& text);

// Reads quilmap.cfg from the program's directory into settings.iconPath and
// settings.maxLineLength; when it does not exist, prompts for both on the console (out
// and in) and creates it. Waits a second after reading an existing file unless in view
// mode, so that the start-up messages can be read.
void ReadConfiguration(Settings& settings, Machine& machine, std::istream& in, std::ostream& out);

}  // namespace qm
