#include "app/render.h"

#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "app/config.h"
#include "context.h"
#include "platform/dos.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace qm {

namespace {

constexpr const char* kRenderUsage =
    "usage: quilmap --render SCENE.RIP OUT.png [--scale N]\n"
    "       quilmap --render -o DIR SCENE.RIP... [--scale N]\n";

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
    if (!iconPath.empty() && iconPath.back() != '/' && iconPath.back() != '\\') iconPath += '/';
    settings.iconPath = iconPath;
    settings.maxLineLength = LineLengthFromText(length);
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    (void)out;
    int scale = 1;
    std::string outputDir;
    bool haveDir = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            scale = (v.size() == 1 && v[0] >= '1' && v[0] <= '8') ? v[0] - '0' : 0;
            if (scale == 0) {
                err << "quilmap: --scale takes a whole number from 1 to 8\n";
                return 2;
            }
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            outputDir = args[++i];
            haveDir = true;
        } else {
            files.push_back(args[i]);
        }
    }
    std::vector<Job> jobs;
    if (haveDir) {
        for (const std::string& f : files)
            jobs.push_back({f, (std::filesystem::path(outputDir) / std::filesystem::path(f).stem()).string() + ".png"});
    } else if (files.size() == 2) {
        jobs.push_back({files[0], files[1]});
    }
    if (jobs.empty()) {
        err << kRenderUsage;
        return 2;
    }
    if (haveDir) {
        std::error_code ec;
        std::filesystem::create_directories(outputDir, ec);
    }

    Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx.settings.viewMode = true;
    ctx.settings.adlibInUse = false;
    ctx.renderOnly = true;
    ReadExistingConfiguration(ctx.settings);
    ctx.machine.gfx.InitGraph();
    CreateScene(ctx.scene);

    int status = 0;
    for (const Job& job : jobs) {
        if (!LoadScene(ctx.scene, job.scene)) {
            err << "quilmap: cannot read " << job.scene << "\n";
            status = 1;
            continue;
        }
        Replay(ctx);
        std::string why;
        if (!WritePagePng(ctx.machine.gfx, 0, job.png, scale, &why)) {
            err << "quilmap: cannot write " << why << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace qm
