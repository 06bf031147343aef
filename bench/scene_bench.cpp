// Loading and saving .RIP files: the corpus scenes and a generated 10 MB scene, from and to
// files and in memory. Prints the median throughput of each (goal: at least 50 MB/s) and
// the heap a loaded scene costs beyond its text (goal: at most 48 bytes a node).
//
//   scene-bench [corpus-directory] [--report]
//
// --report adds the machine-readable lines bench/report.sh collects (see bench_report.h).
// The corpus directory defaults to ../shared/corpus/scenes beside the source tree.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "scene/rip_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Megabytes here are millions of bytes, as ReportRate divides by 1e6; the node goal counts only
// the heap beyond a node's text.
constexpr double kGoalMBps = 50.0;
constexpr double kGoalNodeBytes = 48.0;
// Passed as the last argument to every SceneFileBytes and SaveScene call, so the saves to files
// and in memory all use the same value.
constexpr int kLineLength = 79;

// Median seconds of one run of op.
double Median(const std::function<void()>& op, int rounds) {
    // Each sample is one whole run of op; the middle of the sorted samples is returned, the eighth
    // of 15 rounds or the fourth of 7.
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        op();
        samples.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// source names what was loaded or saved, for the report.
void ReportRate(const std::string& source, const char* what, size_t bytes, double seconds) {
    // Throughput is bytes over a million over seconds: 2,000,000 bytes in 25 ms is 80.0 MB/s, ok;
    // 40 ms would give 50.0, which still meets the goal.
    const double mbps = static_cast<double>(bytes) / 1e6 / seconds;
    std::printf("  %-28s %10.1f MB/s  (%.2f ms for %.2f MB)  %s\n", what, mbps, seconds * 1e3,
                static_cast<double>(bytes) / 1e6, mbps >= kGoalMBps ? "ok" : "MISSED");
    bench::Result("scene", source + ", " + what, bench::Fixed(mbps, 1), "MB/s", ">= 50",
                  bench::Verdict(mbps >= kGoalMBps));
}

std::span<const uint8_t> Bytes(const std::string& s) {
    // A view of the string's own bytes, not a copy: it is valid only while the string lives
    // unchanged.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string ReadFile(const std::string& path) {
    // Read in binary so line ends stay as stored; a file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

std::string DefaultCorpus() {
    // bench/scene_bench.cpp -> the repository -> ../shared/corpus/scenes
    const fs::path source = fs::path(__FILE__);
    return (source.parent_path().parent_path().parent_path() / "shared" / "corpus" / "scenes").string();
}

std::vector<std::string> CorpusFiles(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error code turns a missing directory into an empty list, which main reports as skipped;
    // extensions are upper-cased so .rip counts too, and the sort fixes the order from run to run.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        if (e.is_regular_file() && ext == ".RIP") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A scene of about the given size in the style of the corpus: lines, colours, polygons,
// text, fills, and now and then a plain-text line and a long command that has to be split.
std::string GeneratedFile(size_t bytes) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::mt19937 rng(1994);
    auto mega = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += digits[rng() % 36];
        return s;
    };
    qm::Scene scene;
    qm::CreateScene(scene);
    size_t total = 0;
    while (total < bytes) {
        std::string c;
        // Out of 100: 40 L, 20 c, 10 S, 10 F, 8 text commands with an escaped '!', 6 plain-text
        // lines, 5 p of 53 characters and 1 P of 325, over four times kLineLength.
        const auto kind = rng() % 100;
        if (kind < 40) {
            c = "!|L" + mega(8);
        } else if (kind < 60) {
            c = "!|c" + mega(2);
        } else if (kind < 70) {
            c = "!|S" + mega(4);
        } else if (kind < 80) {
            c = "!|F" + mega(6);
        } else if (kind < 88) {
            c = "!|@" + mega(4) + "Some words \\!";
        } else if (kind < 94) {
            c = "Plain text line number " + std::to_string(total);
        } else if (kind < 99) {
            c = "!|p" + mega(2);
            for (int i = 0; i < 12; ++i) c += mega(4);
        } else {
            c = "!|P" + mega(2);
            for (int i = 0; i < 80; ++i) c += mega(4);
        }
        // Only the command text is counted, not what SceneFileBytes adds, and the loop stops once
        // that reaches the goal, so the file is about the size asked.
        total += c.size();
        qm::StoreCurrent(scene, Bytes(c));
        qm::OpenCommand(scene);
    }
    // The generated file is built with 7 as the second argument, as its saves below are, while the
    // corpus is built and saved with 0.
    return qm::SceneFileBytes(scene, 7, kLineLength);
}

}  // namespace

