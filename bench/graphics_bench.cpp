// Micro-benchmarks of the graphics device. Prints the median time of each operation and
// the ratio of a full-screen solid Bar to a memset of the same 224,000 bytes, measured in
// the same run (goal: within 3x).
//
//   graphics-bench [--report]
//
// --report adds the machine-readable lines bench/report.sh collects (see bench_report.h).
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "platform/graphics_device.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median over several rounds of the time per call, in nanoseconds.
double Measure(const std::function<void()>& op, int callsPerRound, int rounds = 15) {
    // Each round times callsPerRound calls together and divides, so the clock's own cost is spread
    // over them; the middle of the sorted samples is returned, the eighth of the default 15
    // rounds.
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < callsPerRound; ++i) op();
        const auto t1 = Clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / callsPerRound);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Figures of a million nanoseconds or more are shown in milliseconds and the rest in microseconds,
// and the RESULT line uses the same unit: 2,500,000 ns prints as 2.500 ms, 4,200 ns as 4.200 us.
void Report(const char* name, double ns) {
    if (ns >= 1e6)
        std::printf("%-52s %10.3f ms\n", name, ns / 1e6);
    else
        std::printf("%-52s %10.3f us\n", name, ns / 1e3);
    if (ns >= 1e6)
        bench::Result("graphics", name, bench::Fixed(ns / 1e6, 3), "ms");
    else
        bench::Result("graphics", name, bench::Fixed(ns / 1e3, 3), "us");
}

// Storing a byte of the buffer into a volatile object makes the memset's result used, so the
// compiler cannot drop the memset as a store nobody reads.
volatile uint8_t g_sink;

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::printf("usage: %s\n", "graphics-bench [--report]");
            return 0;
        }
        if (!bench::TakeReportFlag(argv[i])) {
            std::fprintf(stderr, "usage: graphics-bench [--report]\n");
            return 2;
        }
    }
    qm::GraphicsDevice g;

    std::vector<uint8_t> buffer(qm::kPageBytes);
    const double memsetNs = Measure(
        [&] {
            // The fill byte is the byte the last call left plus one, so each call stores a new
            // value; memset keeps only the low byte, so 255 is followed by 0.
            std::memset(buffer.data(), static_cast<int>(buffer[7] + 1), buffer.size());
            g_sink = buffer[1000];
        },
        200);
    g.SetFillStyle(qm::SolidFill, 3);
    // Both Bars cover 0..639 by 0..349, 640 by 350 pixels; the solid one is set against the memset
    // at the end.
    const double barNs = Measure([&] { g.Bar(0, 0, 639, 349); }, 200);
    g.SetFillStyle(qm::XHatchFill, 5);
    const double patternBarNs = Measure([&] { g.Bar(0, 0, 639, 349); }, 200);

    // A fixed seed gives the same 20,000 points each run, taken in pairs (0 and 1, 2 and 3, ...)
    // as the 10,000 lines of the label; with one call a round, nine rounds give the fifth-fastest.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> rx(0, 639), ry(0, 349);
    std::vector<qm::PointType> ends(20000);
    for (auto& p : ends) p = {rx(rng), ry(rng)};
    const double linesNs = Measure(
        [&] {
            for (size_t i = 0; i < ends.size(); i += 2) g.Line(ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y);
        },
        1, 9);

    // Odd vertices lie at radius 170 and even ones at 80, x stretched by 1.8: a 50-pointed star
    // round (320, 175) whose x reaches 626 and y runs from 5 to 345, all on the screen.
    std::vector<qm::PointType> poly;
    for (int i = 0; i < 100; ++i) {
        const double t = i * 2 * 3.14159265 / 100;
        const double r = i % 2 ? 170 : 80;
        poly.push_back({320 + static_cast<int>(r * 1.8 * std::cos(t)), 175 + static_cast<int>(r * std::sin(t))});
    }
    g.SetFillStyle(qm::SolidFill, 9);
    const double fillPolyNs = Measure([&] { g.FillPoly(poly); }, 50);

    g.SetFillStyle(qm::SolidFill, 4);
    const double floodNs = Measure(
        [&] {
            // The Bar clears the screen to colour 0, so no border of colour 15 is left and the
            // fill spreads over all of it; the style is set back to colour 4 because Bar and
            // FloodFill share it.
            g.SetFillStyle(qm::SolidFill, 0);
            g.Bar(0, 0, 639, 349);
            g.SetFillStyle(qm::SolidFill, 4);
            g.FloodFill(320, 175, 15);
        },
        20);

    // Lines and wedges far larger than the screen cost what they show, not their length:
    // a walk of every step of these would take seconds.
    const double farLinesNs = Measure(
        [&] {
            for (int i = 0; i < 2000; ++i) g.Line(-30000, i % 350, 30000, (i * 7) % 350);
            for (int i = 0; i < 2000; ++i) g.Line(i % 640, -30000, (i * 7) % 640, 30000);
        },
        1, 9);
    g.SetFillStyle(qm::SolidFill, 3);
    const double bigWedgesNs = Measure(
        [&] {
            // Since i stays under 170, i % 170 is i: the angles run from 10 and 350 at the first
            // call to 59 and 301 at the last, all at radius 1295.
            for (int i = 0; i < 50; ++i) g.PieSlice(320, 175, 10 + i % 170, 350 - i % 170, 1295);
        },
        1, 9);

    std::printf("graphics device benchmarks (median per call)\n");
    Report("memset of 224,000 bytes (the baseline)", memsetNs);
    Report("Bar, full screen, solid", barNs);
    Report("Bar, full screen, cross hatch", patternBarNs);
    Report("10,000 random Lines", linesNs);
    Report("FillPoly, 100 vertices", fillPolyNs);
    Report("FloodFill, full screen (with a clearing Bar)", floodNs);
    Report("4,000 Lines 60,000 pixels long across the screen", farLinesNs);
    Report("50 PieSlices of radius 1295 (wider than the screen)", bigWedgesNs);

    const std::string text(80, 'W');
    for (int font = 0; font <= 10; ++font) {
        g.SetTextStyle(font, qm::HorizDir, font == 0 ? 1 : 1);
        char name[64];
        std::snprintf(name, sizeof name, "OutText, 80 characters, font %d", font);
        Report(name, Measure([&] { g.OutTextXY(0, 100, text); }, 50));
    }

    // E.g. a 60 us Bar over a 25 us memset gives 2.40, ok; exactly 3.00 still passes.
    const double ratio = barNs / memsetNs;
    const bool ok = ratio <= 3.0;
    std::printf("\nfull-screen solid Bar / memset = %.2f (goal: at most 3.00) %s\n", ratio, ok ? "ok" : "MISSED");
    bench::Result("graphics", "Bar, full screen, solid / memset of the same bytes", bench::Fixed(ratio, 2), "x",
                  "<= 3", bench::Verdict(ok));
    return 0;
}
