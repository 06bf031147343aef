// The keyboard as DOS programs see it: a buffer of key codes, read with KeyPressed and
// ReadKey. A character key is its code page 437 byte; an extended key (function keys,
// cursor keys, Alt combinations) is a 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Scan codes of the extended keys.
namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                  kF10 = 68, kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
                  kIns = 82, kDel = 83, kShiftTab = 15;
}  // namespace scan

constexpr uint8_t kKeyEnter = 13, kKeyEscape = 27, kKeyBackspace = 8, kKeyTab = 9;

// The scan code of Alt with a letter or digit ("Alt+X" is 0 then 45), or 0.
uint8_t AltScanCode(char ch);

class KeyBuffer {
public:
    // Keys beyond this many bytes are dropped, as a full BIOS buffer drops them.
    static constexpr size_t kCapacity = 256;

    bool KeyPressed() const { return !bytes_.empty(); }
    // The next byte, or 0 when the buffer is empty (callers check KeyPressed first).
    uint8_t ReadKey();
    void PushChar(uint8_t code);
    void PushExtended(uint8_t scanCode);
    // Code page 437 text, a byte a key.
    void PushText(std::string_view cp437);
    void Clear() { bytes_.clear(); }
    size_t Size() const { return bytes_.size(); }

private:
    std::deque<uint8_t> bytes_;
};

// The key codes a key name stands for: a single character (UTF-8, converted to code
// page 437), or Enter, Escape, Backspace, Tab, Space, F1-F12, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Ins, Del, Ctrl+<letter>, Alt+<letter or digit>. Names are not
// case-sensitive except single characters. nullopt for an unknown name.
std::optional<std::vector<uint8_t>> KeyCodesForName(std::string_view name);

}  // namespace qm
