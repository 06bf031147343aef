// Replay of the corpus scenes, headless and with no waits (the headless back end's clock is
// virtual, so the pauses of a replay cost nothing), as view mode replays them. Prints the
// median time of each scene's replay over several rounds (the best of a few passes'
// medians) and its maximum, the total for the corpus and the five slowest scenes.
//
// Goals: a scene under 10 KB replays in under 1 ms; the whole corpus in under 50 ms (the sum
// of the medians).
//
//   replay-bench [corpus-directory] [--rounds N] [--passes N] [--report]
//
// --report adds the machine-readable lines bench/report.sh collects (see bench_report.h):
// a table row for every scene and the two goals.
// The corpus directory defaults to ../shared/corpus/scenes beside the source tree.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "context.h"
#include "bench_report.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kSmallScene = 10 * 1024;  // bytes
constexpr double kSmallSceneGoalMs = 1.0;
constexpr double kCorpusGoalMs = 50.0;

std::string DefaultCorpus() {
    // bench/replay_bench.cpp -> the repository -> ../shared/corpus/scenes
    const fs::path source = fs::path(__FILE__);
    return (source.parent_path().parent_path().parent_path() / "shared" / "corpus" / "scenes").string();
}

std::vector<fs::path> CorpusFiles(const std::string& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        if (e.is_regular_file() && ext == ".RIP") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Result {
    std::string name;
    size_t bytes = 0;
    double medianMs = 0, maxMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string corpusDir = DefaultCorpus();
    int rounds = 15, passes = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::printf("usage: %s\n", "replay-bench [corpus-directory] [--rounds N] [--passes N] [--report]");
            return 0;
        }
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--passes" && i + 1 < argc) {
            passes = std::max(1, std::atoi(argv[++i]));
        } else if (bench::TakeReportFlag(arg)) {
            // the machine-readable lines as well
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: replay-bench [corpus-directory] [--rounds N] [--passes N] [--report]\n");
            return 2;
        } else {
            corpusDir = arg;
        }
    }

    const auto files = CorpusFiles(corpusDir);
    if (files.empty()) {
        std::printf("replay: no .RIP files in %s; skipped\n", corpusDir.c_str());
        bench::Note("replay", "Not measured: there are no .RIP files in " + corpusDir + ".");
        return 0;
    }

    // The context --render builds: headless, view mode, no sound.
    qm::Context ctx(std::make_unique<qm::Machine>(
        std::make_unique<qm::HeadlessBackend>(std::vector<qm::ScriptAction>{}, qm::DateTime{})));
    ctx.settings.viewMode = true;
    ctx.settings.adlibInUse = false;
    ctx.renderOnly = true;
    ctx.machine.gfx.InitGraph();
    qm::CreateScene(ctx.scene);

    std::vector<std::string> contents;
    size_t totalBytes = 0;
    for (const fs::path& f : files) {
        contents.push_back(ReadFile(f));
        totalBytes += contents.back().size();
    }
    // Round by round over all the scenes, so that a slow spell of the machine falls on
    // many scenes a round each rather than on every round of a few; one round more than
    // measured, the first, warms the caches and is not counted. The whole is done in
    // several passes, and each scene's figure is its best pass's median: the speed of a
    // shared machine drifts by a quarter and more from one second to the next, and the
    // best pass is the closest to what the code itself costs. Each pass's total is shown.
    std::vector<double> medians(files.size(), 1e300), maxima(files.size(), 0);
    std::vector<double> passTotals;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::vector<double>> samples(files.size());
        for (int r = 0; r <= rounds; ++r) {
            for (size_t i = 0; i < files.size(); ++i) {
                const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(contents[i].data()),
                                                    contents[i].size());
                qm::LoadSceneFromBytes(ctx.scene, data);  // each round replays the scene as loaded
                const auto t0 = Clock::now();
                qm::Replay(ctx);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (r > 0) samples[i].push_back(ms);
            }
        }
        double total = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            std::sort(samples[i].begin(), samples[i].end());
            const double median = samples[i][samples[i].size() / 2];
            total += median;
            medians[i] = std::min(medians[i], median);
            maxima[i] = std::max(maxima[i], samples[i].back());
        }
        passTotals.push_back(total);
    }
    std::vector<Result> results;
    for (size_t i = 0; i < files.size(); ++i)
        results.push_back({files[i].filename().string(), contents[i].size(), medians[i], maxima[i]});

    std::string totals;
    for (const double t : passTotals) totals += (totals.empty() ? "" : ", ") + bench::Fixed(t, 2);
    std::printf("replay: %zu scenes, %.2f MB, %d passes of %d rounds (%s); the passes' totals: %s ms\n",
                results.size(), static_cast<double>(totalBytes) / 1e6, passes, rounds, corpusDir.c_str(),
                totals.c_str());
    std::printf("  %-14s %8s %10s %10s\n", "scene", "bytes", "median", "max");
    double totalMs = 0;
    int missed = 0;
    for (const Result& r : results) {
        const char* verdict = "";
        if (r.bytes < kSmallScene) {
            const bool ok = r.medianMs < kSmallSceneGoalMs;
            verdict = ok ? "ok" : "MISSED";
            missed += ok ? 0 : 1;
        }
        std::printf("  %-14s %8zu %7.3f ms %7.3f ms  %s\n", r.name.c_str(), r.bytes, r.medianMs, r.maxMs, verdict);
        bench::Row("replay", {r.name, std::to_string(r.bytes), bench::Fixed(r.medianMs, 3), bench::Fixed(r.maxMs, 3),
                              r.bytes < kSmallScene ? "< 1" : "-", *verdict ? verdict : "-"});
        totalMs += r.medianMs;
    }
    std::printf("  scenes under %zu KB within %.0f ms: %s (%d missed)\n", kSmallScene / 1024, kSmallSceneGoalMs,
                missed == 0 ? "ok" : "MISSED", missed);
    std::printf("  whole corpus: %.2f ms (goal under %.0f ms)  %s\n", totalMs, kCorpusGoalMs,
                totalMs < kCorpusGoalMs ? "ok" : "MISSED");
    size_t small = 0;
    for (const Result& r : results) small += r.bytes < kSmallScene;
    bench::Note("replay",
                std::to_string(results.size()) + " scenes, " +
                    bench::Fixed(static_cast<double>(totalBytes) / 1e6, 2) + " MB. " + std::to_string(passes) +
                    " passes, each replaying every scene " + std::to_string(rounds) +
                    " times, round by round over all the scenes, after one round that is not counted. A scene's "
                    "median is its best pass's: the speed of a shared machine drifts by a quarter and more "
                    "from one second to the next. The passes' totals were " + totals +
                    " ms; the maximum is over all passes.");
    bench::Result("replay", "scenes under 10 KB replayed within 1 ms (median)",
                  std::to_string(small - static_cast<size_t>(missed)) + " of " + std::to_string(small), "scenes",
                  "all", bench::Verdict(missed == 0));
    bench::Result("replay", "the whole corpus (the sum of the medians)", bench::Fixed(totalMs, 2), "ms", "< 50",
                  bench::Verdict(totalMs < kCorpusGoalMs));

    std::vector<Result> slowest = results;
    std::sort(slowest.begin(), slowest.end(), [](const Result& a, const Result& b) { return a.medianMs > b.medianMs; });
    std::printf("  slowest five:\n");
    for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
        std::printf("    %-14s %8zu bytes %7.3f ms\n", slowest[i].name.c_str(), slowest[i].bytes, slowest[i].medianMs);
    return 0;
}
