// Program entry and start-up: the banner, the command line, the mouse driver check, the
// processor test, the sound card, the tables, the configuration, the screen, the scene;
// the fatal errors and the out-of-memory handler.
#pragma once

#include <functional>
#include <iostream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "context.h"

namespace qm {

using MachineFactory = std::function<std::unique_ptr<Machine>()>;

// Fatal error codes.
constexpr int kFatalNoMouse = 1;
constexpr int kFatalOutOfMemory = 4;

// Writes "Error:  " and the message of the code to out (standard error), and ends the
// program with exit code 1; code 4 silences the sound card first.
[[noreturn]] void FatalError(Context& ctx, int code, std::ostream& out);

// Makes every failed allocation end the program as the out-of-memory error does, for
// the given context (null: no context yet; the message is still written).
void InstallOutOfMemoryHandler(Context* ctx);

// The start-up sequence up to the created scene; without /V it shows the title, draws
// the menu screen, waits for a click or a key and switches to the menu screen. Returns
// the context, or ends the
// program by throwing ProgramExit (usage text, fatal errors). Console text goes to out,
// failures to err, answers to the configuration prompts come from in.
std::unique_ptr<Context> StartUp(const std::vector<std::string>& args, const MachineFactory& makeMachine,
                                 std::istream& in, std::ostream& out, std::ostream& err = std::cerr);

// The whole program: start-up, then view mode or the editor's main loop (which the
// window's close button ends for now). Returns the exit code.
int RunQuilmap(const std::vector<std::string>& args, const MachineFactory& makeMachine, std::istream& in,
               std::ostream& out, std::ostream& err = std::cerr);

}  // namespace qm
