#include "scene/meganum.h"

namespace qm {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Digit i of a MegaNum; a position the text does not reach counts as a 0 digit.
int DigitAt(std::string_view digits, size_t i) {
    return i < digits.size() ? MegaDigitValue(static_cast<uint8_t>(digits[i])) : 0;
}

}  // namespace

int MegaDigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0;
}

bool IsMegaDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

std::string EncodeMega2(unsigned v) {
    std::string s = "00";
    s[1] = kDigits[v % 36];
    s[0] = kDigits[(v / 36) % 36];
    return s;
}

std::string EncodeMega4(uint16_t v) {
    std::string s = "0000";
    unsigned rest = v;
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kDigits[rest % 36];
        rest /= 36;
    }
    return s;
}

uint16_t DecodeMega2(std::string_view digits) {
    int value = 0;
    for (size_t i = 0; i < 2; ++i) value = value * 36 + DigitAt(digits, i);
    return static_cast<uint16_t>(value);
}

uint16_t DecodeMega4(std::string_view digits) {
    // 16-bit arithmetic, as the parameter is stored: "ZZZZ" wraps to 41215.
    uint16_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = static_cast<uint16_t>(value * 36 + DigitAt(digits, i));
    return value;
}

uint16_t ReadMega2(CommandBuffer& buffer) {
    AdvanceCursor(buffer);
    const auto first = static_cast<char>(CurrentByte(buffer));
    AdvanceCursor(buffer);
    if (HasMore(buffer) && IsMegaDigit(CurrentByte(buffer))) {
        const char pair[2] = {first, static_cast<char>(CurrentByte(buffer))};
        return DecodeMega2({pair, 2});
    }
    // A last parameter written with one digit. The cursor stays past it, so whatever
    // follows that digit counts as read.
    const char pair[2] = {'0', first};
    return DecodeMega2({pair, 2});
}

uint16_t ReadMega4(CommandBuffer& buffer) {
    char digits[4];
    for (char& d : digits) {
        AdvanceCursor(buffer);
        d = static_cast<char>(CurrentByte(buffer));
    }
    return DecodeMega4({digits, 4});
}

void AppendMega2(CommandBuffer& buffer, unsigned v) { AppendText(buffer, EncodeMega2(v)); }

void AppendMega4(CommandBuffer& buffer, uint16_t v) { AppendText(buffer, EncodeMega4(v)); }

void AppendLastMega(CommandBuffer& buffer, unsigned v, bool compactParams) {
    if (v > 35 || !compactParams) {
        AppendMega2(buffer, v);
        return;
    }
    AppendByte(buffer, static_cast<uint8_t>(kDigits[v]));
}

void NormaliseLastParam(Scene& scene, uint32_t fullLength, bool compactParams) {
    CommandBuffer& b = scene.buffer;
    if (b.overlong) return;
    // Trailing spaces go from the buffer only; the node has them until the next commit.
    while (b.length > 0 && b.bytes[b.length] == ' ') --b.length;

    const uint32_t n = fullLength;
    if (n < 2 || n > CommandBuffer::kBufferSize) return;
    if (compactParams && b.length == n && b.bytes[n - 1] == '0') {
        b.bytes[n - 1] = b.bytes[n];
        b.length = n - 1;
        CommitBuffer(scene);
    } else if (!compactParams && b.length == n - 1) {
        b.bytes[n] = b.bytes[n - 1];
        b.bytes[n - 1] = '0';
        b.length = n;
        CommitBuffer(scene);
    }
}

}  // namespace qm
