/*
 * Carries out the menu screen's commands, each called with the table position of the hotspot that
 * fired. A typical command notes the click point, sinks the hotspot's frame with a click sound,
 * does its work, then raises the frame and returns the pointer to the click point. Load and Save
 * go through the file chooser and DOS-style names, report in the status line, and set shownHint to
 * the control's hint after a message. Edit and Undo work on the scene's command list and replay
 * it. The attribute controls change the chosen slot of DrawState and redraw their displays, and
 * quit requests reach QuitCommand through quitRequested and AskToQuit.
 */
#include "editor/menu_commands.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/draw_state.h"
#include "context.h"
#include "editor/command_list.h"
#include "editor/dialogs.h"
#include "editor/file_selector.h"
#include "editor/main_loop.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/dos.h"
#include "platform/interrupt.h"
#include "playback/replay.h"
#include "scene/rip_file.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// Hint numbers of the Load and Save controls, which a failed command puts in shownHint; the Quit
// hotspot is table position 5 and the text tool is tool 8.
constexpr int kLoadHint = 2, kSaveHint = 3;
constexpr int kQuitHotspot = 5;
constexpr int kTextTool = 8;

// No bounds check: index must be a position already added to the hotspot table.
const Hotspot& HotspotAt(Context& ctx, int index) { return ctx.hotspots.entries[static_cast<size_t>(index)]; }

}  // namespace

// A message in the status line, white on black.
void StatusMessage(Context& ctx, const std::string& text) {
    // Clears the whole status line, x 0 to 639 and y 0 to 8, in colour 0 before drawing, so an
    // empty text just blanks it; the fill, colour and text style stay changed afterwards.
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetFillStyle(SolidFill, 0);
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.OutTextXY(0, 0, text);
}

namespace {

// True only when FSplit finds no extension at all; "NAME." has the extension "." and counts as
// having one.
bool HasNoExtension(const std::string& name) { return dos::FSplit(name).ext.empty(); }

// The host's name for a DOS name: "NAME." is the file NAME, without an extension.
std::string WithoutEmptyExtension(std::string name) {
    // For example "C:\PICS\LOGO." becomes "C:\PICS\LOGO", while "LOGO.RIP" comes back unchanged.
    if (dos::FSplit(name).ext == ".") name.pop_back();
    return name;
}

// The file a load names, expanded; wildcards resolved to the first match. A name ending
// in "." names a file without an extension.
std::optional<std::string> FindSceneFile(std::string& name) {
    // name is rewritten in place, so LoadCommand's messages show the expanded name, and after a
    // match the found file's name.
    name = dos::FExpand(name);
    std::string lookup = WithoutEmptyExtension(name);
    dos::SearchRec rec;
    // On a match, name becomes the directory joined to the found entry, so "*.RIP" picks the first
    // file FindFirst returns; without a match the lookup stays as typed and GetFAttr decides.
    if (dos::FindFirst(lookup, dos::kReadOnly | dos::kHidden | dos::kArchive, rec) == dos::kOk) {
        name = dos::FExpand(dos::FSplit(lookup).dir + rec.name);
        lookup = name;
    }
    uint8_t attributes = 0;
    // A missing file and a directory both give nullopt, which LoadCommand reports as not found.
    if (dos::GetFAttr(lookup, attributes) != dos::kOk || (attributes & dos::kDirectory)) return std::nullopt;
    return dos::ResolvePath(lookup);
}

// POSIX access with W_OK: true when this process may write the path.
bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

}  // namespace

// pendingUndoMark, which SwitchScreens sets on entering the drawing screen, is cleared here once
// the mark is set.
void SetMenuUndoMark(Context& ctx) {
    SetUndoMark(ctx.scene);
    ctx.pendingUndoMark = false;
}

void PressHotspot(Context& ctx, int index) {
    const Hotspot& h = HotspotAt(ctx, index);
    DrawSunkenFrame(ctx, h.x1, h.y1, h.x2, h.y2);
    ClickSound(ctx.machine, ctx.settings.adlibInUse);
}

void ReleaseHotspot(Context& ctx, int index) {
    const Hotspot& h = HotspotAt(ctx, index);
    DrawRaisedFrame(ctx, h.x1, h.y1, h.x2, h.y2);
}

