#include "app/config.h"

#include <charconv>
#include <string_view>

#include "platform/dos.h"
#include "platform/machine.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// A number as the old run-time library converted it: optional leading blanks, an
// optional sign, digits, nothing after them.
bool ParseNumber(std::string_view s, long long& value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

void AddSeparator(std::string& path) {
    if (!path.empty() && !EndsWithSeparator(path)) path += '/';
}

bool ValidLineLength(const std::string& text) {
    long long v = 0;
    return ParseNumber(text, v) && v >= 39 && v <= 200;
}

}  // namespace

int LineLengthFromText(const std::string& text) {
    long long v = 0;
    if (!ParseNumber(text, v) || v < -2147483648LL || v > 2147483647LL || v < 39 || v > 200) return 79;
    return static_cast<int>(v);
}

void ReadConfiguration(Settings& settings, Machine& machine, std::istream& in, std::ostream& out) {
    const std::string path = dos::ProgramDir() + kConfigFileName;
    uint8_t attributes = 0;
    const int status = dos::GetFAttr(path, attributes);
    if (status == dos::kOk) {
        dos::TextReader reader;
        std::string line1, line2;
        if (reader.Open(path)) {
            reader.ReadLine(line1);
            reader.ReadLine(line2);
        }
        settings.iconPath = line1;
        AddSeparator(settings.iconPath);
        settings.maxLineLength = LineLengthFromText(line2);
        if (!settings.viewMode) machine.CalibratedDelay(1000);
        return;
    }

    // No file: ask. At the end of the input the answers so far stand (an empty icon
    // path, a line length of 79), rather than asking for ever.
    out << "\n" << "Enter path to .ICN files:" << std::flush;
    std::string iconPath;
    if (!std::getline(in, iconPath)) iconPath.clear();
    if (!iconPath.empty() && iconPath.back() == '\r') iconPath.pop_back();
    out << "\n";
    int length = 79;
    for (;;) {
        out << "Enter Maximum line length [39-200]:" << std::flush;
        std::string answer;
        if (!std::getline(in, answer)) {
            out << "\n";
            break;
        }
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();
        if (ValidLineLength(answer)) {
            length = LineLengthFromText(answer);
            break;
        }
    }
    out.flush();
    AddSeparator(iconPath);
    settings.iconPath = iconPath;
    settings.maxLineLength = length;
    if (status == dos::kFileNotFound) {
        if (!dos::WriteTextFile(path, {iconPath, std::to_string(length)})) ErrorSound(machine, settings.adlibInUse);
    }
}

}  // namespace qm
