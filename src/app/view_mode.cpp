#include "app/view_mode.h"

#include <cctype>
#include <string>

#include "context.h"
#include "editor/pointer.h"
#include "platform/dos.h"
#include "playback/replay.h"
#include "scene/rip_file.h"
#include "sound/adlib.h"

namespace qm {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

[[noreturn]] void EndWith(Context& ctx, std::ostream& out, const char* message) {
    ctx.machine.gfx.RestoreCrtMode();
    out << message << "\n" << std::flush;
    throw ProgramExit{0};
}

// The file's name centred at the bottom of the screen.
void ShowName(Context& ctx, const std::string& name) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetFillStyle(SolidFill, 0);
    g.SetColor(15);
    SetWriteModeTracked(ctx, CopyPut);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.SetTextJustify(CenterText, CenterText);
    const int h = g.TextWidth(name) / 2;
    g.SetViewPort(0, 0, 639, 349, true);
    g.Bar(319 - h, 341, 321 + h, 349);
    g.OutTextXY(320, 346, name);
}

}  // namespace

void RunViewMode(Context& ctx, std::ostream& out) {
    Machine& m = ctx.machine;
    std::string spec = Upper(ctx.settings.viewFileSpec);
    dos::PathParts parts = dos::FSplit(spec);
    if (parts.ext.empty()) {
        spec += ".RIP";
        parts = dos::FSplit(spec);
    }
    if (parts.name.empty()) EndWith(ctx, out, "File name required for view mode.");

    dos::SearchRec entry;
    int found = dos::FindFirst(spec, dos::kReadOnly | dos::kHidden | dos::kArchive, entry);
    if (found != dos::kOk) EndWith(ctx, out, "No files found.");

    uint8_t lastKey = ' ';
    while (found == dos::kOk && lastKey != kKeyEscape) {
        const std::string path = parts.dir + entry.name;
        uint8_t attributes = 0;
        dos::GetFAttr(path, attributes);
        if (!(attributes & (dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory))) {
            const auto resolved = dos::ResolvePath(path);
            LoadScene(ctx.scene, resolved ? *resolved : dos::HostPath(path));
            ctx.sceneFileName = entry.name;
            Replay(ctx);
            // Keys pressed while the file was drawn only hurried it along.
            while (m.KeyPressed()) m.ReadKey();
            ClickSound(m, ctx.settings.adlibInUse);
            if (!SameIgnoringCase(spec, path)) ShowName(ctx, entry.name);
        }
        found = dos::FindNext(entry);
        lastKey = m.ReadKey();
    }
    m.gfx.RestoreCrtMode();
    InitAdlib(m, ctx.settings.adlibInUse);
    throw ProgramExit{0};
}

}  // namespace qm