void AwaitRelease(Context& ctx, int index) {
    const Hotspot& h = HotspotAt(ctx, index);
    // Polls until the left button is up or the pointer leaves the hotspot's rectangle, whichever
    // comes first. Setting lastHotspot to kHotspotReleased afterwards lets the same hotspot fire
    // on the next click.
    PollMouse(ctx);
    while (ctx.mouse.left && ctx.mouse.x >= h.x1 && ctx.mouse.x <= h.x2 && ctx.mouse.y >= h.y1 && ctx.mouse.y <= h.y2)
        PollMouse(ctx);
    ReleaseHotspot(ctx, index);
    ctx.lastHotspot = kHotspotReleased;
}

// Captures the pointer position at construction, so a command creates it before any dialog moves
// the pointer.
ClickPoint::ClickPoint(const Context& ctx) : x(ctx.mouse.x), y(ctx.mouse.y) {}

void ClickPoint::Return(Context& ctx) const { SetPointerPosition(ctx, x, y); }

// Restores the menu screen's limits before moving the pointer. It also writes the position into
// MouseState, so the next pass sees the click point before any poll.
void ClickPoint::ReturnWithLimits(Context& ctx) const {
    SetPointerLimits(ctx, 0, 639, 9, 349);
    SetPointerPosition(ctx, x, y);
    ctx.mouse.x = static_cast<uint16_t>(x);
    ctx.mouse.y = static_cast<uint16_t>(y);
}

void LoadCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    HidePointer(ctx);
    std::string name;
    uint8_t options = 0;
    // The pointer stays hidden while the chooser runs; an empty name after it skips straight to
    // the clean-up below.
    ChooseFile(ctx, kLoadMode, name, options);
    if (!name.empty()) {
        // A name with no extension gets ".rip", so "LOGO" becomes "LOGO.rip", while "LOGO." stays
        // and names the file LOGO.
        if (HasNoExtension(name)) name += ".rip";
        const std::optional<std::string> path = FindSceneFile(name);
        std::string error;
        if (!path) {
            StatusMessage(ctx, "Error:  File " + name + " not found.");
            ctx.shownHint = kLoadHint;
            ErrorSound(ctx.machine, ctx.settings.adlibInUse);
        } else {
            StatusMessage(ctx, "Loading file " + name);
            if (!LoadScene(ctx.scene, *path, &error)) {
                // The file is there but cannot be read: the scene stays as it was.
                StatusMessage(ctx, "Error loading file " + name);
                ctx.shownHint = kLoadHint;
                ErrorSound(ctx.machine, ctx.settings.adlibInUse);
            } else {
                // On success the name is remembered, the status line is blanked and the new scene
                // is replayed; kNoHint lets the control hints show again.
                ctx.sceneFileName = name;
                StatusMessage(ctx, "");
                Replay(ctx);
                SuccessSound(ctx.machine, ctx.settings.adlibInUse);
                ctx.shownHint = kNoHint;
            }
        }
    }
    // The pointer goes back to the click point and the mouse is polled once before the frame is
    // raised and the pointer shown.
    click.Return(ctx);
    PollMouse(ctx);
    ReleaseHotspot(ctx, index);
    ShowPointer(ctx);
}

std::string WriteSceneFile(Context& ctx, const std::string& name, const std::string& path, uint8_t options) {
    std::string error;
    const int lineLength = ctx.settings.maxLineLength;
    // The in-place rewrite below is tried only after SaveScene has failed. It needs a file that
    // already exists and is writable, in a directory that is not writable. Every other case
    // returns the plain error.
    if (SaveScene(ctx.scene, path, options, lineLength, &error)) return {};
    // The directory may refuse the temporary file while the file itself may be written:
    // then the file is rewritten in place, with its old contents kept in memory to put
    // back should the write fail.
    const std::optional<std::string> existing = dos::ResolvePath(path);
    if (!existing || !Writable(*existing)) return "Error saving file " + name;
    const std::string dir = dos::FSplit(*existing).dir;
    // A writable directory means the temporary file was not what failed, so there is nothing else
    // to try; an empty directory part is checked as ".".
    if (Writable(dir.empty() ? std::string(".") : dir)) return "Error saving file " + name;
    const std::optional<std::vector<uint8_t>> old = dos::ReadFileBytes(*existing);
    if (!old) return "Error saving file " + name;
    // The new bytes come from SceneFileBytes with the same options and line length that SaveScene
    // was given.
    const std::string bytes = SceneFileBytes(ctx.scene, options, lineLength);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (dos::WriteFileBytes(*existing, std::span<const uint8_t>(data, bytes.size()))) return {};
    // When writing the new bytes fails, the old bytes are written back; the damage warning comes
    // only when that restore fails as well.
    if (dos::WriteFileBytes(*existing, *old)) return "Error saving file " + name;
    return "Error saving file " + name + ", the file may be damaged.";
}

void SaveCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    HidePointer(ctx);
    std::string name;
    uint8_t options = 0;
    ChooseFile(ctx, kSaveMode, name, options);
    if (!name.empty()) {
        if (HasNoExtension(name)) name += ".rip";
        // The name is expanded before the checks, and host drops an empty extension as for
        // loading.
        name = dos::FExpand(name);
        const std::string host = WithoutEmptyExtension(name);
        const bool exists = dos::ResolvePath(host).has_value();
        uint8_t attributes = 0;
        const int result = dos::GetFAttr(host, attributes);
        // An existing file with any of these attributes refuses the save. So does any GetFAttr
        // result but success or file-not-found, which means a name that does not exist yet passes.
        constexpr uint8_t kRefused = dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory;
        // A wildcard is no name to write under.
        const bool wildcard = dos::FSplit(name).name.find_first_of("*?") != std::string::npos ||
                              dos::FSplit(name).ext.find_first_of("*?") != std::string::npos;
        if (wildcard || (result != dos::kOk && result != dos::kFileNotFound) ||
            (result == dos::kOk && (attributes & kRefused))) {
            StatusMessage(ctx, "Error saving file " + name);
            ctx.shownHint = kSaveHint;
            ErrorSound(ctx.machine, ctx.settings.adlibInUse);
        } else {
            bool go = true;
            if (exists) {
                ShowPointer(ctx);
                // The pointer is shown only for the yes/no dialog and hidden again for the write.
                go = AskYesNo(ctx, "File already exists, overwrite?");
                HidePointer(ctx);
            }
            if (go) {
                StatusMessage(ctx, "Saving File " + name);
                // An existing file is replaced under its own spelling of the name.
                const std::string target = exists ? dos::ResolvePath(host).value_or(host) : host;
                const std::string failure = WriteSceneFile(ctx, name, target, options);
                if (failure.empty()) {
                    SuccessSound(ctx.machine, ctx.settings.adlibInUse);
                    ctx.shownHint = kNoHint;
                } else {
                    // The message stays while the pointer rests on Save.
                    StatusMessage(ctx, failure);
                    ErrorSound(ctx.machine, ctx.settings.adlibInUse);
                    ctx.shownHint = kSaveHint;
                }
            } else {
                // Declining the overwrite writes nothing and only clears the hint.
                ctx.shownHint = kNoHint;
            }
        }
    }
    // Unlike Load, the frame is raised before the pointer returns, and the menu limits are set
    // again as well.
    ReleaseHotspot(ctx, index);
    click.ReturnWithLimits(ctx);
    ShowPointer(ctx);
}

void EditCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    Scene& scene = ctx.scene;
    bool replayed = false, deleted = false;
    // The list editor opens only when at least two commands follow the head; otherwise the click
    // just waits for the release.
    if (scene.head->next && scene.head->next->next) {
        EditCommandList(ctx, deleted);
        // A non-null stopNode after EditCommandList starts a preview, and the loop runs again for
        // as long as the editor leaves one set.
        while (scene.stopNode) {
            // The scene up to the chosen command, on the drawing page, until a key or a
            // button; then the editor again.
            Machine& m = ctx.machine;
            const bool viewMode = ctx.settings.viewMode;
            // viewMode is forced on for the preview replay and restored right after.
            ctx.settings.viewMode = true;
            Replay(ctx);
            ctx.settings.viewMode = viewMode;
            do PollMouse(ctx);
            while (!KeyWaiting(ctx) && !ctx.mouse.left && !ctx.mouse.right);
            // A pending key is read so that it does not reach the main loop; both buttons must
            // then come up before the list editor returns.
            if (KeyWaiting(ctx)) m.ReadKey();
            do PollMouse(ctx);
            while (ctx.mouse.left || ctx.mouse.right);
            // The graphics defaults are reset and page 1, the menu page, is made active and
            // visible again for the list editor.
            m.gfx.GraphDefaults();
            m.gfx.SetActivePage(1);
            m.gfx.SetVisualPage(1);
            ShowPointer(ctx);
            bool more = false;
            EditCommandList(ctx, more);
            deleted = deleted || more;
            replayed = true;
        }
    }
    // One final replay redraws the whole list on the drawing page if any preview ran or any
    // command was deleted.
    if (replayed || deleted) Replay(ctx);
    click.Return(ctx);
    AwaitRelease(ctx, index);
}

void UndoCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    Scene& scene = ctx.scene;
    // Undo acts only when there is a mark that is neither the head nor the current command. After
    // undoing, the scene is replayed, a new command is opened and the mark is set again.
    if (scene.undoMark && scene.undoMark != scene.head && scene.undoMark != scene.current) {
        UndoToMark(scene);
        Replay(ctx);
        OpenCommand(scene);
        SetUndoMark(scene);
        click.Return(ctx);
    }
    AwaitRelease(ctx, index);
}

void NewCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    if (AskYesNo(ctx, "Clear RIP scene?")) {
        Machine& m = ctx.machine;
        GraphicsDevice& g = m.gfx;
        HidePointer(ctx);
        Scene& scene = ctx.scene;
        // The head's buffer is loaded before a new command is opened, then page 0, the drawing
        // page, is cleared and the palette returns to kDefaultPalette.
        ClearScene(scene);
        // The buffer may still show a deleted command: show the head's before opening.
        LoadBuffer(scene);
        OpenCommand(scene);
        g.SetActivePage(0);
        g.ClearDevice();
        m.Delay(400);
        g.SetActivePage(1);
        m.Delay(100);
        g.SetAllPalette(kDefaultPalette);
        m.Delay(100);
        // The in-effect draw state is reset first, so RefreshMenuState moves the menu displays to
        // the defaults; the chosen slot is reset after it.
        ResetDrawState(ctx, kInEffect);
        RefreshMenuState(ctx);
        ResetDrawState(ctx, kChosen);
        ShowPointer(ctx);
        ctx.sceneFileName.clear();
    }
    ReleaseHotspot(ctx, index);
    ctx.shownHint = kNoHint;
    click.ReturnWithLimits(ctx);
}

void QuitCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    const bool yes = AskYesNo(ctx, "Quit Quillmap?");
    // Closing the window again while the question is open quits as well.
    if (yes || ctx.quitRequested) {
        // The text mode is restored and InitAdlib called before ProgramExit with code 0 unwinds
        // out of the main loop.
        ctx.machine.gfx.RestoreCrtMode();
        InitAdlib(ctx.machine, ctx.settings.adlibInUse);
        throw ProgramExit{0};
    }
    ReleaseHotspot(ctx, index);
    ctx.shownHint = kNoHint;
    click.ReturnWithLimits(ctx);
}

void InstallQuitQuestion(Context& ctx) {
    Machine& m = ctx.machine;
    // The first request only sets quitRequested for AskToQuit to act on; another request while the
    // flag is still set throws ProgramExit at once.
    m.onQuitRequest = [&ctx] {
        if (ctx.quitRequested) throw ProgramExit{0};
        ctx.quitRequested = true;
    };
    // Ctrl-C is the close button of the terminal; SIGTERM (a shutdown, a kill) ends the
    // editor at once, with its usual exit code.
    m.onInterrupt = [&m](int signal) {
        ClearInterrupt();
        // ClearInterrupt runs first. Any signal but SIGINT throws at once with InterruptExitCode's
        // code, and SIGINT becomes a quit request through RequestQuit.
        if (signal != SIGINT) throw ProgramExit{InterruptExitCode(signal)};
        m.RequestQuit();
    };
}

