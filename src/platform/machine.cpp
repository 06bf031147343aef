#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

Machine::Machine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    const char* noMouse = std::getenv("QUILMAP_NO_MOUSE");
    const bool disabled = noMouse && std::strcmp(noMouse, "1") == 0;
    mouse.Install(backend_->HasPointer() && !disabled, backend_->PointerButtons());
    onQuitRequest = [] { throw ProgramExit{0}; };
}

bool Machine::KeyPressed() {
    if (keys.KeyPressed()) return true;
    backend_->Poll(*this, false);
    return keys.KeyPressed();
}

uint8_t Machine::ReadKey() {
    while (!keys.KeyPressed()) backend_->Poll(*this, true);
    return keys.ReadKey();
}

int Machine::MouseReset(int& buttons) { return mouse.Reset(buttons); }
void Machine::MouseShow() { mouse.Show(); }
void Machine::MouseHide() { mouse.Hide(); }

void Machine::MouseGetState(int& x, int& y, int& buttons) {
    backend_->Poll(*this, true);
    mouse.GetState(x, y, buttons);
}

void Machine::MouseSetPosition(int x, int y) {
    mouse.SetPosition(x, y);
    if (mouse.Installed()) backend_->WarpPointer(mouse.X(), mouse.Y());
}

void Machine::MouseSetHorizontalLimits(int min, int max) { mouse.SetHorizontalLimits(min, max); }
void Machine::MouseSetVerticalLimits(int min, int max) { mouse.SetVerticalLimits(min, max); }
void Machine::MouseSetGraphicsCursor(const CursorShape& shape) { mouse.SetGraphicsCursor(shape); }
void Machine::MouseSetCursorPage(int page) { mouse.SetCursorPage(page); }

void Machine::Delay(unsigned milliseconds) {
    if (milliseconds == 0) return;
    backend_->WaitUntil(*this, backend_->Micros() + static_cast<uint64_t>(milliseconds) * 1000);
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
    try {
        return body();
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

}  // namespace qm