int main(int argc, char** argv) {
    std::string corpusDir = DefaultCorpus();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::printf("usage: %s\n", "scene-bench [corpus-directory] [--report]");
            return 0;
        }
        const std::string arg = argv[i];
        if (bench::TakeReportFlag(arg)) continue;
        // Any other argument beginning with '-' is a usage error with status 2; the rest name the
        // corpus directory, the last one winning.
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: scene-bench [corpus-directory] [--report]\n");
            return 2;
        }
        corpusDir = arg;
    }

    std::string tempPattern = (fs::temp_directory_path() / "scene-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer and creates the directory; every file
    // written below goes under it, and the whole of it is removed at the end.
    if (!mkdtemp(tempPattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string tempDir = tempPattern;
    std::string error;

    // --- the corpus ------------------------------------------------------------------------
    const auto files = CorpusFiles(corpusDir);
    if (files.empty()) {
        std::printf("corpus: no .RIP files in %s; skipped\n", corpusDir.c_str());
        bench::Note("scene", "The corpus was not measured: there are no .RIP files in " + corpusDir + ".");
    } else {
        std::vector<std::string> contents;
        size_t inBytes = 0;
        for (const auto& f : files) {
            contents.push_back(ReadFile(f));
            inBytes += contents.back().size();
        }
        // The scenes are loaded once and kept for the save timings; a scene that fails to load is
        // reported but still counted, saved and measured.
        std::vector<std::unique_ptr<qm::Scene>> scenes;
        size_t nodes = 0;
        for (const auto& f : files) {
            scenes.push_back(std::make_unique<qm::Scene>());
            if (!qm::LoadScene(*scenes.back(), f)) std::printf("cannot load %s\n", f.c_str());
            nodes += scenes.back()->NodeCount();
        }
        size_t outBytes = 0;
        // Saves are rated on the bytes the scenes build, not the bytes read, since the two sizes
        // need not be equal.
        for (auto& s : scenes) outBytes += qm::SceneFileBytes(*s, 0, kLineLength).size();
        std::printf("corpus: %zu scenes, %.2f MB, %zu nodes (%s)\n", files.size(), static_cast<double>(inBytes) / 1e6,
                    nodes, corpusDir.c_str());
        const std::string source = "corpus (" + std::to_string(files.size()) + " scenes, " +
                                   bench::Fixed(static_cast<double>(inBytes) / 1e6, 2) + " MB)";

        const int rounds = 15;
        // A single Scene is loaded with every file in turn within a run, and the rate counts all
        // the corpus bytes.
        ReportRate(source, "load (files)", inBytes, Median([&] {
                       qm::Scene scene;
                       for (const auto& f : files) qm::LoadScene(scene, f);
                   }, rounds));
        ReportRate(source, "load (memory)", inBytes, Median([&] {
                       qm::Scene scene;
                       for (const auto& c : contents) qm::LoadSceneFromBytes(scene, Bytes(c));
                   }, rounds));
        // Saving over an existing file costs more than saving a new one on file systems
        // that write back a file renamed over another (ext4 does): both are shown.
        bool saved = true;
        int round = 0;
        ReportRate(source, "save (new files)", outBytes, Median([&] {
                       // round is captured by reference and grows each run, so run 0 writes into
                       // new0, run 1 into new1, and so on: every save makes a new file.
                       const std::string dir = tempDir + "/new" + std::to_string(round++);
                       fs::create_directory(dir);
                       for (size_t i = 0; i < scenes.size(); ++i) {
                           const std::string out = dir + "/" + fs::path(files[i]).filename().string();
                           // The save comes before && saved, so a failure does not skip the saves
                           // after it; saved stays false once any save fails.
                           saved = qm::SaveScene(*scenes[i], out, 0, kLineLength, &error) && saved;
                       }
                   }, rounds));
        // Every run writes the same files: the first creates them and the rest replace them, so
        // the median of 15 is a replacing run.
        const double replacing = Median([&] {
            for (size_t i = 0; i < scenes.size(); ++i) {
                const std::string out = tempDir + "/" + fs::path(files[i]).filename().string();
                saved = qm::SaveScene(*scenes[i], out, 0, kLineLength, &error) && saved;
            }
        }, rounds);
        ReportRate(source, "save (replacing files)", outBytes, replacing);
        // E.g. 0.6 s of replacing over 120 files is 5.00 ms a file.
        const double perFileMs = replacing * 1e3 / static_cast<double>(scenes.size());
        std::printf("  %-28s (%.2f ms a file; a file renamed over another is written back at once\n"
                    "  %-28s  by some file systems, ext4 among them: that cost is the file system's)\n", "",
                    perFileMs, "");
        bench::Note("scene",
                    "Saving over an existing file costs more than saving a new one. A save writes a "
                    "temporary file beside the old one and renames it over it, and some file systems, ext4 "
                    "among them, write a file renamed over another back to the disk at once, so that a "
                    "crash cannot leave an empty file where the old one was. That wait is the file "
                    "system's: the same bytes saved as new files, and built in memory, are measured "
                    "beside it. For these small files the figure is a wait per file rather than a "
                    "throughput: " + bench::Fixed(perFileMs, 2) + " ms a save here.");
        if (!saved) std::printf("  save failed: %s\n", error.c_str());
        ReportRate(source, "save (memory)", outBytes, Median([&] {
                       size_t sink = 0;
                       // The sizes are summed and checked against outBytes, so a build of a
                       // different size is reported.
                       for (auto& s : scenes) sink += qm::SceneFileBytes(*s, 0, kLineLength).size();
                       if (sink != outBytes) std::printf("  unexpected size\n");
                   }, rounds));
    }

    // --- a generated 10 MB scene -------------------------------------------------------------
    {
        // The target, 10u << 20, is 10,485,760 bytes, which the report's million-byte megabytes
        // show as about 10.49 MB.
        const std::string file = GeneratedFile(10u << 20);
        const std::string path = tempDir + "/BIG.RIP";
        {
            std::ofstream out(path, std::ios::binary);
            out << file;
        }
        auto scene = std::make_unique<qm::Scene>();
        qm::LoadSceneFromBytes(*scene, Bytes(file));
        const size_t nodes = scene->NodeCount();
        const size_t outBytes = qm::SceneFileBytes(*scene, 7, kLineLength).size();
        std::printf("generated: %.2f MB, %zu nodes\n", static_cast<double>(file.size()) / 1e6, nodes);
        const std::string source =
            "generated scene (" + bench::Fixed(static_cast<double>(file.size()) / 1e6, 2) + " MB)";

        const int rounds = 7;
        ReportRate(source, "load (file)", file.size(), Median([&] { qm::LoadScene(*scene, path); }, rounds));
        ReportRate(source, "load (memory)", file.size(),
                   Median([&] { qm::LoadSceneFromBytes(*scene, Bytes(file)); }, rounds));
        bool saved = true;
        ReportRate(source, "save (file)", outBytes, Median([&] {
                       // One path for every round: the first run creates BIG2.RIP and later runs
                       // replace it.
                       saved = qm::SaveScene(*scene, tempDir + "/BIG2.RIP", 7, kLineLength, &error) && saved;
                   }, rounds));
        if (!saved) std::printf("  save failed: %s\n", error.c_str());
        ReportRate(source, "save (memory)", outBytes, Median([&] {
                       if (qm::SceneFileBytes(*scene, 7, kLineLength).size() != outBytes) std::printf("  unexpected size\n");
                   }, rounds));

        // The heap a loaded scene takes beyond its text.
        scene.reset();
        // The timed scene is freed and this one created before the first reading, so neither that
        // release nor what an empty scene allocates falls in the difference.
        auto fresh = std::make_unique<qm::Scene>();
        qm::CreateScene(*fresh);
        const size_t before = HeapInUse();
        qm::LoadSceneFromBytes(*fresh, Bytes(file));
        const size_t after = HeapInUse();
        if (before == 0 && after == 0) {
            std::printf("  memory: mallinfo2 is not available here\n");
        } else {
            const size_t text = fresh->TextBytes();
            // The readings become doubles before subtracting, so a growth below the text size goes
            // negative rather than wrapping: 30,000,000 bytes of growth, 10,000,000 of text and
            // 500,000 nodes give 40.0 bytes a node, ok.
            const double perNode = (static_cast<double>(after) - static_cast<double>(before) - static_cast<double>(text)) /
                                   static_cast<double>(fresh->NodeCount());
            std::printf("  memory: %.2f MB of heap for %.2f MB of text in %zu nodes: %.1f bytes a node beyond "
                        "the text  %s\n",
                        static_cast<double>(after - before) / 1e6, static_cast<double>(text) / 1e6, fresh->NodeCount(),
                        perNode, perNode <= kGoalNodeBytes ? "ok" : "MISSED");
            bench::Result("memory",
                          "the " + source + " loaded: " + bench::Fixed(static_cast<double>(after - before) / 1e6, 2) +
                              " MB of heap for " + bench::Fixed(static_cast<double>(text) / 1e6, 2) +
                              " MB of text in " + std::to_string(fresh->NodeCount()) + " nodes; heap beyond the text",
                          bench::Fixed(perNode, 1), "bytes a node", "<= 48", bench::Verdict(perNode <= kGoalNodeBytes));
        }
    }

    std::error_code ec;
    // The error code keeps a failed removal from throwing; the program still ends with status 0.
    fs::remove_all(tempDir, ec);
    return 0;
}
