/*
 * Builds one scratch directory per process under the system temp directory, holding an empty
 * "home" folder and an "icons" folder with two generated icon blocks, and removes it at exit.
 * WorkDir makes it on first call; HomeDir and IconDir name its folders. ScopedEnvironment saves
 * three environment variables, points QUILMAP_HOME at the scratch home and unsets the other two,
 * restoring all three when destroyed. Fail reports a broken invariant and aborts.
 */
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "platform/graphics_device.h"

namespace qm::fuzz {

namespace fs = std::filesystem;

namespace {

// Kept apart from WorkDir's static, which may already be destroyed when the exit
// handler runs.
char gWorkDir[4096];

void RemoveWorkDir() {
    // An empty buffer means no directory was ever made, so there is nothing to remove; errors
    // during removal are ignored through ec.
    if (gWorkDir[0] == '\0') return;
    std::error_code ec;
    fs::remove_all(gWorkDir, ec);
}

// A rectangle of colour stripes as an .ICN block.
void WriteIcon(const fs::path& path, int width, int height) {
    GraphicsDevice g;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g.PutPixel(x, y, (x / 3 + y) % 16);
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(0, 0, width - 1, height - 1));
    g.GetImage(0, 0, width - 1, height - 1, block);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}

fs::path MakeWorkDir() {
    std::string pattern = (fs::temp_directory_path() / "qm-fuzz-XXXXXX").string();
    // The size check keeps room for the terminating NUL written below; mkdtemp fills in the X's in
    // place.
    if (pattern.size() >= sizeof gWorkDir || ::mkdtemp(pattern.data()) == nullptr) {
        std::perror("qm-fuzz: cannot create a scratch directory");
        std::abort();
    }
    pattern.copy(gWorkDir, pattern.size());
    gWorkDir[pattern.size()] = '\0';
    // Registered only once gWorkDir holds the path.
    std::atexit(RemoveWorkDir);
    const fs::path dir = pattern;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "icons");
    WriteIcon(dir / "icons" / "A.ICN", 8, 8);
    WriteIcon(dir / "icons" / "B.ICN", 37, 21);
    return dir;
}

}  // namespace

const fs::path& WorkDir() {
    // A function-local static, so the directory is made once and every caller gets the same path.
    static const fs::path dir = MakeWorkDir();
    return dir;
}

fs::path HomeDir() { return WorkDir() / "home"; }
fs::path IconDir() { return WorkDir() / "icons"; }

ScopedEnvironment::ScopedEnvironment()
    : saved_{{"QUILMAP_HOME", false, {}}, {"QUILMAP_AUDIO_WAV", false, {}}, {"QUILMAP_NO_ADLIB", false, {}}} {
    for (Saved& s : saved_) {
        const char* v = std::getenv(s.name);
        s.set = v != nullptr;
        if (v) s.value = v;
    }
    ::setenv("QUILMAP_HOME", HomeDir().c_str(), 1);
    ::unsetenv("QUILMAP_AUDIO_WAV");  // nothing played is written anywhere
    ::unsetenv("QUILMAP_NO_ADLIB");
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const Saved& s : saved_) {
        // Variables that were unset before are removed again rather than left empty.
        if (s.set)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace qm::fuzz
