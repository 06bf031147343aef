/*
 * Keeps keyboard input as a byte queue in DOS form and turns key names into those bytes.
 * KeyCodesForName maps a name to one character byte or a 0-prefixed scan code, and the KeyBuffer
 * push methods store them, dropping what does not fit in kCapacity bytes. AltScanCode supplies the
 * scan codes for Alt combinations.
 */
#include "platform/keyboard.h"

#include <cctype>

#include "platform/cp437.h"

namespace qm {

// Looks the lowered character up in three letter rows whose scan codes run on from each row's
// start: 'x' is index 1 of the bottom row, giving 45. Digits map to 120-129 with '0' last;
// anything else gives 0.
uint8_t AltScanCode(char ch) {
    static constexpr char kRows[] = "qwertyuiop";  // 16-25
    static constexpr char kHome[] = "asdfghjkl";   // 30-38
    static constexpr char kLow[] = "zxcvbnm";      // 44-50
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int i = 0; kRows[i]; ++i)
        if (kRows[i] == c) return static_cast<uint8_t>(16 + i);
    for (int i = 0; kHome[i]; ++i)
        if (kHome[i] == c) return static_cast<uint8_t>(30 + i);
    for (int i = 0; kLow[i]; ++i)
        if (kLow[i] == c) return static_cast<uint8_t>(44 + i);
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
    if (c == '0') return 129;
    return 0;
}

uint8_t KeyBuffer::ReadKey() {
    if (bytes_.empty()) return 0;
    const uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
}

void KeyBuffer::PushChar(uint8_t code) {
    if (bytes_.size() < kCapacity) bytes_.push_back(code);
}

void KeyBuffer::PushExtended(uint8_t scanCode) {
    // Checks that both bytes fit, so a 0 prefix is never stored without its scan code: at 255
    // bytes the whole key is dropped.
    if (bytes_.size() + 2 > kCapacity) return;
    bytes_.push_back(0);
    bytes_.push_back(scanCode);
}

void KeyBuffer::PushText(std::string_view cp437) {
    for (char c : cp437) PushChar(static_cast<uint8_t>(c));
}

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> KeyCodesForName(std::string_view name) {
    struct Named {
        const char* name;
        uint8_t code;
        bool extended;
    };
    static constexpr Named kNames[] = {
        {"Enter", kKeyEnter, false},  {"Escape", kKeyEscape, false}, {"Esc", kKeyEscape, false},
        {"Backspace", kKeyBackspace, false}, {"Tab", kKeyTab, false}, {"Space", ' ', false},
        {"F1", scan::kF1, true},      {"F2", scan::kF2, true},       {"F3", scan::kF3, true},
        {"F4", scan::kF4, true},      {"F5", scan::kF5, true},       {"F6", scan::kF6, true},
        {"F7", scan::kF7, true},      {"F8", scan::kF8, true},       {"F9", scan::kF9, true},
        {"F10", scan::kF10, true},    {"F11", scan::kF11, true},     {"F12", scan::kF12, true},
        {"Up", scan::kUp, true},      {"Down", scan::kDown, true},   {"Left", scan::kLeft, true},
        {"Right", scan::kRight, true}, {"Home", scan::kHome, true},  {"End", scan::kEnd, true},
        {"PgUp", scan::kPgUp, true},  {"PgDn", scan::kPgDn, true},   {"Ins", scan::kIns, true},
        {"Del", scan::kDel, true},
    };
    const std::string cp = Utf8ToCp437(name);
    // A name that converts to one byte is that character with its case kept, and this is tried
    // before the case-insensitive table, so "a" and "A" differ. A one-byte result of "?" is
    // accepted only when the name itself is "?".
    if (cp.size() == 1 && cp != "?") return std::vector<uint8_t>{static_cast<uint8_t>(cp[0])};
    if (name == "?") return std::vector<uint8_t>{'?'};
    for (const Named& n : kNames) {
        if (!EqualsIgnoringCase(name, n.name)) continue;
        if (n.extended) return std::vector<uint8_t>{0, n.code};
        return std::vector<uint8_t>{n.code};
    }
    // Ctrl+ with a letter of either case gives its control code: Ctrl+A and Ctrl+a give 1, Ctrl+Z
    // gives 26.
    if (name.size() == 6 && EqualsIgnoringCase(name.substr(0, 5), "Ctrl+") && std::isalpha(static_cast<unsigned char>(name[5])))
        return std::vector<uint8_t>{static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[5])) - 'a' + 1)};
    if (name.size() == 5 && EqualsIgnoringCase(name.substr(0, 4), "Alt+")) {
        const uint8_t sc = AltScanCode(name[4]);
        // Alt+ with a character AltScanCode does not know, such as Alt+!, falls through to
        // nullopt.
        if (sc) return std::vector<uint8_t>{0, sc};
    }
    return std::nullopt;
}

}  // namespace qm
