// Ctrl-C in the terminal (SIGINT) and SIGTERM. The handlers only note the signal; the
// machine's polls see it and end the program (or, where a program says so, ask to quit as
// a closed window does). Blocking reads of the terminal are interrupted, not restarted,
// so that a question waiting for an answer ends too.
#pragma once

namespace qm {

// Installs the handlers for SIGINT and SIGTERM (again after anything that changed them).
void InstallInterruptHandlers();
// The signal noted and not yet taken, or 0.
int PendingInterrupt();
// Forgets the noted signal (after a program has acted on it in its own way).
void ClearInterrupt();
// The exit code for a signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
inline int InterruptExitCode(int signal) { return 128 + signal; }

}  // namespace qm
