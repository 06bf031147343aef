// The editor's speed, driven headless as a user works it (the headless back end's clock is
// virtual, so the editor's waits cost nothing; what is measured is its own work):
//
// - one rubber-band step of each tool: the band taken away and drawn again where the
//   pointer moved (for the text tool, the outline box of its text; the dot tool has none). A gesture of each tool is run twice, once with a few pointer moves and
//   once with many; the difference in time over the difference in moves is one step.
// - the menu screen drawn (DrawMenuScreen), on the hidden page as start-up draws it;
// - Load of a 100 KB scene (read, then replayed as the Load command replays it) and Undo
//   of its last command (the scene cut back to the undo mark and replayed).
//
// Goals: a step within 1 ms, the menu screen within 5 ms, Load and Undo within 10 ms.
//
//   editor-bench [--rounds N] [--report]
//   editor-bench --write-scene FILE      writes the 100 KB scene used, to look at
//
// --report adds the machine-readable lines bench/report.sh collects (bench_report.h).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_report.h"
#include "commands/draw_state.h"
#include "context.h"
#include "editor/main_loop.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/rip_file.h"
#include "scene/scene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStepGoalMs = 1.0;
constexpr double kMenuGoalMs = 5.0;
constexpr double kLoadGoalMs = 10.0;
constexpr size_t kSceneBytes = 100 * 1024;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An editor as start-up leaves it: the menu screen drawn on page 1 and shown, the mouse
// set up, an empty scene. Its input comes from the script.
std::unique_ptr<qm::Context> NewEditor(const std::string& script) {
    std::vector<qm::ScriptAction> actions;
    std::string error;
    if (!qm::ParseInputScript(script, actions, &error)) {
        std::fprintf(stderr, "editor-bench: bad script: %s\n", error.c_str());
        std::exit(1);
    }
    auto ctx = std::make_unique<qm::Context>(
        std::make_unique<qm::Machine>(std::make_unique<qm::HeadlessBackend>(std::move(actions), qm::DateTime{})));
    qm::Context& c = *ctx;
    c.settings.adlibInUse = false;
    c.machine.onQuitRequest = [] {};
    qm::GraphicsDevice& g = c.machine.gfx;
    g.InitGraph();
    qm::ResetDrawState(c, qm::kInEffect);
    qm::ResetDrawState(c, qm::kChosen);
    g.SetColor(15);
    g.SetFillStyle(qm::SolidFill, 7);
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 1);
    qm::DrawMenuScreen(c);
    qm::InitMouse(c);
    qm::ShowPointer(c);
    qm::HidePointer(c);
    qm::SwitchScreens(c);
    qm::ShowPointer(c);
    qm::CreateScene(c.scene);
    c.machine.onQuitRequest = [] { throw qm::ProgramExit{0}; };
    return ctx;
}

void RunUntilScriptEnds(qm::Context& ctx) {
    try {
        qm::RunMainLoop(ctx);
    } catch (const qm::ProgramExit&) {
    }
}

// --- rubber bands ----------------------------------------------------------------------------

// How a tool's gesture is made: a drag (press, moves, release), or points clicked one by
// one with the band following the pointer between them and the right button ending it.
enum class Gesture { Drag, Clicks };

struct ToolCase {
    int tool;
    const char* name;
    Gesture gesture;
};

const ToolCase kTools[] = {
    {0, "Line", Gesture::Drag},           {1, "Rectangle", Gesture::Drag},
    {2, "Polygon", Gesture::Clicks},      {3, "Oval", Gesture::Drag},
    {4, "Circle", Gesture::Drag},         {5, "Arc", Gesture::Drag},
    {6, "Oval arc", Gesture::Drag},       {9, "Polyline", Gesture::Clicks},
    {10, "Bar", Gesture::Drag},           {11, "Filled polygon", Gesture::Clicks},
    {12, "Filled oval", Gesture::Drag},   {13, "Filled circle", Gesture::Drag},
    {14, "Pie slice", Gesture::Drag},     {15, "Oval pie slice", Gesture::Drag},
    {16, "Bezier curve", Gesture::Drag},  {17, "Shaped object", Gesture::Clicks},
    {8, "Text", Gesture::Drag},
};

