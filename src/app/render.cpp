/*
 * Renders RIP scenes to PNG files without a window. Render turns the parameters into jobs, each
 * pairing a scene with an output path, either from an output directory or from exactly two files.
 * It then builds one headless Context, reads any existing configuration for the icon path, and for
 * each job checks the output, loads the scene, replays it and writes page 0 as a PNG. A failing
 * job sets exit status 1 and the remaining jobs still run.
 */
#include "app/render.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <array>
#include <memory>
#include <set>

#include "app/command_line.h"
#include "app/config.h"
#include "context.h"
#include "platform/dos.h"
#include "platform/headless_backend.h"
#include "platform/interrupt.h"
#include "platform/png_writer.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace qm {

namespace {

constexpr const char* kRenderUsage =
    "usage: quilmap --render SCENE.RIP OUT.png [--scale N] [--aspect 4:3]\n"
    "       quilmap --render -o DIR SCENE.RIP... [--scale N] [--aspect 4:3]\n"
    "  --scale N       every pixel N x N (1 to 8)\n"
    "  --aspect 4:3    the shape the monitor showed: 640 x 480 at scale 1\n";

struct Job {
    std::string scene, png;
};

// The configuration, when there is one; a render never asks for it.
void ReadExistingConfiguration(Settings& settings) {
    const std::string path = dos::ProgramDir() + kConfigFileName;
    uint8_t attributes = 0;
    if (dos::GetFAttr(path, attributes) != dos::kOk) return;
    dos::TextReader reader;
    std::string iconPath, length;
    if (!reader.Open(path)) return;
    reader.ReadLine(iconPath);
    reader.ReadLine(length);
    // Same separator rule as the editor's configuration, so icons named by scenes resolve the same
    // way.
    if (!iconPath.empty() && iconPath.back() != '/' && iconPath.back() != '\\') iconPath += '/';
    settings.iconPath = iconPath;
    settings.maxLineLength = LineLengthFromText(length);
}

// The same file, when both exist (hard and symbolic links included).
bool SameFile(const struct stat& a, const std::string& path) {
    struct stat b;
    // stat follows symbolic links and the device and inode pair identifies the file itself, so any
    // name for the same file matches; a path that does not exist never matches.
    return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StartsAsPng(const std::string& path) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    // Files shorter than the eight-byte PNG signature fail the read and so count as not being a
    // PNG.
    return in.read(head, 8) && std::memcmp(head, kSignature, 8) == 0;
}

// Why a picture may not be written where asked, or nullptr. A render never replaces a
// scene: not one of the scenes it renders, and no existing file that is not a PNG.
const char* RefusedOutput(const std::string& png, const std::vector<Job>& jobs) {
    struct stat st;
    if (stat(png.c_str(), &st) != 0) return nullptr;  // a new file
    // Every job's scene is checked, not only this job's, so one job's output can never overwrite
    // another job's input.
    for (const Job& j : jobs)
        if (SameFile(st, j.scene)) return "it is one of the scenes to render";
    if (!S_ISREG(st.st_mode)) return "it exists and is not a file";
    if (!StartsAsPng(png)) return "it exists and is not a PNG picture";
    return nullptr;
}

// The page as the monitor showed it, 4:3: 480 rows, each source row once or twice, spread
// evenly down the picture.
std::vector<uint8_t> MonitorRows(const GraphicsDevice& g) {
    std::vector<uint8_t> rows(static_cast<size_t>(kScreenWidth) * kMonitorHeight);
    const uint8_t* page = g.PageData(0);
    // Rows are copied from page 0 through MonitorSourceRow, which doubles some of the page's rows
    // to stretch them to 480.
    for (int y = 0; y < kMonitorHeight; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * kScreenWidth,
                    page + static_cast<size_t>(MonitorSourceRow(y)) * kScreenWidth, kScreenWidth);
    return rows;
}

bool WritePicture(const GraphicsDevice& g, const std::string& png, int scale, bool monitor, std::string* why) {
    if (!monitor) return WritePagePng(g, 0, png, scale, why);
    std::array<uint8_t, 16> palette{};
    // The 4:3 path writes its own indexed PNG, so it carries over the device's 16 palette entries
    // itself.
    for (int i = 0; i < 16; ++i) palette[static_cast<size_t>(i)] = static_cast<uint8_t>(g.PaletteEntry(i));
    const std::vector<uint8_t> rows = MonitorRows(g);
    return WriteIndexedPng(png, kScreenWidth, kMonitorHeight, rows.data(), palette, scale, why);
}

int Render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int scale = 1;
    bool monitor = false;
    std::string outputDir;
    bool haveDir = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            // Only a single digit from 1 to 8 is accepted: "10" and "0" both give 0 and exit code
            // 2. A --scale with no value after it falls through and is taken as a file.
            scale = (v.size() == 1 && v[0] >= '1' && v[0] <= '8') ? v[0] - '0' : 0;
            if (scale == 0) {
                err << "quilmap: --scale takes a whole number from 1 to 8\n";
                return 2;
            }
        } else if (args[i] == "--aspect" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (v != "4:3" && v != "1:1") {
                err << "quilmap: --aspect takes 4:3 (the monitor's shape) or 1:1 (the pixels as they are)\n";
                return 2;
            }
            monitor = v == "4:3";
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            outputDir = args[++i];
            haveDir = true;
        } else {
            files.push_back(args[i]);
        }
    }
    std::vector<Job> jobs;
    if (haveDir) {
        // Each scene gets a picture of its own: a second scene of the same name (from
        // another directory) gets NAME-2.png, and so on.
        std::set<std::string> taken;
        for (const std::string& f : files) {
            const std::filesystem::path base = std::filesystem::path(outputDir) / std::filesystem::path(f).stem();
            std::string png = base.string() + ".png";
            // Names are deduplicated only within this run: a/X.RIP and b/X.RIP with -o out become
            // out/X.png and out/X-2.png. An existing file of either name is still checked by
            // RefusedOutput.
            for (int n = 2; taken.count(png); ++n) png = base.string() + "-" + std::to_string(n) + ".png";
            if (png != base.string() + ".png")
                out << "quilmap: " << f << " is rendered to " << png << " (" << base.string() << ".png is taken)\n";
            taken.insert(png);
            jobs.push_back({f, png});
        }
    } else if (files.size() == 2) {
        // Without -o there must be exactly two files, the scene and then the picture; any other
        // count leaves no jobs.
        jobs.push_back({files[0], files[1]});
    }
    // No jobs, as with -o but no scenes, means usage text and exit code 2 before any machine is
    // built.
    if (jobs.empty()) {
        err << kRenderUsage;
        return 2;
    }
    if (haveDir) {
        std::error_code ec;
        // Passing the error code keeps create_directories from throwing; the code is not examined
        // here.
        std::filesystem::create_directories(outputDir, ec);
    }

    Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    // View mode with AdLib off: the replay behaves as in the slide show but makes no sound, and
    // renderOnly is set on the context.
    ctx.settings.viewMode = true;
    ctx.settings.adlibInUse = false;
    ctx.renderOnly = true;
    ReadExistingConfiguration(ctx.settings);
    ctx.machine.gfx.InitGraph();
    // The graphics must be initialised before the scene is created and loaded.
    CreateScene(ctx.scene);

    int status = 0;
    for (const Job& job : jobs) {
        if (const char* why = RefusedOutput(job.png, jobs)) {
            err << "quilmap: not writing " << job.png << ": " << why << "\n";
            status = 1;
            continue;
        }
        std::string reason;
        if (!LoadScene(ctx.scene, job.scene, &reason)) {
            err << "quilmap: cannot read " << job.scene << ": " << reason << "\n";
            status = 1;
            continue;
        }
        Replay(ctx);
        // A pending Ctrl-C or SIGTERM is checked after each replay, before that scene's picture is
        // written.
        ctx.machine.CheckInterrupt();
        std::string why;
        if (!WritePicture(ctx.machine.gfx, job.png, scale, monitor, &why)) {
            err << "quilmap: cannot write " << why << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

// Integer scaling from 480 rows down to the page's rows: with 350 rows, y = 0 and y = 1 both give
// row 0, y = 2 gives 1, and y = 479 gives 479 * 350 / 480 = 349.
int MonitorSourceRow(int y) { return y * kScreenHeight / kMonitorHeight; }

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Ctrl-C or SIGTERM ends the render at once: what is written stays, nothing is half
    // written (a picture is written whole or removed).
    InstallInterruptHandlers();
    // The handlers are installed before any job runs, and RunProgram turns a ProgramExit into the
    // returned exit code.
    return RunProgram([&] { return Render(args, out, err); });
}

}  // namespace qm