void AskToQuit(Context& ctx) {
    // quitRequested is cleared before asking, so a request that arrives while the question is open
    // sets it again and QuitCommand quits on it.
    ctx.quitRequested = false;
    // editorMode 0 is the drawing screen; switching first puts the question on the menu screen.
    if (ctx.editorMode == 0) SwitchScreens(ctx);
    // The status line's colours, as its update leaves them for the menu's commands.
    ctx.machine.gfx.SetColor(15);
    ctx.machine.gfx.SetFillStyle(SolidFill, 0);
    QuitCommand(ctx, kQuitHotspot);
}

// --- attribute controls -------------------------------------------------------------------

void DrawingColourCommand(Context& ctx, int index) {
    DrawState& d = ctx.drawState;
    // The hotspot position minus kFirstColourHotspot gives the colour, 0 to 15, and the click
    // sounds only on a change. The fill colour is passed as both old and new, so only the drawing
    // colour's frames and sample change.
    const int c = index - kFirstColourHotspot;
    if (c != d.colour[kChosen]) ClickSound(ctx.machine, ctx.settings.adlibInUse);
    ShowColourChoice(ctx, c, d.colour[kChosen], d.fillColour[kChosen], d.fillColour[kChosen], d.fillStyle[kChosen],
                     d.fillPattern[kChosen]);
    d.colour[kChosen] = static_cast<uint8_t>(c);
}

void FillColourCommand(Context& ctx, int index) {
    DrawState& d = ctx.drawState;
    // Same scheme for the fill colours: only the fill sample and the fill frames change, and the
    // drawing colour is passed as both old and new.
    const int f = index - kFirstFillColourHotspot;
    if (f != d.fillColour[kChosen]) ClickSound(ctx.machine, ctx.settings.adlibInUse);
    ShowColourChoice(ctx, d.colour[kChosen], d.colour[kChosen], f, d.fillColour[kChosen], d.fillStyle[kChosen],
                     d.fillPattern[kChosen]);
    d.fillColour[kChosen] = static_cast<uint8_t>(f);
}

void AdjustPaletteLevel(Context& ctx, int channel, bool up) {
    DrawState& d = ctx.drawState;
    GraphicsDevice& g = ctx.machine.gfx;
    const int colour = d.colour[kChosen];
    // Each channel owns two bits of the EGA value: primary, bit 2 - channel, counts 2, and
    // secondary, bit 5 - channel, counts 1. For red, primary is 4 and secondary is 32, so v = 32
    // is red level 1.
    int v = g.PaletteEntry(colour);
    const int primary = 1 << (2 - channel);
    const int secondary = 1 << (5 - channel);
    const int level = 2 * ((v & primary) != 0) + ((v & secondary) != 0);
    // Up flips secondary; when that clears it, primary is set, so level 1 goes to 2. Example: v =
    // 32 gives 32 ^ 32 = 0, then 0 | 4 = 4, level 2.
    if (up && level < 3) {
        v ^= secondary;
        if (!(v & secondary)) v |= primary;
        g.SetPalette(colour, v);
    } else if (!up && level > 0) {
        // Down flips secondary; when that sets it, primary is cleared, so level 2 goes to 1.
        // Example: v = 4 gives 36, then 36 & ~4 = 32, level 1.
        v ^= secondary;
        if (v & secondary) v &= ~primary;
        g.SetPalette(colour, v);
    }
    // The chosen entry is written even when the level was already at its end, taking the device
    // value as it stands.
    d.palette[static_cast<size_t>(colour)][kChosen] = static_cast<uint8_t>(v);
}

void PaletteLevelCommand(Context& ctx, int index) {
    // Six hotspots from 22: n / 2 is the channel and an even n means up, so 22 is red up, 23 red
    // down and 27 blue down.
    const int n = index - 22;
    PressHotspot(ctx, index);
    AdjustPaletteLevel(ctx, n / 2, n % 2 == 0);
    AwaitRelease(ctx, index);
    ShowPaletteLevels(ctx, ctx.drawState.colour[kChosen]);
}

