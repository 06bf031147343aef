// The configuration file quilmap.cfg in the program's directory: the icon directory and
// the maximum length of the lines written into .RIP files. Read at start-up, or asked
// for on the console and created.
#pragma once

#include <iostream>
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
// mode, so that the start-up messages can be read. Before each question a line says what
// it is for; a refused answer says why before the question comes again (an icon
// directory that does not exist is refused). A file that cannot be written is reported
// once on err. Ctrl-C at a question ends the program (ProgramExit{130}).
void ReadConfiguration(Settings& settings, Machine& machine, std::istream& in, std::ostream& out,
                       std::ostream& err = std::cerr);

}  // namespace qm
