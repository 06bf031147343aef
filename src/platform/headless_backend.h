// The headless back end: no window, a virtual clock, input from a script.
//
// Every wait returns at once and moves the virtual clock on by its length; an idle poll
// moves it on by one millisecond. Script actions are delivered one per poll, each once
// the virtual time its preceding "wait" asked for has passed. When the script is used
// up, the next idle poll ends the program as if its window had been closed.
//
// Script lines, one action a line (blank lines and lines starting with "#" are skipped):
//   move X Y            the pointer goes to screen position X, Y
//   press B | release B | click B     B = left, right or middle; click = press, release
//   key NAME            one key: a single character, or Enter, Escape, Space, F1, Up,
//                       Ctrl+A, Alt+X, ...; "key" followed by two spaces is a space
//   type TEXT           the rest of the line, typed (UTF-8, converted to code page 437)
//   wait MS             MS milliseconds of virtual time pass before the next action
//   snap FILE.png       a screenshot of the visible page, cursor included
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace qm {

struct ScriptAction {
    enum class Kind { Move, Press, Release, Keys, Wait, Snap };
    Kind kind = Kind::Wait;
    int x = 0, y = 0;
    int button = 0;              // mouse button bit
    std::vector<uint8_t> keys;   // key codes to buffer
    uint64_t milliseconds = 0;
    std::string path;
    int line = 0;
};

// Parses a script; false with "line N: ..." in *error on the first bad line.
bool ParseInputScript(std::string_view text, std::vector<ScriptAction>& actions, std::string* error);

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(std::vector<ScriptAction> script, DateTime start);

    void Poll(Machine& machine, bool idle) override;
    void WaitUntil(Machine& machine, uint64_t micros) override;
    uint64_t Micros() override { return now_; }
    DateTime LocalTime() override;
    void WarpPointer(int x, int y) override;
    void StartAudio(SoundDevice&) override {}  // no output: the sound is rendered on the virtual clock
    bool HasPointer() const override { return true; }
    int PointerButtons() const override { return 3; }

    bool ScriptDone() const { return script_.empty(); }
    // Snapshots that could not be written, as messages.
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    // Delivers the next action if it is due; true when one was delivered.
    bool DeliverOne(Machine& machine);
    // Takes the waits at the front of the script into the due time.
    void ConsumeWaits();
    void Perform(Machine& machine, const ScriptAction& action);

    std::deque<ScriptAction> script_;
    uint64_t now_ = 0;
    uint64_t due_ = 0;  // the next action is due at this virtual time
    DateTime start_;
    int hostX_ = 320, hostY_ = 175, hostButtons_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace qm
