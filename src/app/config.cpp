/*
 * Fills the icon directory and maximum line length from the two lines of quilmap.cfg, or asks for
 * them on the console and tries to create the file. ParseNumber is the only number parser;
 * ValidLineLength decides whether an answer is accepted, and LineLengthFromText turns it into the
 * value, falling back to 79. Whether the file can be written depends on the status GetFAttr gave
 * before the questions.
 */
#include "app/config.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/dos.h"
#include "platform/interrupt.h"
#include "platform/machine.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// A number as the old run-time library converted it: optional leading blanks, an
// optional sign, digits, nothing after them.
bool ParseNumber(std::string_view s, long long& value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Blanks and a '+' are stripped first, because from_chars accepts a leading '-' but not a '+':
    // " +80" parses as 80.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be digits, so "80x" and "" fail. A value too large for long long also
    // fails, since from_chars reports it as out of range.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

void AddSeparator(std::string& path) {
    // An empty path stays empty, meaning no icon directory. "C:\ICONS" becomes "C:\ICONS/", and a
    // path already ending in either separator is left alone.
    if (!path.empty() && !EndsWithSeparator(path)) path += '/';
}

bool ValidLineLength(const std::string& text) {
    long long v = 0;
    return ParseNumber(text, v) && v >= 39 && v <= 200;
}

// Whether a typed path (DOS separators allowed, case ignored) names a directory.
bool IsDirectory(const std::string& typed) {
    std::string host = dos::HostPath(typed);
    if (host.empty() || host.back() != '/') host += '/';
    return dos::ResolvePath(host).has_value();
}

}  // namespace

int LineLengthFromText(const std::string& text) {
    long long v = 0;
    if (!ParseNumber(text, v) || v < -2147483648LL || v > 2147483647LL || v < 39 || v > 200) return 79;
    return static_cast<int>(v);
}

void ReadConfiguration(Settings& settings, Machine& machine, std::istream& in, std::ostream& out,
                       std::ostream& err) {
    const std::string path = dos::ProgramDir() + kConfigFileName;
    uint8_t attributes = 0;
    const int status = dos::GetFAttr(path, attributes);
    // Only an existing file is read. If it cannot be opened, both lines stay empty, giving an
    // empty icon path and a length of 79.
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
        // The one-second wait is skipped in view mode.
        if (!settings.viewMode) machine.CalibratedDelay(1000);
        return;
    }

    // No file: ask. At the end of the input the answers so far stand (an empty icon
    // path, a line length of 79), rather than asking for ever; Ctrl-C ends the program.
    auto readAnswer = [&](std::string& answer) {
        if (std::getline(in, answer)) {
            // A carriage return left by DOS line endings is removed, so "80\r" is still accepted.
            if (!answer.empty() && answer.back() == '\r') answer.pop_back();
            return true;
        }
        // Reaching the end of input because of Ctrl-C ends the program with the signal's exit
        // code, not with the default answers.
        if (const int signal = PendingInterrupt()) {
            ClearInterrupt();
            out << "\n" << std::flush;
            throw ProgramExit{InterruptExitCode(signal)};
        }
        return false;
    };
    out << "\n"
        << "First run: quilmap keeps two settings in " << path << ".\n"
        << "The directory of your .ICN icon files, where scenes and buttons look for icons\n"
        << "after the program's directory (an empty answer: no icon directory).\n";
    std::string iconPath;
    for (;;) {
        out << "Enter path to .ICN files:" << std::flush;
        if (!readAnswer(iconPath)) {
            iconPath.clear();
            break;
        }
        // An empty answer is accepted at once, without looking for a directory.
        if (iconPath.empty() || IsDirectory(iconPath)) break;
        out << "\n" << "There is no directory " << iconPath << "; type another, or nothing.\n";
    }
    out << "\n";
    out << "The longest line quilmap writes into .RIP files, from 39 to 200 characters\n"
        << "(79 is usual; the question comes again until one is given).\n";
    // This stays 79 when the input ends before a valid length is given.
    int length = 79;
    for (;;) {
        out << "Enter Maximum line length [39-200]:" << std::flush;
        std::string answer;
        if (!readAnswer(answer)) {
            out << "\n";
            break;
        }
        if (ValidLineLength(answer)) {
            length = LineLengthFromText(answer);
            break;
        }
        out << "Not a number from 39 to 200.\n";
    }
    out.flush();
    AddSeparator(iconPath);
    settings.iconPath = iconPath;
    settings.maxLineLength = length;
    // The file is created only when the directory exists and the file does not. Any other status
    // is reported as a missing directory, and the answers then last for this run only.
    if (status == dos::kFileNotFound) {
        if (!dos::WriteTextFile(path, {iconPath, std::to_string(length)})) {
            // errno is saved before anything else is written, so that strerror describes the
            // failed write.
            const int why = errno;
            err << "quilmap: cannot write " << path << ": " << std::strerror(why)
                << "; the answers hold for this run only\n"
                << std::flush;
            ErrorSound(machine, settings.adlibInUse);
        }
    } else {
        err << "quilmap: cannot write " << path << ": its directory is missing; the answers hold for this run only\n"
            << std::flush;
    }
}

}  // namespace qm
