#include "glyphput/glyphput.h"

#include <charconv>
#include <csignal>
#include <string_view>

#include "platform/dos.h"
#include "platform/machine.h"

namespace qm {

namespace {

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

int ModeFromText(const std::string& s) {
    if (s == "XOR" || s == "xor") return XorPut;
    if (s == "OR" || s == "or") return OrPut;
    if (s == "AND" || s == "and") return AndPut;
    if (s == "NOT" || s == "not") return NotPut;
    return CopyPut;
}

// A decimal number as the old run-time library read one; false when it is not one.
bool ParseColour(const std::string& s, long& value) {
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

}  // namespace

int RunGlyphput(const std::vector<std::string>& args, const std::function<std::unique_ptr<Machine>()>& makeMachine,
                std::ostream& out) {
    return RunProgram([&]() -> int {
        out << kTitle << "\n";
        std::signal(SIGINT, SIG_IGN);  // Ctrl-Break (Ctrl-C) does not end the program
        if (args.size() > 3 || args.empty() || args[0].empty() || args[0] == "?") {
            WriteUsage(out);
            return 0;
        }
        std::string pattern = args[0];
        dos::PathParts parts = dos::FSplit(pattern);
        if (parts.ext.empty()) {
            pattern += ".ICN";
            parts = dos::FSplit(pattern);
        }
        if (parts.name.empty()) {
            out << "File name required.\n";
            WriteUsage(out);
            return 0;
        }
        dos::SearchRec entry;
        int found = dos::FindFirst(pattern, dos::kReadOnly | dos::kHidden | dos::kArchive, entry);
        if (found == dos::kPathNotFound) {
            out << "Directory not found.\n";
            return 0;
        }
        if (found == dos::kNoMoreFiles) {
            out << "No files found.\n";
            return 0;
        }
        out << std::flush;

        std::unique_ptr<Machine> machine = makeMachine();
        Machine& m = *machine;
        GraphicsDevice& g = m.gfx;
        g.InitGraph();
        const int mode = args.size() >= 2 ? ModeFromText(args[1]) : CopyPut;
        long colour = 0;
        if (args.size() == 3 && (!ParseColour(args[2], colour) || colour < 0 || colour > 15)) {
            g.RestoreCrtMode();
            WriteUsage(out);
            return 0;
        }
        g.SetFillStyle(SolidFill, static_cast<int>(colour));
        g.SetTextJustify(CenterText, CenterText);

        while (found == dos::kOk) {
            const std::string path = parts.dir + entry.name;
            uint8_t attributes = 0;
            dos::GetFAttr(path, attributes);
            if (!(attributes & (dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory))) {
                const auto resolved = dos::ResolvePath(path);
                const auto block = dos::ReadFileBytes(resolved ? *resolved : dos::HostPath(path), kIconCap);
                if (!block) RuntimeError(m, out, 100, "cannot read " + path);
                g.Bar(0, 0, 639, 349);
                g.PutImage(0, 0, *block, mode);
                g.SetColor(colour > 13 ? 0 : 15);
                g.OutTextXY(320, 345, entry.name);
                if (m.ReadKey() == kKeyEscape) {
                    g.RestoreCrtMode();
                    out << "\n" << kTitle << "\n" << std::flush;
                    return 0;
                }
            }
            found = dos::FindNext(entry);
        }
        g.RestoreCrtMode();
        g.CloseGraph();
        return 0;
    });
}

}  // namespace qm
