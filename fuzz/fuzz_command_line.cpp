// The input split at NUL bytes into parameters: quilmap's switches, then --render's
// parameters. Every file name --render gets is made a name inside the scratch
// directory's "render" folder (the options themselves pass unchanged), so the PNGs it
// writes stay there; the folder is laid anew for each input, with two small scenes.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/render.h"
#include "fuzz/targets.h"

namespace qm::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxParameters = 8;

// A file name made of the parameter's letters, digits, dots, dashes and underscores,
// inside dir.
std::string Inside(const fs::path& dir, const std::string& parameter) {
    std::string name;
    for (const char c : parameter.substr(0, 32)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        name += keep ? c : '_';
    }
    if (name.empty() || name == "." || name == "..") name = "x" + name;
    return (dir / name).string();
}

void LayRenderDir(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::ofstream(dir / "a.rip", std::ios::binary) << "!|*|c0E|L0A0A2S2S|S0103|B1E1E3C3C|@0F0Ghello\r\n";
    std::ofstream(dir / "b.rip", std::ios::binary);
}

}  // namespace

int FuzzCommandLine(const uint8_t* data, size_t size) {
    ScopedEnvironment environment;
    std::vector<std::string> args;
    if (size > 0) {
        std::string current;
        for (size_t i = 0; i < size && args.size() < kMaxParameters; ++i) {
            if (data[i] == 0) {
                args.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(data[i]);
            }
        }
        if (args.size() < kMaxParameters) args.push_back(current);
    }

    {
        Settings settings;
        std::ostringstream out;
        const CommandLineOutcome outcome = ParseCommandLine(args, settings, out);
        if (!outcome.exit) QM_FUZZ_CHECK(settings.viewDelay % 10 == 0 && settings.viewDelay <= 810);
    }

    // --render's own reading: "--scale" takes the next parameter as it is, "-o" the next
    // as a directory; everything else names a scene or a PNG.
    const fs::path dir = WorkDir() / "render";
    LayRenderDir(dir);
    std::vector<std::string> render;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size()) {
            render.push_back(args[i]);
            render.push_back(args[++i]);
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            render.push_back(args[i]);
            render.push_back(Inside(dir, args[++i]));
        } else {
            render.push_back(Inside(dir, args[i]));
        }
    }
    // A render takes Ctrl-C and SIGTERM for itself; the fuzzer needs them back.
    struct sigaction previousInt {}, previousTerm {};
    ::sigaction(SIGINT, nullptr, &previousInt);
    ::sigaction(SIGTERM, nullptr, &previousTerm);
    std::ostringstream out, err;
    const int status = RunRender(render, out, err);
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    QM_FUZZ_CHECK(status >= 0 && status <= 2);
    QM_FUZZ_CHECK((status == 0) == err.str().empty());
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzCommandLine)
