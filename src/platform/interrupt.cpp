#include "platform/interrupt.h"

#include <csignal>

namespace qm {

namespace {

volatile std::sig_atomic_t g_pending = 0;

extern "C" void NoteSignal(int signal) { g_pending = signal; }

}  // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read of the terminal returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int PendingInterrupt() { return g_pending; }

void ClearInterrupt() { g_pending = 0; }

}  // namespace qm
