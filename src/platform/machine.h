// The machine the programs run on: the graphics device, the mouse driver, the keyboard
// and the clock of a DOS PC, on top of a back end that connects them to the host.
//
// Every wait goes through the back end, so that a window stays alive and a waiting
// program leaves the processor idle: reading the mouse state and waiting for a key are
// idle polls; KeyPressed only looks; Delay lets time pass.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/graphics_device.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/sound_device.h"

namespace qm {

// Thrown to end the program from wherever it is (the window closed, the input script
// ran out); the program's entry catches it and exits with the code.
struct ProgramExit {
    int code = 0;
};

class Machine {
public:
    explicit Machine(std::unique_ptr<Backend> backend);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    GraphicsDevice gfx;
    MouseDriver mouse;
    KeyBuffer keys;
    // The AdLib card and the PC speaker. QUILMAP_NO_ADLIB=1 takes the card out;
    // QUILMAP_AUDIO_WAV=FILE writes everything played to FILE as well.
    SoundDevice sound;

    // --- keyboard ---------------------------------------------------------------------
    bool KeyPressed();   // whether a key is buffered, without waiting
    uint8_t ReadKey();   // the next key code, waiting for one

    // --- mouse driver functions -------------------------------------------------------
    int MouseReset(int& buttons);             // 0: -1 when installed
    void MouseShow();                         // 1
    void MouseHide();                         // 2
    void MouseGetState(int& x, int& y, int& buttons);  // 3, an idle poll
    void MouseSetPosition(int x, int y);      // 4, moves the host pointer too
    void MouseSetHorizontalLimits(int min, int max);   // 7
    void MouseSetVerticalLimits(int min, int max);     // 8
    void MouseSetGraphicsCursor(const CursorShape& shape);  // 9
    void MouseSetCursorPage(int page);        // 1Dh

    // --- sound ----------------------------------------------------------------------------
    void OutPort(uint16_t port, uint8_t value) { sound.OutPort(port, value, Micros()); }
    uint8_t InPort(uint16_t port) { return sound.InPort(port); }
    void Sound(int hertz) { sound.Speaker(hertz, Micros()); }  // the PC speaker on
    void NoSound() { sound.Speaker(0, Micros()); }

    // --- clock --------------------------------------------------------------------------
    // Delay of the console library and the calibrated millisecond delay: both wait the
    // given number of milliseconds of the back end's clock (a real clock needs no
    // calibration). 0 returns at once.
    void Delay(unsigned milliseconds);
    void CalibratedDelay(unsigned milliseconds) { Delay(milliseconds); }
    void GetTime(int& hour, int& minute, int& second, int& hundredths);
    void GetDate(int& year, int& month, int& day, int& dayOfWeek);
    uint64_t Micros() { return backend_->Micros(); }

    // --- the host -----------------------------------------------------------------------
    // One idle poll: read input, present, wait a little when nothing happened.
    void Idle();
    // The window was closed or the input script ran out. Calls onQuitRequest, which by
    // default throws ProgramExit{0}.
    void RequestQuit();
    std::function<void()> onQuitRequest;
    // Ctrl-C or SIGTERM was noted (platform/interrupt.h); every poll and wait looks.
    // Calls onInterrupt with the signal, which by default returns to text mode and throws
    // ProgramExit{128 + signal}.
    void CheckInterrupt();
    std::function<void(int)> onInterrupt;

    Backend& backend() { return *backend_; }

private:
    std::unique_ptr<Backend> backend_;
};

// Builds the machine with the back end chosen by the environment. On failure writes the
// back end's message to standard error, prefixed by the program name, and throws
// ProgramExit{1}.
std::unique_ptr<Machine> CreateMachine(const std::string& programName, const std::string& windowTitle);

// Runs a program's body, turning a ProgramExit into its exit code.
int RunProgram(const std::function<int()>& body);

}  // namespace qm
