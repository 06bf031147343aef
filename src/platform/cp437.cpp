/*
 * Converts text between UTF-8 and code page 437 through the kCp437 byte-to-code-point table.
 * Utf8ToCp437 decodes each code point and maps it with UnicodeToCp437, which builds a reverse map
 * on first use; anything unmappable becomes the fallback byte.
 */
#include "platform/cp437.h"

#include <unordered_map>

namespace qm {

int UnicodeToCp437(uint32_t codePoint) {
    // Control codes and DEL pass through as themselves instead of being matched to the glyphs the
    // table gives those bytes.
    if (codePoint < 0x20 || codePoint == 0x7F) return static_cast<int>(codePoint);
    if (codePoint < 0x7F) return static_cast<int>(codePoint);
    static const std::unordered_map<uint32_t, uint8_t> reverse = [] {
        std::unordered_map<uint32_t, uint8_t> m;
        // With descending order and plain assignment, the lowest high byte wins a shared code
        // point; the later emplace calls never replace these entries.
        for (int b = 255; b >= 0x80; --b) m[kCp437[b]] = static_cast<uint8_t>(b);
        for (int b = 0x1F; b >= 1; --b) m.emplace(kCp437[b], static_cast<uint8_t>(b));
        m.emplace(0x2302, 0x7F);
        return m;
    }();
    const auto it = reverse.find(codePoint);
    return it == reverse.end() ? -1 : it->second;
}

std::string Utf8ToCp437(std::string_view utf8, char fallback) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = 0;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1Fu, len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0Fu, len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07u, len = 4;
        } else {
            out += fallback;  // a stray continuation or invalid byte
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input yields one fallback and ends the conversion.
        if (i + len > utf8.size()) {
            out += fallback;
            break;
        }
        bool valid = true;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<uint8_t>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            // Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
            cp = cp << 6 | (c & 0x3Fu);
        }
        if (!valid) {
            out += fallback;
            // Only the lead byte is skipped, so the bytes after it are decoded again on their own.
            ++i;
            continue;
        }
        const int byte = UnicodeToCp437(cp);
        out += byte < 0 ? fallback : static_cast<char>(byte);
        i += len;
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        // Bytes below 0x20 come out as the control codes themselves, which UnicodeToCp437 maps
        // straight back.
        const uint32_t cp = b < 0x20 ? b : kCp437[b];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Example: 0x2302 becomes E2 8C 82.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace qm