// The pointer's path: around an ellipse, so that every move changes the band.
std::string Moves(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const double a = i * 0.05;
        const int x = 320 + static_cast<int>(150 * std::cos(a));
        const int y = 170 + static_cast<int>(90 * std::sin(a));
        s += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    return s;
}

std::string GestureScript(const ToolCase& t, int moves) {
    // To the drawing screen, then the gesture.
    std::string s = "wait 500\nkey T\nwait 20\nmove 320 170\n";
    if (t.gesture == Gesture::Drag) {
        s += "press left\n" + Moves(moves) + "release left\nwait 20\n";
    } else {
        s += "click left\n" + Moves(moves) + "click left\nwait 20\nclick right\nwait 20\n";
    }
    // Whatever the tool asks afterwards (handles, a question) is left by the end of the
    // script, which closes the editor.
    return s;
}

double GestureMs(const ToolCase& t, int moves) {
    auto ctx = NewEditor(GestureScript(t, moves));
    ctx->currentTool = t.tool;
    ctx->placeText = "Quillmap";  // as if typed when the text tool was chosen
    const auto t0 = Clock::now();
    RunUntilScriptEnds(*ctx);
    return Ms(Clock::now() - t0);
}

// --- a 100 KB scene ----------------------------------------------------------------------------

// A scene as the tools draw one: cells of a grid, each a rectangle with a circle in it, the
// circle filled, a label and a few lines, in changing colours and styles, until the file
// holds the given number of bytes.
std::string GeneratedScene(size_t bytes) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto mega = [&](int value, int width) {
        std::string s(static_cast<size_t>(width), '0');
        for (int i = width - 1; i >= 0; --i, value /= 36) s[static_cast<size_t>(i)] = digits[value % 36];
        return s;
    };
    std::mt19937 rng(1995);
    std::string text = "!|*\r\n";
    int cell = 0;
    while (text.size() < bytes) {
        const int x = 10 + (cell % 12) * 52, y = 10 + ((cell / 12) % 6) * 56;
        const int colour = 1 + static_cast<int>(rng() % 15);
        std::string line = "!|c" + mega(colour, 2) + "|R" + mega(x, 2) + mega(y, 2) + mega(x + 48, 2) + mega(y + 50, 2);
        line += "|C" + mega(x + 24, 2) + mega(y + 22, 2) + mega(12 + static_cast<int>(rng() % 8), 2);
        line += "|S" + mega(1 + static_cast<int>(rng() % 11), 2) + mega(static_cast<int>(rng() % 16), 2);
        line += "|F" + mega(x + 24, 2) + mega(y + 22, 2) + mega(colour, 2);
        text += line + "\r\n";
        line = "!|=00" + mega(0, 4) + mega(static_cast<int>(rng() % 2) * 2 + 1, 2);
        for (int i = 0; i < 3; ++i)
            line += "|L" + mega(x + static_cast<int>(rng() % 48), 2) + mega(y + 44, 2) + mega(x + static_cast<int>(rng() % 48), 2) +
                    mega(y + 50, 2);
        line += "|@" + mega(x + 2, 2) + mega(y + 40, 2) + "Cell " + std::to_string(cell);
        text += line + "\r\n";
        ++cell;
    }
    return text;
}


// The corpus scene whose size is nearest the given one; empty without the corpus.
fs::path CorpusSceneNear(size_t bytes) {
    // bench/editor_bench.cpp -> the repository -> ../shared/corpus/scenes
    const fs::path dir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "shared" / "corpus" / "scenes";
    fs::path best;
    size_t bestDistance = SIZE_MAX;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const size_t size = static_cast<size_t>(e.file_size(ec));
        const size_t distance = size > bytes ? size - bytes : bytes - size;
        if (distance < bestDistance || (distance == bestDistance && e.path() < best)) {
            best = e.path();
            bestDistance = distance;
        }
    }
    return best;
}

