/*
 * Turns the parameter list into Settings by testing each parameter, in order, against the long
 * options, the slide-show file rule, the DOS switches and /V; the first test that matches decides.
 * Settings start from their defaults on every call. The parse stops at --help, --version, an
 * unknown long option or an unrecognised parameter.
 */
#include "app/command_line.h"

#include <sys/stat.h>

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

const std::vector<std::string> kMoreUsageLines = {
    "    Also:",
    "",
    " quilmap /V FILE...            Show scenes one after another (Esc ends)",
    " quilmap /V 'PATTERN'          The same for every file matching *.RIP, ...",
    " quilmap --render SCENE.RIP OUT.png [--scale N] [--aspect 4:3]",
    " quilmap --render -o DIR SCENE.RIP... [--scale N] [--aspect 4:3]",
    "                               Draw scenes into PNG files, without a window",
    " quilmap --help | --version",
    "",
    "    Environment:",
    "",
    " QUILMAP_BACKEND=headless      No window (with QUILMAP_SCRIPT for input)",
    " QUILMAP_SCRIPT=FILE           Input script for the headless back end",
    " QUILMAP_CLOCK='Y-M-D H:M:S'   Headless: the date and time at start",
    " QUILMAP_HOME=DIR              The program directory (quilmap.cfg, icons);",
    "                               installed: $XDG_DATA_HOME/quilmap",
    " QUILMAP_AUDIO_WAV=FILE        Also write everything played to a WAV file",
    " QUILMAP_NO_ADLIB=1            No AdLib card (the PC speaker plays)",
    " QUILMAP_NO_MOUSE=1            No mouse driver",
    " QUILMAP_MOUSE_BUTTONS=2       A two-button mouse",
    "",
};

void WriteUsage(std::ostream& out) {
    for (const std::string& line : kUsageLines) out << line << "\n";
    for (const std::string& line : kMoreUsageLines) out << line << "\n";
    out.flush();
}

namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Only whole names count, with a slash or a dash in front: "/m" and "-M" both upper-case to a
// match for "M", while "/MX" matches nothing.
bool Is(const std::string& upper, const char* name) { return upper == std::string("/") + name || upper == std::string("-") + name; }

// Keeps a switch such as /Q from being queued as a slide-show file when a file of that name
// exists; /V is not in the list.
bool IsSwitch(const std::string& upper) {
    for (const char* name : {"Q", "NT", "C", "F", "L", "MEM", "M"})
        if (Is(upper, name)) return true;
    return false;
}

// Only a regular file qualifies; an empty string, a directory or a path that stat cannot read does
// not.
bool IsExistingFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, Settings& settings, std::ostream& out) {
    settings = Settings{};
    for (size_t i = 0; i < args.size(); ++i) {
        // Only the switch tests use the upper-cased form, so "--HELP" fails the exact --help test
        // and is reported as an unknown option.
        const std::string s = Upper(args[i]);
        if (args[i] == "--version") {
            out << "quilmap (Quillmap) " << kProgramVersion << "\n";
            return {true, 0, true, {}};
        }
        if (args[i] == "--help") {
            WriteUsage(out);
            return {true, 0, false, {}};
        }
        // Checked before the slide-show rule, so a parameter beginning with two dashes is refused
        // with exit code 2, even when it names a file.
        if (args[i].rfind("--", 0) == 0) {
            CommandLineOutcome bad{true, 2, false, {}};
            bad.error = "quilmap: unknown option " + args[i];
            return bad;
        }
        // One more file for the slide show, as a shell that expanded the pattern gives it.
        if (settings.viewMode && !IsSwitch(s) && IsExistingFile(args[i])) {
            // Once /V has been seen, any existing file that is not a switch is queued, even one
            // spelled like "/X"; names that are not files fall through to the tests below.
            settings.viewMoreFiles.push_back(args[i]);
            continue;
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
                // The digit squared, times ten: /V3 gives 90 and /V9 gives 810. A non-digit third
                // character, as in /VX, gives 0, and a bare /V keeps the default.
                settings.viewDelay = std::isdigit(static_cast<unsigned char>(n)) ? static_cast<uint16_t>((n - '0') * (n - '0') * 10) : 0;
            }
            // The next parameter, whatever it looks like, is the file specification.
            settings.viewFileSpec = i + 1 < args.size() ? args[i + 1] : std::string();
            // A later /V starts the slide show over, dropping the files queued after an earlier
            // one.
            settings.viewMoreFiles.clear();
            // The specification is skipped so the loop never tests it as a switch; with /V last,
            // it stays empty.
            if (i + 1 < args.size()) ++i;
            settings.viewMode = true;
        } else {
            // Any other parameter, even a file name given before /V, prints the usage and ends
            // with exit code 0.
            WriteUsage(out);
            return {true, 0, false, {}};
        }
    }
    out.flush();
    return {};
}

}  // namespace qm
