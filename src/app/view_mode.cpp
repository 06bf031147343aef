#include "app/view_mode.h"

#include <cctype>
#include <string>

#include "commands/draw_state.h"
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

// A failure of the command line: text mode, the message on standard error, exit code 1.
[[noreturn]] void Fail(Context& ctx, std::ostream& err, const std::string& message) {
    ctx.machine.gfx.RestoreCrtMode();
    err << message << "\n" << std::flush;
    throw ProgramExit{1};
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

// A file that matched but could not be read: nothing of the file before it may stay on the
// screen under this one's name. The scene is emptied, the page cleared and the name shown
// on its own, with the error sound; the show goes on at the next key.
void ShowUnreadable(Context& ctx, const std::string& name) {
    GraphicsDevice& g = ctx.machine.gfx;
    ClearScene(ctx.scene);
    LoadBuffer(ctx.scene);
    OpenCommand(ctx.scene);
    ctx.sceneFileName.clear();
    ResetDrawState(ctx, kInEffect);
    ResetDrawState(ctx, kChosen);
    g.SetActivePage(0);
    g.SetVisualPage(0);
    g.GraphDefaults();
    g.ClearDevice();
    while (ctx.machine.KeyPressed()) ctx.machine.ReadKey();
    ErrorSound(ctx.machine, ctx.settings.adlibInUse);
    ShowName(ctx, name);
}

}  // namespace

void RunViewMode(Context& ctx, std::ostream& out, std::ostream& err) {
    (void)out;
    Machine& m = ctx.machine;

    // What to show: the name or pattern after /V (".RIP" added when it has no
    // extension), then the files a shell gave after it, as they are.
    struct Search {
        std::string pattern;   // upper case, as searched
        std::string typed;     // as typed, for the message
        dos::PathParts parts;
    };
    std::vector<Search> searches;
    {
        Search first{Upper(ctx.settings.viewFileSpec), ctx.settings.viewFileSpec, {}};
        first.parts = dos::FSplit(first.pattern);
        if (first.parts.ext.empty()) {
            first.pattern += ".RIP";
            first.typed += ".RIP";
            first.parts = dos::FSplit(first.pattern);
        }
        if (first.parts.name.empty()) Fail(ctx, err, "File name required for view mode.");
        searches.push_back(first);
        for (const std::string& f : ctx.settings.viewMoreFiles) searches.push_back({Upper(f), f, dos::FSplit(Upper(f))});
    }
    const bool several = searches.size() > 1;
    const uint8_t searchAttributes = dos::kReadOnly | dos::kHidden | dos::kArchive;

    bool any = false;
    for (const Search& s : searches) {
        dos::SearchRec probe;
        any = any || dos::FindFirst(s.pattern, searchAttributes, probe) == dos::kOk;
    }
    if (!any) Fail(ctx, err, "No files found.\n" + searches.front().typed);

    uint8_t lastKey = ' ';
    for (const Search& s : searches) {
        dos::SearchRec entry;
        int found = dos::FindFirst(s.pattern, searchAttributes, entry);
        while (found == dos::kOk && lastKey != kKeyEscape) {
            const std::string path = s.parts.dir + entry.name;
            uint8_t attributes = 0;
            dos::GetFAttr(path, attributes);
            if (!(attributes & (dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory))) {
                const auto resolved = dos::ResolvePath(path);
                m.backend().SetTitle("Quillmap - " + entry.name);
                if (LoadScene(ctx.scene, resolved ? *resolved : dos::HostPath(path))) {
                    ctx.sceneFileName = entry.name;
                    Replay(ctx);
                    // Keys pressed while the file was drawn only hurried it along.
                    while (m.KeyPressed()) m.ReadKey();
                    ClickSound(m, ctx.settings.adlibInUse);
                    if (several || !SameIgnoringCase(s.pattern, path)) ShowName(ctx, entry.name);
                } else {
                    ShowUnreadable(ctx, entry.name);
                }
            }
            found = dos::FindNext(entry);
            lastKey = m.ReadKey();
        }
    }
    m.gfx.RestoreCrtMode();
    InitAdlib(m, ctx.settings.adlibInUse);
    throw ProgramExit{0};
}

}  // namespace qm
