#include "app/command_line.h"

#include <cctype>

namespace qm {

const std::vector<std::string> kUsageLines = {
    "",
    "",
    "    Command line options:",
    "",
    " /Q                  Quiet mode (no Adlib sound)",
    " /C                  Compatibiliy mode",
    " /M                  Mouse compatibility mode",
    " /L                  Left hand mouse",
    " /F                  Flood fill mode",
    " /NT                 No text in the text window",
    " /V[delay] filename  View files  (delay optional, 1-9)",
    "",
};

void WriteUsage(std::ostream& out) {
    for (const std::string& line : kUsageLines) out << line << "\n";
    out.flush();
}

namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool Is(const std::string& upper, const char* name) { return upper == std::string("/") + name || upper == std::string("-") + name; }

}  // namespace

CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, Settings& settings, std::ostream& out) {
    settings = Settings{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string s = Upper(args[i]);
        if (args[i] == "--version") {
            out << "quilmap (Quillmap) " << kProgramVersion << "\n";
            return {true, 0, true};
        }
        if (args[i] == "--help") {
            WriteUsage(out);
            return {true, 0};
        }
        if (Is(s, "Q")) {
            settings.adlibInUse = false;
            out << "Adlib sound off.\n";
        } else if (Is(s, "NT")) {
            settings.noTextOutput = true;
        } else if (Is(s, "C")) {
            settings.compactParams = false;
        } else if (Is(s, "F")) {
            settings.floodFillOption = true;
        } else if (Is(s, "L")) {
            settings.leftHanded = true;
        } else if (Is(s, "MEM")) {
            settings.memoryDisplay = true;
        } else if (Is(s, "M")) {
            settings.mouseCompatibility = true;
            out << "Mouse compatibility on.\n";
        } else if (s.size() >= 2 && (s[0] == '/' || s[0] == '-') && s[1] == 'V') {
            if (s.size() > 2) {
                const char n = s[2];
                settings.viewDelay = std::isdigit(static_cast<unsigned char>(n)) ? static_cast<uint16_t>((n - '0') * (n - '0') * 10) : 0;
            }
            // The next parameter, whatever it looks like, is the file specification.
            settings.viewFileSpec = i + 1 < args.size() ? args[i + 1] : std::string();
            if (i + 1 < args.size()) ++i;
            settings.viewMode = true;
        } else {
            WriteUsage(out);
            return {true, 0};
        }
    }
    out.flush();
    return {};
}

}  // namespace qm
