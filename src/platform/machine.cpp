/*
 * Builds the DOS-style machine on a back end, which receives all input, waits and clock reads;
 * after each idle poll or delay the sound device is rendered up to the back end's clock. The
 * constructor sets up the mouse and sound from the environment and installs default quit and
 * interrupt handlers that throw ProgramExit. RunProgram turns that exception into an exit code.
 */
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/interrupt.h"

namespace qm {

namespace {

// Only the exact value "1" sets a flag; "0", "yes" or an empty value do not.
bool EnvironmentFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

Machine::Machine(std::unique_ptr<Backend> backend)
    : sound(!EnvironmentFlag("QUILMAP_NO_ADLIB")), backend_(std::move(backend)) {
    mouse.Install(backend_->HasPointer() && !EnvironmentFlag("QUILMAP_NO_MOUSE"), backend_->PointerButtons());
    onQuitRequest = [] { throw ProgramExit{0}; };
    onInterrupt = [this](int signal) {
        // The noted signal is cleared before throwing, so later checks do not act on it again.
        ClearInterrupt();
        gfx.RestoreCrtMode();
        throw ProgramExit{InterruptExitCode(signal)};
    };
    if (const char* wav = std::getenv("QUILMAP_AUDIO_WAV"); wav && *wav) {
        std::string error;
        if (!sound.OpenWav(wav, &error)) std::fprintf(stderr, "QUILMAP_AUDIO_WAV: %s\n", error.c_str());
    }
    backend_->StartAudio(sound);
}

Machine::~Machine() {
    // Whatever is still sounding up to now goes into the WAV copy.
    sound.RenderUntil(backend_->Micros());
    // The back end, which was handed the sound device in StartAudio, is destroyed before the WAV
    // file is closed.
    backend_.reset();
    sound.CloseWav();
}

bool Machine::KeyPressed() {
    CheckInterrupt();
    if (keys.KeyPressed()) return true;
    // A non-idle poll, so checking for a key lets input arrive without the idle wait.
    backend_->Poll(*this, false);
    return keys.KeyPressed();
}

uint8_t Machine::ReadKey() {
    while (!keys.KeyPressed()) Idle();
    return keys.ReadKey();
}

void Machine::Idle() {
    CheckInterrupt();
    backend_->Poll(*this, true);
    sound.RenderUntil(backend_->Micros());
}

void Machine::CheckInterrupt() {
    if (const int signal = PendingInterrupt(); signal != 0 && onInterrupt) onInterrupt(signal);
}

int Machine::MouseReset(int& buttons) { return mouse.Reset(buttons); }
void Machine::MouseShow() { mouse.Show(); }
void Machine::MouseHide() { mouse.Hide(); }

void Machine::MouseGetState(int& x, int& y, int& buttons) {
    // The idle poll comes first, so input the back end delivers is already in the state read back.
    Idle();
    mouse.GetState(x, y, buttons);
}

void Machine::MouseSetPosition(int x, int y) {
    mouse.SetPosition(x, y);
    // Passes the driver's position after SetPosition, not the arguments, and only when a mouse is
    // installed.
    if (mouse.Installed()) backend_->WarpPointer(mouse.X(), mouse.Y());
}

void Machine::MouseSetHorizontalLimits(int min, int max) { mouse.SetHorizontalLimits(min, max); }
void Machine::MouseSetVerticalLimits(int min, int max) { mouse.SetVerticalLimits(min, max); }
void Machine::MouseSetGraphicsCursor(const CursorShape& shape) { mouse.SetGraphicsCursor(shape); }
void Machine::MouseSetCursorPage(int page) { mouse.SetCursorPage(page); }

void Machine::Delay(unsigned milliseconds) {
    if (milliseconds == 0) return;
    // At Micros() = 1,000,000, Delay(250) waits until 1,250,000; the check after the wait ends the
    // program if a signal arrived during it.
    const uint64_t until = backend_->Micros() + static_cast<uint64_t>(milliseconds) * 1000;
    // Nothing can be played during the wait, so the sound up to its end is known now.
    sound.RenderUntil(until);
    backend_->WaitUntil(*this, until);
    CheckInterrupt();
}

void Machine::GetTime(int& hour, int& minute, int& second, int& hundredths) {
    const DateTime t = backend_->LocalTime();
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    hundredths = t.hundredths;
}

void Machine::GetDate(int& year, int& month, int& day, int& dayOfWeek) {
    const DateTime t = backend_->LocalTime();
    year = t.year;
    month = t.month;
    day = t.day;
    dayOfWeek = t.dayOfWeek;
}

void Machine::RequestQuit() {
    // With onQuitRequest empty, nothing happens and the call returns.
    if (onQuitRequest) onQuitRequest();
}

std::unique_ptr<Machine> CreateMachine(const std::string& programName, const std::string& windowTitle) {
    std::string error;
    auto backend = CreateBackend(windowTitle, &error);
    if (!backend) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        throw ProgramExit{1};
    }
    return std::make_unique<Machine>(std::move(backend));
}

int RunProgram(const std::function<int()>& body) {
    // Only ProgramExit is caught; any other exception propagates.
    try {
        return body();
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

}  // namespace qm
