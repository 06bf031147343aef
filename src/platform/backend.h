// The host side of the platform: where input comes from, where the picture goes, what
// time it is. Two implementations: a window (SDL) and a headless one with a virtual
// clock and scripted input. Nothing outside the back ends includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class Machine;
class SoundDevice;

struct DateTime {
    int year = 1990, month = 1, day = 1;
    int dayOfWeek = 1;  // 0 = Sunday
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Reads what the host has delivered (keys, pointer, buttons, a request to close) into
    // the machine and presents the visible page when it changed. With idle set the
    // program is waiting for input: when nothing new arrived, the window back end waits
    // briefly for the next host event and the headless back end lets one millisecond of
    // virtual time pass.
    virtual void Poll(Machine& machine, bool idle) = 0;
    // Lets time pass until Micros() reaches the given value, reading input and
    // presenting meanwhile.
    virtual void WaitUntil(Machine& machine, uint64_t micros) = 0;
    // Time since the back end started, in microseconds.
    virtual uint64_t Micros() = 0;
    // The local date and time now.
    virtual DateTime LocalTime() = 0;
    // The mouse driver moved its pointer: move the host's too.
    virtual void WarpPointer(int x, int y) = 0;
    // Starts playing the sound device on the host's audio output, if it has one; the
    // program goes on silently when it has not.
    virtual void StartAudio(SoundDevice& sound) = 0;
    // Whether a pointing device exists, and its number of buttons.
    virtual bool HasPointer() const = 0;
    virtual int PointerButtons() const = 0;
    // The window's title (the scene shown); nothing where there is no window.
    virtual void SetTitle(const std::string& title) { (void)title; }
};

// The back end chosen by QUILMAP_BACKEND ("window", the default, or "headless"). On
// failure returns null and a one-line message in *error.
std::unique_ptr<Backend> CreateBackend(const std::string& windowTitle, std::string* error);

// The headless back end, configured from the environment: QUILMAP_SCRIPT names the input
// script, QUILMAP_CLOCK ("YYYY-MM-DD HH:MM:SS") fixes the starting date and time.
std::unique_ptr<Backend> CreateHeadlessBackend(std::string* error);

// The window back end; null and a message when no window can be opened.
std::unique_ptr<Backend> CreateWindowBackend(const std::string& windowTitle, std::string* error);

}  // namespace qm
