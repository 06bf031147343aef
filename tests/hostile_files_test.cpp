// Hostile files: scenes and icon files made to break the reader, replay and the drawing,
// each generated here (nothing large is kept in the repository). A scene is loaded,
// replayed and written as a PNG exactly as `quilmap --render` does it (RunRender, with
// QUILMAP_HOME and the icon directory pointing at a scratch directory that holds the icon
// files); an icon file is drawn by "1I", by a button and by glyphput.
//
// For each case: no crash (the sanitizer build of `make test` runs this suite too), a bound
// on the processor time it uses (not wall-clock time, which other work on the machine
// stretches) and one on the growth of the process's peak resident memory. The bounds catch
// runaway loops and allocations, and commands that cost far more than their few bytes
// should; they are not speed tests. Under the sanitizers everything is slower and bigger
// (shadow memory, the quarantine of freed blocks), so both bounds are scaled there.
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "context.h"
#include "app/render.h"
#include "glyphput/glyphput.h"
#include "objects/buttons.h"
#include "platform/graphics_device.h"
#include "platform/headless_backend.h"
#include "platform/machine.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define QM_HOSTILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_HOSTILE_SANITIZED 1
#endif
#endif
#ifndef QM_HOSTILE_SANITIZED
#define QM_HOSTILE_SANITIZED 0
#endif

