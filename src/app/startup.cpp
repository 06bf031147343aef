#include "app/startup.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "app/command_line.h"
#include "app/config.h"
#include "app/view_mode.h"
#include "commands/draw_state.h"
#include "editor/help_title.h"
#include "editor/main_loop.h"
#include "editor/menu_commands.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/interrupt.h"
#include "sound/adlib.h"

namespace qm {

namespace {

Context* g_outOfMemoryContext = nullptr;

void OnOutOfMemory() {
    // Give back what the scene holds, so that the program can still say what happened,
    // then end as the fatal error does. Nothing may throw from here.
    std::set_new_handler(nullptr);
    if (Context* ctx = g_outOfMemoryContext) {
        ClearScene(ctx->scene);
        ctx->machine.gfx.RestoreCrtMode();
        std::fputs("Error:  Out of memory!\n", stderr);
        InitAdlib(ctx->machine, ctx->settings.adlibInUse);
    } else {
        std::fputs("Error:  Out of memory!\n", stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

void InstallOutOfMemoryHandler(Context* ctx) {
    g_outOfMemoryContext = ctx;
    std::set_new_handler(&OnOutOfMemory);
}

void FatalError(Context& ctx, int code, std::ostream& out) {
    out << "Error:  ";
    if (code == kFatalNoMouse) {
        out << "Mouse driver not installed!\n";
        out.flush();
        throw ProgramExit{1};
    }
    out << "Out of memory!\n";
    out.flush();
    InitAdlib(ctx.machine, ctx.settings.adlibInUse);
    throw ProgramExit{1};
}

std::unique_ptr<Context> StartUp(const std::vector<std::string>& args, const MachineFactory& makeMachine,
                                 std::istream& in, std::ostream& out, std::ostream& err) {
    // The command line is read first here so that --version can stand alone; what it
    // writes follows the banner, as if read after it.
    Settings settings;
    std::ostringstream parseOutput;
    const CommandLineOutcome outcome = ParseCommandLine(args, settings, parseOutput);
    if (outcome.versionOnly) {
        out << parseOutput.str() << std::flush;
        throw ProgramExit{0};
    }
    if (!outcome.error.empty()) {
        err << outcome.error << "\n";
        WriteUsage(err);
        throw ProgramExit{outcome.exitCode};
    }
    // 1. The banner.
    out << "Quillmap version " << kProgramVersion << ", a RIPscrip scene editor\n";
    // 2. Ctrl-Break did not stop the DOS program; on a terminal, Ctrl-C (and SIGTERM)
    //    end the slide show, the questions of the first run and the program's waits at
    //    once, with exit code 130 (143); the editor takes it as a closed window.
    InstallInterruptHandlers();
    // 4. The command line's messages. The machine comes up once the switches are known,
    //    so that the usage text never needs a screen. The first values of step 3 are
    //    the context's own.
    out << parseOutput.str();
    if (outcome.exit) {
        out.flush();
        throw ProgramExit{outcome.exitCode};
    }
    auto ctx = std::make_unique<Context>(makeMachine());
    ctx->settings = settings;
    if (!ctx->settings.viewMode) {
        // In the editor (from its title on) Ctrl-C in the terminal is taken as the
        // window's close button; SIGTERM ends it at once.
        Machine& machine = ctx->machine;
        machine.onInterrupt = [&machine](int signal) {
            ClearInterrupt();
            if (signal != SIGINT) {
                machine.gfx.RestoreCrtMode();
                throw ProgramExit{InterruptExitCode(signal)};
            }
            machine.RequestQuit();
        };
    }
    InstallOutOfMemoryHandler(ctx.get());
    Machine& m = ctx->machine;
    if (ctx->settings.adlibInUse) DetectAdlib(m, ctx->settings.adlibInUse, out);

    // 5. The mouse driver.
    if (!ctx->settings.viewMode && !ctx->settings.mouseCompatibility) {
        int buttons = 0;
        if (m.MouseReset(buttons) != -1) FatalError(*ctx, kFatalNoMouse, err);
        out << "Mouse driver detected.\n";
    }
    // 6. Every processor this runs on is at least as capable as an 80386.
    ctx->fastProcessor = !ctx->settings.viewMode;
    // 7. The sound card.
    InitAdlib(m, ctx->settings.adlibInUse);
    // 8. The tables of the curve tools.
    for (int i = 0; i <= 20; ++i) {
        const double x = i / 10.0;
        ctx->cosTable[i] = std::cos(x);
        ctx->sinTable[i] = std::sin(x);
    }
    out.flush();
    // 9. The configuration.
    ReadConfiguration(ctx->settings, m, in, out, err);
    out.flush();
    // 10. The screen: EGA high resolution, two pages; the fonts are built in.
    m.gfx.InitGraph();
    // 11.
    m.Delay(500);
    // 12. Both overlay boxes off.
    PointerState& p = ctx->pointer;
    p.showCoordinates = false;
    p.zoomOn = false;
    p.zoomFrameNeeded = true;
    p.restCount = 0;
    // 13. The title on page 0 while page 1 is shown.
    if (!ctx->settings.viewMode) {
        m.gfx.SetVisualPage(1);
        DrawTitleScreen(*ctx);
        SetPointerPosition(*ctx, 319, 174);
    }
    // 14. Page 0 visible: the title shows at once.
    m.gfx.SetVisualPage(0);
    // 15. The clipboard is empty.
    ClearClipboard(ctx->clipboard);
    // 16. Both halves of the drawing state and the per-scene state of the other parts.
    ResetDrawState(*ctx, kInEffect);
    ResetDrawState(*ctx, kChosen);
    // 17.
    m.gfx.SetColor(15);
    m.gfx.SetFillStyle(SolidFill, 7);
    m.gfx.SetTextStyle(DefaultFont, HorizDir, 1);
    // 18. The menu screen, drawn on page 1 behind the title; a click or a key goes on.
    if (!ctx->settings.viewMode) {
        DrawMenuScreen(*ctx);
        InitMouse(*ctx);
        ShowPointer(*ctx);
        PollMouse(*ctx);
        for (;;) {
            PollMouse(*ctx);
            if (ctx->mouse.left || ctx->mouse.right || ctx->mouse.middle) break;
            if (KeyWaiting(*ctx)) {
                if (m.ReadKey() == 0 && KeyWaiting(*ctx)) m.ReadKey();  // both bytes of an extended key
                break;
            }
        }
        HidePointer(*ctx);
        SuccessSound(m, ctx->settings.adlibInUse);
        SwitchScreens(*ctx);
        m.gfx.SetActivePage(0);
        m.gfx.ClearDevice();
        m.Delay(100);
        m.gfx.SetActivePage(1);
        ShowPointer(*ctx);
    }
    // 19. The coordinate box starts at the bottom edge.
    p.coordAtTop = false;
    // 20. The scene: the head and one open, empty command.
    CreateScene(ctx->scene);
    // 21.
    ctx->playbackMode = false;
    ctx->placeText.clear();
    ctx->sceneFileName.clear();
    return ctx;
}

int RunQuilmap(const std::vector<std::string>& args, const MachineFactory& makeMachine, std::istream& in,
               std::ostream& out, std::ostream& err) {
    return RunProgram([&]() -> int {
        std::unique_ptr<Context> ctx = StartUp(args, makeMachine, in, out, err);
        if (ctx->settings.viewMode) RunViewMode(*ctx, out, err);
        // The editor. The window's close button, Ctrl-C in the terminal and SIGTERM ask
        // Quit's question, as the menu's Quit does.
        InstallQuitQuestion(*ctx);
        try {
            RunMainLoop(*ctx);
        } catch (const ProgramExit&) {
            ctx->machine.gfx.RestoreCrtMode();
            InitAdlib(ctx->machine, ctx->settings.adlibInUse);
            InstallOutOfMemoryHandler(nullptr);
            throw;
        }
    });
}

}  // namespace qm
