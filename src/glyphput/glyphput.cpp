/*
 * Shows icon files one at a time on the graphics screen: the arguments give one or more file
 * patterns, then an optional mode word and background colour. Up to the point where the Machine is
 * made, usage, name and search failures go to text output with no graphics. The colour is checked
 * after graphics start, so a bad colour first restores text mode. Each matching file is read
 * whole, cleared to the background, put at the top-left with its name beneath, and a key press
 * moves on. A file that cannot be read goes through RuntimeError, which restores text mode and
 * throws ProgramExit with code 100.
 */
#include "glyphput/glyphput.h"

#include <sys/stat.h>

#include <charconv>
#include <string_view>

#include "platform/dos.h"
#include "platform/interrupt.h"
#include "platform/machine.h"

namespace qm {

namespace {

// Upper limit passed to ReadFileBytes for one icon file.
constexpr size_t kIconCap = 65519;
constexpr const char* kTitle = "GLYPHPUT  icon viewer for Quillmap .ICN files";

void WriteUsage(std::ostream& out) {
    out << "\n"
        << "Syntax:  GLYPHPUT [PATH]FILENAME[.EXT] [MODE [COLOR]]\n"
        << "\n"
        << "         Default extention is .ICN\n"
        << "         Display modes:  COPY, XOR, OR, AND, NOT   Default is COPY\n"
        << "         Background color: 0 - 15  Default is 0 (black)\n";
}

// Only all-upper or all-lower spellings match; "Xor" or an unknown word gives COPY.
int ModeFromText(const std::string& s) {
    if (s == "XOR" || s == "xor") return XorPut;
    if (s == "OR" || s == "or") return OrPut;
    if (s == "AND" || s == "and") return AndPut;
    if (s == "NOT" || s == "not") return NotPut;
    return CopyPut;
}

// A decimal number as the old run-time library read one; false when it is not one.
bool ParseColour(const std::string& s, long& value) {
    // Leading spaces and one '+' are skipped; then the whole rest must be a number: " 7" gives 7,
    // "7x" and "+" give false, "-3" gives -3 and is rejected by the caller's 0-15 check.
    std::string_view v(s);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// A failure the old program left to its run-time error handler: text mode, its message,
// then the run-time error's own report.
[[noreturn]] void RuntimeError(Machine& m, std::ostream& out, int code, const std::string& what) {
    m.gfx.RestoreCrtMode();
    out << "An error has occured!  Something is wrong.\n"
        << "Runtime error " << code << ": " << what << "\n"
        << std::flush;
    throw ProgramExit{code};
}

bool IsExistingFile(const std::string& path) {
    struct stat st;
    // Only regular files count; an empty path, a directory or a missing file gives false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file named like a mode word therefore ends the file list and becomes the mode.
bool IsModeWord(const std::string& s) {
    for (const char* w : {"COPY", "copy", "XOR", "xor", "OR", "or", "AND", "and", "NOT", "not"})
        if (s == w) return true;
    return false;
}

}  // namespace

int RunGlyphput(const std::vector<std::string>& args, const std::function<std::unique_ptr<Machine>()>& makeMachine,
                std::ostream& out, std::ostream& err) {
    return RunProgram([&]() -> int {
        out << kTitle << "\n";
        // Ctrl-Break did not end the DOS program; Ctrl-C and SIGTERM end this one at once
        // (exit code 130 or 143), in text mode.
        InstallInterruptHandlers();
        if (args.size() == 1 && args[0] == "--help") {
            WriteUsage(out);
            return 0;
        }
        // The files: the first argument, then any that a shell's expansion put after it
        // (existing files that are not a mode); then the mode and the colour.
        std::vector<std::string> patterns;
        size_t next = 0;
        // The first argument is always a pattern, even a mode word. Example: "A.ICN B.ICN XOR 3"
        // with B.ICN existing gives patterns A.ICN, B.ICN and rest XOR, 3.
        if (!args.empty()) patterns.push_back(args[next++]);
        while (next < args.size() && !IsModeWord(args[next]) && IsExistingFile(args[next])) patterns.push_back(args[next++]);
        const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
        // More than two leftovers, such as a missing second file before mode and colour, prints
        // usage and returns 0.
        if (rest.size() > 2 || patterns.empty() || patterns[0].empty() || patterns[0] == "?") {
            WriteUsage(out);
            return 0;
        }
        const bool several = patterns.size() > 1;
        struct Search {
            std::string pattern;
            dos::PathParts parts;
        };
        std::vector<Search> searches;
        for (std::string pattern : patterns) {
            dos::PathParts parts = dos::FSplit(pattern);
            // ".ICN" is added only when there is no extension and no file of that exact name:
            // "PIC" becomes "PIC.ICN" unless "PIC" exists.
            if (parts.ext.empty() && !IsExistingFile(pattern)) {
                pattern += ".ICN";
                parts = dos::FSplit(pattern);
            }
            if (parts.name.empty()) {
                err << "File name required.\n";
                WriteUsage(err);
                return 1;
            }
            searches.push_back({pattern, parts});
        }
        const uint8_t searchAttributes = dos::kReadOnly | dos::kHidden | dos::kArchive;
        {
            dos::SearchRec probe;
            // Only the first pattern is probed; with several, a pattern matching nothing just
            // shows nothing.
            const int found = dos::FindFirst(searches[0].pattern, searchAttributes, probe);
            if (found == dos::kPathNotFound) {
                err << "Directory not found.\n" << searches[0].pattern << "\n";
                return 1;
            }
            if (found == dos::kNoMoreFiles && !several) {
                err << "No files found.\n" << searches[0].pattern << "\n";
                return 1;
            }
        }
        // Flushed so the title reaches the console before graphics take the screen.
        out << std::flush;

        std::unique_ptr<Machine> machine = makeMachine();
        Machine& m = *machine;
        GraphicsDevice& g = m.gfx;
        g.InitGraph();
        const int mode = !rest.empty() ? ModeFromText(rest[0]) : CopyPut;
        long colour = 0;
        if (rest.size() == 2 && (!ParseColour(rest[1], colour) || colour < 0 || colour > 15)) {
            g.RestoreCrtMode();
            WriteUsage(out);
            return 0;
        }
        g.SetFillStyle(SolidFill, static_cast<int>(colour));
        g.SetTextJustify(CenterText, CenterText);

        for (const Search& s : searches) {
            dos::SearchRec entry;
            int found = dos::FindFirst(s.pattern, searchAttributes, entry);
            while (found == dos::kOk) {
                // Found names are bare, so the pattern's directory is put before them.
                const std::string path = s.parts.dir + entry.name;
                uint8_t attributes = 0;
                dos::GetFAttr(path, attributes);
                // Read-only, hidden, system, volume-label and directory entries are passed over.
                if (!(attributes & (dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory))) {
                    const auto resolved = dos::ResolvePath(path);
                    const auto block = dos::ReadFileBytes(resolved ? *resolved : dos::HostPath(path), kIconCap);
                    if (!block) RuntimeError(m, err, 100, "cannot read " + path);
                    m.backend().SetTitle("GLYPHPUT - " + entry.name);
                    // Clears the 640x350 screen in the background colour set by SetFillStyle.
                    g.Bar(0, 0, 639, 349);
                    g.PutImage(0, 0, *block, mode);
                    // On backgrounds 14 and 15 the name is black, otherwise white.
                    g.SetColor(colour > 13 ? 0 : 15);
                    g.OutTextXY(320, 345, entry.name);
                    // Any other key shows the next file; Escape returns at once with exit code 0.
                    if (m.ReadKey() == kKeyEscape) {
                        g.RestoreCrtMode();
                        out << "\n" << kTitle << "\n" << std::flush;
                        return 0;
                    }
                }
                found = dos::FindNext(entry);
            }
        }
        g.RestoreCrtMode();
        g.CloseGraph();
        return 0;
    });
}

}  // namespace qm