void LineFillTextCommand(Context& ctx, int index) {
    DrawState& d = ctx.drawState;
    PressHotspot(ctx, index);
    auto showLine = [&] { ShowLineSettings(ctx, d.lineStyle[kChosen], d.lineThickness[kChosen], d.linePattern[kChosen]); };
    auto showFill = [&] { ShowFillSettings(ctx, d.fillStyle[kChosen], d.fillColour[kChosen], d.fillPattern[kChosen]); };
    auto showText = [&] { ShowTextSettings(ctx, d.font[kChosen], d.charSize[kChosen], d.textDirection[kChosen]); };
    // 28 toggles the write mode between 0 and 1.
    if (index == 28) {
        const int old = d.writeMode[kChosen];
        d.writeMode[kChosen] = static_cast<uint8_t>(1 - old);
        ShowWriteMode(ctx, old, d.writeMode[kChosen]);
    } else if (index == 29) {
        // The line style cycles 0, 1, 2, 3, 4 and back to 0.
        d.lineStyle[kChosen] = static_cast<uint8_t>(d.lineStyle[kChosen] + 1 == 5 ? 0 : d.lineStyle[kChosen] + 1);
        showLine();
    } else if (index == 30) {
        d.lineThickness[kChosen] = d.lineThickness[kChosen] == 1 ? 3 : 1;
        showLine();
    } else if (index >= 31 && index <= 46) {
        // Each of the 16 cells 31 to 46 flips one bit of the user pattern, cell 31 being bit 0,
        // and also selects line style 4, the user-defined style.
        d.lineStyle[kChosen] = 4;
        d.linePattern[kChosen] = static_cast<uint16_t>(d.linePattern[kChosen] ^ (1u << (index - 31)));
        showLine();
    } else if (index == 47) {
        // The fill style steps down to 0 at the least and up to 12 at most.
        if (d.fillStyle[kChosen] > 0) --d.fillStyle[kChosen];
        showFill();
    } else if (index == 48) {
        if (d.fillStyle[kChosen] < 12) ++d.fillStyle[kChosen];
        showFill();
    } else if (index >= 49 && index <= 112) {
        // The 64 cells 49 to 112 flip one bit of the 8 by 8 pattern and select style 12, the user
        // fill. n / 8 is the row and n % 8 the bit, so cell 49 is bit 0 of row 0.
        const int n = index - 49;
        d.fillStyle[kChosen] = 12;
        auto& row = d.fillPattern[kChosen][static_cast<size_t>(n / 8)];
        row = static_cast<uint8_t>(row ^ (1u << (n % 8)));
        showFill();
    } else if (index == kFontHotspot) {
        // The font cycles 0 to 10, the size steps between 1 and 10, and the direction toggles
        // between 0 and 1.
        d.font[kChosen] = static_cast<uint8_t>(d.font[kChosen] + 1 == 11 ? 0 : d.font[kChosen] + 1);
        showText();
    } else if (index == 130) {
        if (d.charSize[kChosen] > 1) --d.charSize[kChosen];
        showText();
    } else if (index == 131) {
        if (d.charSize[kChosen] < 10) ++d.charSize[kChosen];
        showText();
    } else if (index == kDirectionHotspot) {
        d.textDirection[kChosen] = static_cast<uint8_t>(1 - d.textDirection[kChosen]);
        showText();
    }
    AwaitRelease(ctx, index);
}

void ToolCommand(Context& ctx, int index) {
    const int t = index - kFirstToolHotspot;
    // Clicking the tool that is already current does nothing: no frame change and no sound.
    if (t == ctx.currentTool) return;
    const ClickPoint click(ctx);
    // The old tool's button is raised before the new one is sunk.
    RaiseHotspot(ctx, kFirstToolHotspot + ctx.currentTool);
    ctx.currentTool = t;
    PressHotspot(ctx, index);
    // Choosing the text tool asks for the text at once and keeps the entered line in placeText.
    if (t == kTextTool) {
        HidePointer(ctx);
        ctx.placeText = PromptLine(ctx, "Enter text:");
        click.Return(ctx);
        ShowPointer(ctx);
        ctx.shownHint = kNoHint;
    }
}

}  // namespace qm
