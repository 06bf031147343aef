// The input as quilmap.cfg in the program directory, read at start-up; then the same
// bytes as the answers typed on the console when there is no file (which creates it).
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "fuzz/targets.h"
#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace qm::fuzz {

namespace {

void CheckSettings(const Settings& settings) {
    QM_FUZZ_CHECK(settings.maxLineLength >= 39 && settings.maxLineLength <= 200);
    const std::string& icons = settings.iconPath;
    QM_FUZZ_CHECK(icons.empty() || icons.back() == '/' || icons.back() == '\\');
}

}  // namespace

int FuzzConfig(const uint8_t* data, size_t size) {
    ScopedEnvironment environment;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = HomeDir() / kConfigFileName;
    // The machine only lets time pass (and could beep): one serves every input, since
    // building it is most of the cost of a run.
    static Machine& machine =
        *new Machine(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}));

    // An existing file.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    {
        Settings settings;
        settings.adlibInUse = false;
        std::istringstream in;
        std::ostringstream out;
        ReadConfiguration(settings, machine, in, out);
        CheckSettings(settings);
        QM_FUZZ_CHECK(out.str().empty());  // nothing asked
    }

    // No file: the bytes are what is typed.
    std::filesystem::remove(file);
    {
        Settings settings;
        settings.adlibInUse = false;
        settings.viewMode = true;
        std::istringstream in(bytes);
        std::ostringstream out;
        ReadConfiguration(settings, machine, in, out);
        CheckSettings(settings);
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);

    // The line length of any line of text.
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        const int n = LineLengthFromText(line);
        QM_FUZZ_CHECK(n >= 39 && n <= 200);
    }
    const int n = LineLengthFromText(bytes);
    QM_FUZZ_CHECK(n >= 39 && n <= 200);
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzConfig)