namespace qm {
namespace {

namespace fs = std::filesystem;

// --- bounds ------------------------------------------------------------------------------

constexpr bool kSanitized = QM_HOSTILE_SANITIZED != 0;
#if defined(__OPTIMIZE__)
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

// What a case may cost: seconds in an optimised build, and bytes of peak resident memory
// per byte of input beyond a fixed allowance (pages, PNG output, tables).
struct Bounds {
    double seconds = 4.0;
    double perInputByte = 10.0;
};

double TimeBound(const Bounds& bounds) {
    double seconds = bounds.seconds;
    if (kSanitized) seconds *= 10;
    if (!kOptimised) seconds *= 4;
    return seconds;
}

double MemoryBound(size_t inputBytes, const Bounds& bounds) {
    double bytes = 24e6 + bounds.perInputByte * static_cast<double>(inputBytes);
    // Shadow memory, red zones around every block, and up to 256 MB of freed blocks
    // held back in the quarantine.
    if (kSanitized) bytes = 4 * bytes + 256e6;
    return bytes;
}

// The peak resident set size in bytes. The high-water mark is reset first where the
// kernel allows it (writing 5 to clear_refs), so that each case measures its own peak
// rather than an earlier case's.
void ResetPeakRss() {
    // Freed memory still held by the allocator would otherwise be reused without raising
    // the mark, hiding what the case itself needs.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double PeakRss() {
    // VmHWM follows the reset; ru_maxrss is the fallback where /proc is not readable.
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(f);
        if (kb >= 0) return static_cast<double>(kb) * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// The processor time this process has used: other work on the machine (parallel tests,
// builds) does not count against a case, as wall-clock time would.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Cost {
    double seconds = 0;  // processor time
    double peakGrowth = 0;  // bytes
};

Cost Measure(const std::function<void()>& run) {
    ResetPeakRss();
    const double before = PeakRss();
    const double t0 = CpuSeconds();
    run();
    Cost cost;
    cost.seconds = CpuSeconds() - t0;
    cost.peakGrowth = PeakRss() - before;
    return cost;
}

void ExpectBounded(const Cost& cost, const std::string& what, size_t inputBytes, const Bounds& bounds = {}) {
    // The larger costs are shown, to see how close to its bounds a case runs.
    if (std::getenv("QM_HOSTILE_ALL") || cost.seconds > 0.25 || cost.peakGrowth > 16e6)
        std::printf("  %s: %.2f s, peak memory +%.1f MB for %.2f MB of input\n", what.c_str(), cost.seconds,
                    cost.peakGrowth / 1e6, static_cast<double>(inputBytes) / 1e6);
    EXPECT_LE(cost.seconds, TimeBound(bounds)) << what << " took " << cost.seconds << " s";
    EXPECT_LE(cost.peakGrowth, MemoryBound(inputBytes, bounds))
        << what << ": the peak resident memory grew by " << cost.peakGrowth / 1e6 << " MB for "
        << static_cast<double>(inputBytes) / 1e6 << " MB of input";
}

// --- the scratch directory -------------------------------------------------------------

// A directory that is the program's own (QUILMAP_HOME) and its icon directory for the
// test's duration.
class Sandbox {
public:
    Sandbox() {
        dir_ = fs::temp_directory_path() / ("qm-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (const char* old = std::getenv("QUILMAP_HOME")) oldHome_ = old, hadHome_ = true;
        ::setenv("QUILMAP_HOME", dir_.c_str(), 1);
        Write("quilmap.cfg", dir_.string() + "/\r\n79\r\n");
    }
    ~Sandbox() {
        if (hadHome_)
            ::setenv("QUILMAP_HOME", oldHome_.c_str(), 1);
        else
            ::unsetenv("QUILMAP_HOME");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    fs::path Path(const std::string& name) const { return dir_ / name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Renders the scene as `quilmap --render NAME.RIP NAME.png` does, within the bounds.
    // The bytes stay alive during the render, so that they do not lend it their pages.
    void Render(const std::string& name, const std::string& bytes, const Bounds& bounds = {}) const {
        Write(name + ".RIP", bytes);
        const fs::path png = Path(name + ".png");
        std::ostringstream out, err;
        int status = -1;
        const Cost cost = Measure([&] { status = RunRender({Path(name + ".RIP").string(), png.string()}, out, err); });
        EXPECT_EQ(status, 0) << name << ": " << err.str();
        EXPECT_TRUE(fs::exists(png)) << name;
        ExpectBounded(cost, name, bytes.size(), bounds);
        std::error_code ec;
        fs::remove(Path(name + ".RIP"), ec);
        fs::remove(png, ec);
    }

private:
    fs::path dir_;
    std::string oldHome_;
    bool hadHome_ = false;
    static inline int n_ = 0;
};

// --- scene text ----------------------------------------------------------------------------

const std::string kCrLf = "\r\n";
// "1" ESC: the query, in mode 0 ("now") with its three reserved characters.
const std::string kQuery = std::string("!|1\x1B") + "0000";

std::vector<uint8_t> Level0Letters() {
    std::vector<uint8_t> letters;
    for (int c = 0; c < 256; ++c)
        if (Level0Command(static_cast<uint8_t>(c))) letters.push_back(static_cast<uint8_t>(c));
    return letters;
}

std::vector<uint8_t> Level1Letters() {
    std::vector<uint8_t> letters;
    for (int c = 0; c < 256; ++c)
        if (Level1Command(static_cast<uint8_t>(c))) letters.push_back(static_cast<uint8_t>(c));
    return letters;
}

// "!|X" or "!|1X" for a letter; level is 0 or 1.
std::string Lead(int level, uint8_t letter) {
    std::string s = level == 0 ? "!|" : "!|1";
    s += static_cast<char>(letter);
    return s;
}

std::string Mega2(unsigned v) { return EncodeMega2(v); }
std::string Mega4(uint16_t v) { return EncodeMega4(v); }

// The context RunRender replays in: headless, view mode, no sound, nothing written.
std::unique_ptr<Context> RenderContext() {
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx->settings.viewMode = true;
    ctx->settings.adlibInUse = false;
    ctx->renderOnly = true;
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    return ctx;
}

// Replays nodes stored as they are, without the file reader in between: every byte,
// "|", CR and Ctrl-Z included, reaches the commands' parameters.
void ReplayNodes(Context& ctx, const std::vector<std::string>& nodes) {
    LoadSceneFromBytes(ctx.scene, {});
    for (const std::string& n : nodes) {
        StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(n.data()), n.size()});
        OpenCommand(ctx.scene);
    }
    Replay(ctx);
}

// --- icon files ----------------------------------------------------------------------------

// A well-formed icon of w x h pixels: a pattern of all sixteen colours.
std::string ValidIcon(int w, int h) {
    GraphicsDevice g;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.PutPixel(x, y, (x + y) % 16);
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(0, 0, w - 1, h - 1));
    g.GetImage(0, 0, w - 1, h - 1, block);
    return std::string(block.begin(), block.end());
}

std::string IconHeader(uint16_t widthMinusOne, uint16_t heightMinusOne) {
    std::string h(4, '\0');
    h[0] = static_cast<char>(widthMinusOne & 0xFF);
    h[1] = static_cast<char>(widthMinusOne >> 8);
    h[2] = static_cast<char>(heightMinusOne & 0xFF);
    h[3] = static_cast<char>(heightMinusOne >> 8);
    return h;
}

struct IconCase {
    std::string name;  // file name, NAME.ICN
    std::string bytes;
};

std::vector<IconCase> HostileIcons() {
    const std::string valid = ValidIcon(64, 32);
    std::vector<IconCase> icons = {
        {"EMPTY.ICN", ""},
        // Headers that claim more than the file holds.
        {"CLAIMS.ICN", IconHeader(639, 349) + std::string(10, '\x5A')},
        {"CLAIMMAX.ICN", IconHeader(0xFFFF, 0xFFFF) + std::string(100, '\x33')},
        {"HEADONLY.ICN", IconHeader(99, 99)},
        {"TALL.ICN", IconHeader(7, 0xFFFF) + std::string(4000, '\x0F')},
        // Truncated: cut inside the header, right after it, inside a row, one byte short.
        {"CUT1.ICN", valid.substr(0, 1)},
        {"CUT3.ICN", valid.substr(0, 3)},
        {"CUT4.ICN", valid.substr(0, 4)},
        {"CUT7.ICN", valid.substr(0, 7)},
        {"CUTHALF.ICN", valid.substr(0, valid.size() / 2 + 3)},
        {"CUTLAST.ICN", valid.substr(0, valid.size() - 3)},
        // Longer than any icon may be: read up to the cap only.
        {"HUGE.ICN", ValidIcon(640, 350) + std::string(1 << 20, '\x77')},
    };
    return icons;
}

// A scene that draws the icon every way a scene can: "1I" with and without the clipboard
// flag (and the clipboard pasted and written), buttons with the icon as their face, and a
// button stamped from the clipboard.
std::string IconScene(const std::string& iconName) {
    const std::string stem = iconName.substr(0, iconName.find('.'));
    std::string s;
    for (const int op : {0, 1, 2, 3, 4, 35}) s += "!|1I" + Mega2(10) + Mega2(20) + Mega2(op) + "000" + iconName + kCrLf;
    s += "!|1I" + Mega2(600) + Mega2(340) + Mega2(0) + "100" + iconName + kCrLf;  // near the corner, to the clipboard
    s += "!|1I" + Mega2(30) + Mega2(40) + Mega2(1) + "100" + stem + kCrLf;        // no extension
    s += "!|1P" + Mega2(100) + Mega2(100) + Mega2(0) + "0" + kCrLf;
    s += "!|1P" + Mega2(639) + Mega2(349) + Mega2(1) + "0" + kCrLf;
    s += "!|1W0COPY.ICN" + kCrLf;
    // Button styles: icon face (with bevel, chisel, mouse region, label); then stamped.
    const uint16_t iconFlags = kButtonIcon | kButtonBevel | kButtonChisel | kButtonMouse | kButtonUnderline;
    const uint16_t stampFlags = iconFlags | kButtonStamp | kButtonRecessed | kButtonSunken;
    const uint16_t clipFlags = kButtonClip | kButtonBevel | kButtonDropshadow;
    for (const uint16_t flags : {iconFlags, stampFlags, clipFlags}) {
        s += "!|1B" + Mega2(0) + Mega2(0) + Mega2(2) + Mega4(flags) + Mega2(3) + "0F080F080700020B07000000" + kCrLf;
        for (const std::string& name : {iconName, stem}) {
            s += "!|1U" + Mega2(200) + Mega2(150) + Mega2(260) + Mega2(180) + Mega2('L') + "00" + name +
                 "<>Label<>host" + kCrLf;
            s += "!|1U" + Mega2(630) + Mega2(345) + Mega2(639) + Mega2(349) + Mega2(0) + "00" + name + "<>" + kCrLf;
        }
    }
    return s;
}

// glyphput on one file, with the given mode; the headless script presses Escape.
int RunGlyphputOn(const fs::path& file, const std::string& mode, std::string& output) {
    std::ostringstream out;
    const int code = RunGlyphput(
        {file.string(), mode, "1"},
        [] {
            std::vector<ScriptAction> actions;
            std::string error;
            EXPECT_TRUE(ParseInputScript("wait 5\nkey Escape\n", actions, &error)) << error;
            return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
        },
        out);
    output = out.str();
    return code;
}

// --- scenes ----------------------------------------------------------------------------------

// A busy scene in the style of the corpus, all on one line: commands separated by "|"
// and no line end anywhere. The shapes are small, as the details of a drawing are, so
// that the time goes to reading and replaying commands rather than to filling the screen.
std::string OneLineScene(size_t bytes) {
    std::mt19937 engine(1994);
    auto rng = [&engine] { return static_cast<unsigned>(engine()); };
    unsigned ax = 0, ay = 0;  // where the current detail is drawn
    auto x = [&] { return Mega2(ax + rng() % 24); };
    auto y = [&] { return Mega2(ay + rng() % 24); };
    auto small = [&](unsigned n) { return Mega2(rng() % n); };
    std::string s = "!|";
    while (s.size() < bytes) {
        const unsigned kind = rng() % 100;
        std::string c;
        if (kind < 30) {
            c = "L" + x() + y() + x() + y();
        } else if (kind < 45) {
            c = "c" + small(16);
            ax = rng() % 600;
            ay = rng() % 310;
        } else if (kind < 52) {
            c = "S" + small(12) + small(16);
        } else if (kind < 58) {
            c = "B" + x() + y() + x() + y();
        } else if (kind < 64) {
            c = "C" + x() + y() + small(16);
        } else if (kind < 70) {
            c = "o" + x() + y() + small(16) + small(12);
        } else if (kind < 75) {
            c = "@" + x() + y() + "Words \\| \\! \\\\ $DATE$";
        } else if (kind < 78) {
            c = "Y" + small(3) + small(2) + small(2) + "00";
        } else if (kind < 84) {
            c = "p" + Mega2(6);
            for (int i = 0; i < 6; ++i) c += x() + y();
        } else if (kind < 89) {
            c = "X" + x() + y();
        } else if (kind < 93) {
            c = "=" + small(5) + Mega4(static_cast<uint16_t>(rng())) + (rng() % 2 ? "01" : "03");
        } else if (kind < 96) {
            c = "1U" + x() + y() + x() + y() + small(36) + "00<>OK<>";
        } else if (kind < 98) {
            // A fill inside a closed box of its own, bounded by the box's colour.
            const std::string colour = Mega2(1 + rng() % 15);
            c = "=00000001|c" + colour + "|R" + Mega2(ax) + Mega2(ay) + Mega2(ax + 30) + Mega2(ay + 30) + "|F" +
                Mega2(ax + 10) + Mega2(ay + 10) + colour;
        } else {
            c = "v" + Mega2(ax) + Mega2(ay) + Mega2(ax + 40) + Mega2(ay + 40) + "|E|v0000HR9P";
        }
        s += c;
        s += '|';
    }
    return s;
}

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// --- the cases ---------------------------------------------------------------------------------

TEST(HostileFiles, TenMegabyteSceneOnOneLine) {
    Sandbox box;
    const std::string scene = OneLineScene(10u << 20);
    ASSERT_EQ(scene.find('\r'), std::string::npos);
    box.Render("ONELINE", scene);
}

TEST(HostileFiles, LineEndsOfEveryKind) {
    Sandbox box;
    // Unix line ends: a 10 MB scene of short lines ending in LF alone, and 1 MB of LF.
    std::string lf;
    while (lf.size() < (10u << 20)) lf += "!|c0F|L00001122|R0A0A1414\nText line\n\n";
    box.Render("LFONLY", lf);
    box.Render("LFLINES", std::string(1u << 20, '\n'), {.perInputByte = 64});
    // Commands carried on from line to line by a bar or bang ending each line, lines of a
    // bare "!|" or "!|!", and Ctrl-A bars ending text lines, mixed with LF, CR and CR LF.
    std::string carried;
    const char* const pieces[] = {"!|c0F|\r\n", "L00001122!\n", "!|!\r", "!|\n", "Text\x01|\r\n", "|\n", "\n"};
    for (size_t i = 0; carried.size() < (1u << 20); ++i) carried += pieces[i % 7];
    box.Render("CARRIED", carried, {.perInputByte = 64});
    box.Render("BARS", std::string(1u << 19, '|') + "\n" + std::string(1u << 19, '!'), {.perInputByte = 64});
}

TEST(HostileFiles, TenMegabyteTextLineAndCommand) {
    Sandbox box;
    // One plain-text line of 10 MB, printed into a text window that wraps.
    box.Render("TEXTLINE", "!|w0000270O12" + kCrLf + std::string(10u << 20, 'W'));
    // One command of 10 MB.
    box.Render("ONECMD", "!|@0A0A" + std::string(10u << 20, 'Q'));
}

TEST(HostileFiles, OneMegabyteOfEmptyCommands) {
    // Every "|" is a command of its own: the most nodes a file of this size can make.
    // Each costs one node (links, length, the two bytes "!|" and the allocator's own
    // bytes), so the bound here is per command rather than ten times the input.
    Sandbox box;
    box.Render("EMPTYCMD", "!|" + std::string(1u << 20, '|'), {.perInputByte = 64});
    box.Render("EMPTYLINE", std::string(1u << 19, '\r'), {.perInputByte = 64});
}

TEST(HostileFiles, CommandsOfOneHundredThousandBytes) {
    Sandbox box;
    constexpr size_t kLength = 100000;
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto filler = [&](size_t n, size_t phase) {
        std::string f;
        f.reserve(n);
        for (size_t i = 0; i < n; ++i) f += digits[(i + phase) % digits.size()];
        return f;
    };
    std::string scene = "!|w0000270O12" + kCrLf;  // a text window, for the text lines
    size_t phase = 0;
    for (int level = 0; level <= 1; ++level) {
        for (const uint8_t letter : level == 0 ? Level0Letters() : Level1Letters()) {
            std::string c = Lead(level, letter);
            c += filler(kLength - c.size(), phase++);
            scene += c + kCrLf;
        }
    }
    // The same length as text, as a text variable run, as a button label, and broken over
    // many continuation lines.
    scene += std::string(kLength, 'x') + kCrLf;
    scene += "!|T" + std::string(kLength - 3, '$') + kCrLf;
    scene += "!|1U0A0A2020000<>" + std::string(kLength - 20, 'L') + "<>" + kCrLf;
    std::string continued = "!|@0A0A";
    while (continued.size() < kLength) continued += std::string(70, 'c') + "\\" + kCrLf;
    scene += continued + kCrLf;
    box.Render("LONGCMDS", scene);
}

TEST(HostileFiles, MegaNumsOfEveryByteValue) {
    Sandbox box;
    const auto level0 = Level0Letters(), level1 = Level1Letters();
    // Through the file reader: every command letter with parameters all of one byte value,
    // then with all 256 byte values in turn. (A CR breaks the line, a "|" the command and a
    // Ctrl-Z ends the file where it stands, as they would in any file.)
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int b = 0; b < 256; ++b) {
        std::string scene;
        for (int level = 0; level <= 1; ++level)
            for (const uint8_t letter : level == 0 ? level0 : level1) {
                scene += Lead(level, letter) + std::string(24, static_cast<char>(b)) + kCrLf;
                scene += Lead(level, letter) + all.substr(static_cast<size_t>(b)) +
                         all.substr(0, static_cast<size_t>(b)) + kCrLf;
            }
        box.Render("BYTE" + std::to_string(b), scene);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }

    // Stored as they are: every byte reaches the parameters, after every letter of both
    // levels (letters that are no command are text).
    auto ctx = RenderContext();
    for (int b = 0; b < 256; ++b) {
        std::vector<std::string> nodes;
        for (int letter = 0; letter < 256; ++letter) {
            for (int level = 0; level <= 1; ++level) {
                nodes.push_back(Lead(level, static_cast<uint8_t>(letter)) + std::string(24, static_cast<char>(b)));
                nodes.push_back(Lead(level, static_cast<uint8_t>(letter)) + all.substr(static_cast<size_t>(b)));
            }
        }
        const Cost cost = Measure([&] { ReplayNodes(*ctx, nodes); });
        ExpectBounded(cost, "stored nodes, byte " + std::to_string(b), nodes.size() * 64);
        if (HasNonfatalFailure()) return;
    }
}

TEST(HostileFiles, PolygonsDeclaringMoreVerticesThanTheyGive) {
    Sandbox box;
    std::string scene;
    const std::string three = "0A0AK00A5K9K";  // (10, 10), (720, 10), (200, 344)
    for (const char* letter : {"P", "p", "l"}) {
        scene += std::string("!|") + letter + "ZZ" + three + kCrLf;                  // 1295 declared, 3 given
        scene += std::string("!|") + letter + "ZZ" + three + "5" + kCrLf;            // and half a pair
        scene += std::string("!|") + letter + "ZZ" + kCrLf;                          // none given
        scene += std::string("!|") + letter + "00" + three + kCrLf;                  // none declared
        scene += std::string("!|") + letter + "03" + three + three + three + kCrLf;  // more given
        std::string many = std::string("!|") + letter + "ZZ";
        for (int i = 0; i < 1294; ++i)
            many += Mega2(static_cast<unsigned>(i % 640)) + Mega2(static_cast<unsigned>(i % 350));
        scene += many + kCrLf;  // 1294 of 1295, overlong
    }
    box.Render("POLYGONS", scene);
}

TEST(HostileFiles, HugeCoordinates) {
    Sandbox box;
    std::string scene;
    for (int level = 0; level <= 1; ++level) {
        for (const uint8_t letter : level == 0 ? Level0Letters() : Level1Letters()) {
            const std::string lead = Lead(level, letter);
            std::string zz, four, negative;
            for (int i = 0; i < 16; ++i) zz += "ZZ";
            for (int i = 0; i < 16; ++i) four += "ZZZZ";
            for (int i = 0; i < 16; ++i) negative += "-1";
            scene += lead + zz + kCrLf;    // the largest value everywhere
            scene += lead + four + kCrLf;  // four digits where two are read
            scene += lead + "1" + four + kCrLf;
            scene += lead + negative + kCrLf;  // what looks negative reads as digits of 0
            scene += lead + "ZZ" + kCrLf;      // and then the command ends
        }
    }
    // Viewports and text windows out of every bound, then things drawn and printed in them.
    for (const char* setup :
         {"!|vZZZZZZZZ", "!|v0000ZZZZ", "!|vZZZZ0000", "!|vZZ00ZZ9Q", "!|wZZZZZZZZ10", "!|w0000ZZZZ14", "!|wZZZZ000003",
          "!|w00ZZ0100", "!|wZZZZZZZZZZ", "!|w0000ZZ0012", "!|v9Q4V9Q4V", "!|v00000000", "!|gZZZZ", "!|g0000"}) {
        scene += std::string(setup) + kCrLf;
        scene += "!|LZZZZ0000|B0000ZZZZ|CZZZZZZ|FZZZZ0F|@ZZZZ text $TWH$ $TWW$ $CURX$ $CURY$" + kCrLf;
        scene += "Some plain text that the window prints, long enough to wrap round the window's edge." + kCrLf;
        scene += "!|>|e|E|H|gZZZZ|>" + kCrLf;
        scene += "!|1C0000ZZZZ0|1PZZZZ000|1GZZZZZZZZZZZZ|1MZZZZZZZZZZ" + kCrLf;
        scene += "!|1T0000ZZZZ00|1t1 justified words in a huge block|1E" + kCrLf;
    }
    scene += "!|*" + kCrLf;
    box.Render("HUGECOORD", scene);
}

// The commands that cost the most for their few bytes (each one can touch every pixel of
// the screen, or reaches far beyond it), 10 KB of each: such a scene is small, so it must
// render in well under the time of the big ones.
TEST(HostileFiles, TenKilobytesOfTheCostliestCommands) {
    Sandbox box;
    const uint16_t bevelled = kButtonPlain | kButtonBevel | kButtonChisel | kButtonRecessed | kButtonSunken;
    const std::string bold = "!|Y0A000A00" + kCrLf;
    std::string bezier;
    for (int i = 0; i < 4; ++i) bezier += "ZZ00";
    std::string polygon = "!|p" + Mega2(1200);
    for (int i = 0; i < 1200; ++i) polygon += i % 2 ? "0000" : "HP9Q";
    const struct {
        const char* name;
        std::string setup, command;
    } kinds[] = {
        {"PIES", "", "!|I9Q4V0A9QZZ|i9Q4V0C0BZZZZ"},
        {"ARCS", "!|=00FFFF03", "!|A9Q4V0A0BZZ|V9Q4V0C0BZZZZ|OZZZZ0A0BZZZZ"},
        {"OVALS", "", "!|o9Q4VZZZZ|C9Q4VZZ"},
        {"BUTTONS", "!|1B000002" + Mega4(bevelled) + "ZZ0F080F080700020B07000000", "!|1UL0BOIZ2S00<>Label<>"},
        {"FLOODS", "", "!|S0101|F0A0A0F|S0102|F0A0A0F"},
        {"POLYGON", "", polygon},
        {"BEZIER", "!|=04AAAA03", "!|Z" + bezier + "ZZ"},
        {"LINES", "!|=04ABCD03", "!|LZZZZ0000|L0000ZZZZ|R0000ZZZZ"},
        {"BOLDTEXT", bold, "!|@0000" + std::string(250, 'W')},
        {"COPIES", "", "!|1C00008W4V0|1P8W4V000|1G0001HP9O0000"},
        {"SCROLLS", "!|w0000270O12", "x"},
    };
    for (const auto& kind : kinds) {
        std::string scene = kind.setup + kCrLf;
        while (scene.size() < 10 * 1024) scene += kind.command + kCrLf;
        box.Render(kind.name, scene, {.seconds = 1.0});
    }
}

TEST(HostileFiles, CommandsWithNothingAfterThem) {
    Sandbox box;
    // A file that is exactly "!|Q", no line end.
    box.Render("Q", "!|Q");
    // Every letter alone at the end of a file, at the end of a line and before the next
    // command, on both levels.
    std::string joined;
    for (int level = 0; level <= 1; ++level) {
        for (const uint8_t letter : level == 0 ? Level0Letters() : Level1Letters()) {
            const std::string lead = Lead(level, letter);
            box.Render("END" + std::to_string(level) + "_" + std::to_string(letter), lead);
            joined += lead + kCrLf + lead + "|";
        }
    }
    box.Render("JOINED", joined);
    for (const char* bare : {"!|1", "!|", "!", "|", "\x01|", "\x02|1", "!|\\", "!|1\\"}) box.Render("BARE", bare);

    // Stored as they are, after a long command whose bytes are still in the buffer.
    auto ctx = RenderContext();
    std::vector<std::string> nodes;
    for (int letter = 0; letter < 256; ++letter) {
        nodes.push_back("!|@0A0A" + std::string(4990, 'Z'));
        nodes.push_back(Lead(0, static_cast<uint8_t>(letter)));
        nodes.push_back("!|1U0A0A2020000<>" + std::string(4980, '9'));
        nodes.push_back(Lead(1, static_cast<uint8_t>(letter)));
    }
    const Cost cost = Measure([&] { ReplayNodes(*ctx, nodes); });
    ExpectBounded(cost, "letters alone after long commands", nodes.size() * 5000);
}

TEST(HostileFiles, TenThousandNestedTextVariables) {
    Sandbox box;
    constexpr int kCount = 10000;
    std::vector<std::string> patterns;
    patterns.push_back(std::string(kCount, '$'));
    patterns.push_back(std::string(2 * kCount + 1, '$'));
    {
        std::string s;
        for (int i = 0; i < kCount; ++i) s += '$' + std::string(1, static_cast<char>('A' + i % 26));
        patterns.push_back(s + "$");
    }
    {
        std::string s;
        for (int i = 0; i < kCount; ++i) s += "$DATE$";
        patterns.push_back(s);
    }
    {
        std::string s;
        for (int i = 0; i < kCount; ++i) s += "$$DATE$";
        patterns.push_back(s + std::string(kCount, '$'));
    }
    {
        std::string s;
        for (int i = 0; i < kCount; ++i) s += i % 2 ? "$RESET$" : "$BEEP$";
        patterns.push_back(s);
    }
    int n = 0;
    for (const std::string& p : patterns) {
        std::string scene = "!|w0000270O12" + kCrLf;
        scene += "!|T" + p + kCrLf;
        scene += "!|@0A0A" + p + kCrLf;
        scene +=
            "!|1B000002" + Mega4(kButtonPlain | kButtonBevel | kButtonMouse) + "030F080F080700020B07000000" + kCrLf;
        scene += "!|1U0A0A2020000<>" + p + "<>host" + kCrLf;
        scene += kQuery + p + kCrLf;
        box.Render("VARS" + std::to_string(n++), scene);
    }
    // Stored whole, without the 5000-byte view of the buffer in between.
    auto ctx = RenderContext();
    for (const std::string& p : patterns) {
        const std::vector<std::string> nodes = {"!|T" + p.substr(0, 4990), "!|@0A0A" + p.substr(0, 4990),
                                                "!|1U0A0A2020000<>" + p.substr(0, 4980), kQuery + p.substr(0, 4990)};
        const Cost cost = Measure([&] { ReplayNodes(*ctx, nodes); });
        ExpectBounded(cost, "text variables, stored", 20000);
    }
}

TEST(HostileFiles, BinaryGarbage) {
    Sandbox box;
    box.Render("GARBAGE", RandomBytes(1u << 20, 1994));
    // The same, but every line made a command line, so that the garbage reaches replay.
    std::string lines = RandomBytes(1u << 20, 2024);
    std::string commands;
    commands.reserve(lines.size() * 2);
    for (size_t i = 0; i < lines.size(); i += 40) {
        std::string chunk = lines.substr(i, 40);
        for (char& c : chunk)
            if (c == '\x1A' || c == '\r') c = 'Z';
        commands += "!|" + chunk + kCrLf;
    }
    box.Render("GARBAGECMD", commands);
}

TEST(HostileFiles, OnlyCtrlZ) {
    Sandbox box;
    box.Render("CTRLZ1", "\x1A");
    box.Render("CTRLZ", std::string(1u << 20, '\x1A'));
    box.Render("CTRLZAFTER", "!|c0F|L00002020" + kCrLf + std::string(1000, '\x1A') + "!|Q");
}

// The control for the icon cases: a well-formed icon in the same place is found and drawn
// by "1I" and by a button through RunRender, so the cases above do reach the drawing.
TEST(HostileFiles, AWellFormedIconIsDrawnWhereTheBadOnesWouldBe) {
    Sandbox box;
    box.Write("GOOD.ICN", ValidIcon(64, 32));
    const uint16_t flags = kButtonIcon;
    const std::string scene = "!|1I" + Mega2(10) + Mega2(20) + "00" + "000" + "GOOD.ICN" + kCrLf +  //
                              "!|1B000002" + Mega4(flags) + "030F080F080700020B07000000" + kCrLf +  //
                              "!|1U" + Mega2(200) + Mega2(150) + Mega2(260) + Mega2(180) + "00" + "00" + "GOOD<>" +
                              kCrLf;
    box.Write("CONTROL.RIP", scene);
    std::ostringstream out, err;
    ASSERT_EQ(RunRender({box.Path("CONTROL.RIP").string(), box.Path("CONTROL.png").string()}, out, err), 0)
        << err.str();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, box.Path("CONTROL.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto blue = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
        return rgb[at] == 0 && rgb[at + 1] == 0 && rgb[at + 2] == 0xAA;
    };
    // The icon's pixel (1, 0) has colour 1, blue, at both places it was put.
    EXPECT_TRUE(blue(11, 20));
    EXPECT_TRUE(blue(201, 150));
}

TEST(HostileFiles, BadIconFilesInScenesAndGlyphput) {
    Sandbox box;
    for (const IconCase& icon : HostileIcons()) {
        SCOPED_TRACE(icon.name);
        box.Write(icon.name, icon.bytes);
        box.Render("ICON_" + icon.name.substr(0, icon.name.find('.')), IconScene(icon.name));
        for (const char* mode : {"COPY", "XOR", "NOT"}) {
            std::string output;
            int code = -1;
            const Cost cost = Measure([&] { code = RunGlyphputOn(box.Path(icon.name), mode, output); });
            EXPECT_EQ(code, 0) << output;
            ExpectBounded(cost, "glyphput " + icon.name + " " + mode, icon.bytes.size());
        }
        // A render writes no file but its picture, though every scene had a "1W".
        EXPECT_FALSE(fs::exists(box.Path("COPY.ICN")));
        std::error_code ec;
        fs::remove(box.Path(icon.name), ec);
        fs::remove(box.Path("COPY.ICN"), ec);
    }
}

}  // namespace
}  // namespace qm