// Load of the scene (read, then replayed as the Load command replays it), and Undo of one
// command drawn after it (the scene cut back to the undo mark and replayed), each the
// median of the rounds.
bool LoadAndUndo(const fs::path& path, const std::string& what, int rounds) {
    auto ctx = NewEditor("");
    qm::Context& c = *ctx;
    std::vector<double> loads, undos;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        if (!qm::LoadScene(c.scene, path.string())) {
            std::fprintf(stderr, "editor-bench: cannot load %s\n", path.c_str());
            return false;
        }
        qm::Replay(c);
        loads.push_back(Ms(Clock::now() - t0));

        qm::SetUndoMark(c.scene);
        const std::string line = "!|L0A0A9Z9Z";
        qm::StoreCurrent(c.scene, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
        qm::OpenCommand(c.scene);
        t0 = Clock::now();
        qm::UndoToMark(c.scene);
        qm::Replay(c);
        qm::OpenCommand(c.scene);
        qm::SetUndoMark(c.scene);
        undos.push_back(Ms(Clock::now() - t0));
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const double load = Median(loads), undo = Median(undos);
    std::printf("%s (%ju bytes): Load %.3f ms, Undo %.3f ms\n", what.c_str(), static_cast<uintmax_t>(size), load, undo);
    bench::Result("editor", "Load of " + what + ", replay included", bench::Fixed(load, 3), "ms", "<= 10",
                  bench::Verdict(load <= kLoadGoalMs));
    bench::Result("editor", "Undo in " + what + ", replay included", bench::Fixed(undo, 3), "ms", "<= 10",
                  bench::Verdict(undo <= kLoadGoalMs));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (bench::TakeReportFlag(arg)) continue;
        if (arg == "--write-scene" && i + 1 < argc) {
            std::ofstream(argv[++i], std::ios::binary) << GeneratedScene(kSceneBytes);
            return 0;
        }
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(3, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: editor-bench [--rounds N] [--report] | --write-scene FILE\n");
            return 2;
        }
    }

    // Rubber-band steps.
    std::printf("Rubber-band steps (median of %d rounds):\n", rounds);
    constexpr int kFew = 20, kMany = 420;
    double worst = 0;
    for (const ToolCase& t : kTools) {
        std::vector<double> steps;
        for (int r = 0; r < rounds; ++r) {
            const double few = GestureMs(t, kFew);
            const double many = GestureMs(t, kMany);
            steps.push_back(std::max(0.0, (many - few) / (kMany - kFew)));
        }
        const double step = Median(steps);
        worst = std::max(worst, step);
        std::printf("  %-16s %.4f ms a step\n", t.name, step);
        bench::Result("editor", std::string("One rubber-band step: ") + t.name, bench::Fixed(step, 4), "ms", "<= 1",
                      bench::Verdict(step <= kStepGoalMs));
    }

    // The menu screen.
    {
        auto ctx = NewEditor("");
        std::vector<double> times;
        for (int r = 0; r < rounds * 4; ++r) {
            const auto t0 = Clock::now();
            qm::DrawMenuScreen(*ctx);
            times.push_back(Ms(Clock::now() - t0));
        }
        const double menu = Median(times);
        std::printf("Menu screen drawn: %.3f ms\n", menu);
        bench::Result("editor", "The menu screen drawn", bench::Fixed(menu, 3), "ms", "<= 5",
                      bench::Verdict(menu <= kMenuGoalMs));
    }

    // Load and Undo of a 100 KB scene: one of our own, drawn as the tools draw, and the
    // corpus scene nearest that size when the corpus is there.
    {
        const std::string bytes = GeneratedScene(kSceneBytes);
        const fs::path path = fs::temp_directory_path() / ("qm-editor-bench-" + std::to_string(::getpid()) + ".rip");
        std::ofstream(path, std::ios::binary) << bytes;
        const bool ok = LoadAndUndo(path, "a generated 100 KB scene (a circle filled in every cell, many times over)", rounds);
        fs::remove(path);
        if (!ok) return 1;
    }
    if (const fs::path corpus = CorpusSceneNear(kSceneBytes); !corpus.empty()) {
        if (!LoadAndUndo(corpus, "the corpus scene nearest 100 KB, " + corpus.filename().string(), rounds)) return 1;
    } else {
        std::printf("The corpus is not there (../shared/corpus/scenes): its scene not measured\n");
        bench::Note("editor", "The corpus was not there: Load and Undo of its scene nearest 100 KB were not measured.");
    }
    std::printf("Slowest rubber-band step: %.4f ms\n", worst);
    return 0;
}
