// Every scene of the shared corpus (art drawn by many people, most of it for bulletin-board
// systems) rendered headlessly as `quilmap --render` does, to
// <build>/test-output/corpus/NAME.png: no crash, no sanitizer report, each scene within a
// time bound. The bound only catches hangs and runaway loops; it is not a speed test
// (the replay benchmark is). A scene that never ends is stopped by a watchdog that names
// it and aborts the run.
//
// The PNGs are there to be looked at; nothing compares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/render.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpusDir = QM_SHARED_DIR "/corpus/scenes";
const fs::path kOutputDir = QM_TEST_OUTPUT_DIR "/corpus";

constexpr double kSecondsPerScene = 2.0;  // fail above this
constexpr int kWatchdogSeconds = 60;      // a scene still rendering then is hung: abort

struct CorpusEntry {
    fs::path scene;
    std::string name;  // letters, digits and underscores: "K!LIGHT.RIP" is K_LIGHT
};

void PrintTo(const CorpusEntry& e, std::ostream* os) { *os << e.scene.filename().string(); }

std::vector<CorpusEntry> CorpusScenes() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kCorpusDir, ec)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && ext == ".RIP") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<CorpusEntry> scenes;
    std::set<std::string> taken;
    for (const fs::path& f : files) {
        std::string name;
        for (char c : f.stem().string()) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        // Names that differ only in the characters replaced (or in case) stay apart.
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (!taken.insert(lower).second) {
            name += "_";
            lower += "_";
        }
        scenes.push_back({f, name});
    }
    return scenes;
}

// Aborts the process, naming the scene, if it is still rendering after the limit.
class Watchdog {
public:
    Watchdog(std::string what, int seconds) : what_(std::move(what)) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                std::fprintf(stderr, "CorpusRender: %s is still rendering after %d s; giving up\n", what_.c_str(),
                             seconds);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

TEST(CorpusRender, ScenesArePresent) {
    if (!fs::is_directory(kCorpusDir)) GTEST_SKIP() << kCorpusDir.string() << " is not there";
    EXPECT_FALSE(CorpusScenes().empty()) << "no .RIP files in " << kCorpusDir.string();
}

std::string SceneName(const testing::TestParamInfo<CorpusEntry>& p) { return p.param.name; }

class CorpusScene : public testing::TestWithParam<CorpusEntry> {};

TEST_P(CorpusScene, RendersWithinTheTimeBound) {
    const fs::path& scene = GetParam().scene;
    std::error_code ec;
    fs::create_directories(kOutputDir, ec);
    const fs::path png = kOutputDir / (scene.stem().string() + ".png");
    std::ostringstream out, err;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        Watchdog watchdog(scene.filename().string(), kWatchdogSeconds);
        status = RunRender({scene.string(), png.string()}, out, err);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_TRUE(fs::exists(png)) << png.string();
    EXPECT_LE(seconds, kSecondsPerScene) << scene.filename().string() << " took " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(CorpusRender, CorpusScene, testing::ValuesIn(CorpusScenes()), SceneName);
// Without the corpus there is nothing to instantiate; ScenesArePresent says so.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusScene);

}  // namespace
}  // namespace qm
