// Icon files: "1W" writes the clipboard's block to one, "1I" draws one and may load it
// into the clipboard.
//
// A scene is input from anyone, and these are the only commands that name files, so
// replay holds them to safe forms:
// - Only a bare file name is used (IsBareFileName); any other name is passed over
//   silently, as an unusable path is.
// - "1W" writes only in the program's directory, never through a symbolic link and
//   never to anything but an ordinary file, and not at all when the scene is only being
//   rendered. The DOS attribute test still applies, so read-only and hidden files (names
//   starting with ".") are left alone.
// - Only ordinary files are read as icons (never a directory or a pipe).
// A file shorter than its four header bytes loaded with the clipboard flag leaves the
// clipboard empty: the clipboard never holds a block without its dimensions.
//
// From the menu, the user names the files. "1W" writes under the typed name and
// extension, any extension, but always in the program's directory: a directory typed
// with the name is dropped, so no answer writes anywhere else (and the same link, file
// type and attribute tests apply). "1I" looks up the typed name and extension alone, in
// the two places replay looks, so the scene finds again what the editor found.
#include "objects/icons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <span>
#include <utility>

#include "context.h"
#include "editor/dialogs.h"
#include "editor/pointer.h"
#include "objects/clipboard.h"
#include "platform/dos.h"
#include "scene/meganum.h"
#include "scene/scene.h"
#include "sound/adlib.h"

namespace qm {

namespace {

constexpr uint8_t kRefusedAttributes =
    dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kVolumeId | dos::kDirectory;

// The text of a command from the byte after the cursor to its end.
std::string RestOfCommand(CommandBuffer& buffer) {
    std::string text;
    AdvanceCursor(buffer);
    while (HasMore(buffer)) {
        text += static_cast<char>(CurrentByte(buffer));
        AdvanceCursor(buffer);
    }
    return text;
}

// The existing ordinary file a user's path names, as the host spells it.
std::optional<std::string> ExistingFile(const std::string& path) {
    const auto resolved = dos::ResolvePath(path);
    if (!resolved) return std::nullopt;
    struct stat st {};
    if (::stat(resolved->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return resolved;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes bytes to the file of that bare name in the program's directory: an existing
// entry spelled in another case is the same file, as on DOS. False, with nothing
// written, when the target is a link, not an ordinary file, or fails the attribute test.
bool WriteInProgramDir(const std::string& name, std::span<const uint8_t> bytes) {
    const auto dir = dos::ResolvePath(dos::ProgramDir());  // ends in "/"
    if (!dir) return false;
    std::string target = *dir + name;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (const auto existing = dos::ResolvePath(target)) target = *existing;
    }
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;  // links too

    uint8_t attributes = 0;
    const int error = dos::GetFAttr(target, attributes);
    if (error >= dos::kPathNotFound) return false;
    if (error == dos::kOk && (attributes & kRefusedAttributes) != 0) return false;

    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, bytes);
    if (::close(fd) != 0) ok = false;
    return ok;
}

// A message in the status line of the menu screen, white on black.
void StatusLine(Context& ctx, const std::string& text) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetFillStyle(SolidFill, 0);
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    g.OutTextXY(0, 0, text);
}

// The name and extension of what a user typed, any directory or drive dropped.
std::string NameAndExtension(const std::string& typed) {
    const dos::PathParts parts = dos::FSplit(typed);
    return parts.name + parts.ext;
}

// "1W" from the menu: the clipboard is written under the name typed, in the program's
// directory whatever directory was typed with it; ".icn" is added to a name without an
// extension.
void CaptureWriteIcon(Context& ctx) {
    HidePointer(ctx);
    std::string name = NameAndExtension(PromptLine(ctx, "Filename:"));
    if (dos::FSplit(name).ext.empty() && IsBareFileName(name)) name += ".icn";
    const Clipboard& clipboard = ctx.clipboard;
    const size_t length = std::min<size_t>(clipboard.size, clipboard.image.size());
    if (!IsBareFileName(name) || !WriteInProgramDir(name, std::span<const uint8_t>(clipboard.image.data(), length))) {
        ErrorSound(ctx.machine, ctx.settings.adlibInUse);
        StatusLine(ctx, "Write error.");
    } else {
        CommandBuffer& b = ctx.scene.buffer;
        AppendText(b, "!|1W0");
        AppendText(b, name);
        OpenCommand(ctx.scene);
        SuccessSound(ctx.machine, ctx.settings.adlibInUse);
        ctx.shownHint = kNoHint;
    }
    ShowPointer(ctx);
}

// "1I" from the menu (which hides the cursor around it): the icon file typed, looked up
// by its name and extension alone, follows the mouse as an outline and is drawn where
// the left button is pressed, in the write mode chosen, and loaded into the clipboard
// too when the user asks.
void CaptureLoadIcon(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    MouseState& m = ctx.mouse;
    const std::string typed = PromptLine(ctx, "Filename:");
    g.SetFillStyle(SolidFill, 0);
    g.Bar(0, 0, 639, 8);
    std::string name = NameAndExtension(typed);
    const std::string ext = dos::FSplit(name).ext;
    if (ext.empty()) name += ".icn";
    const std::optional<std::string> path = FindIconFile(ctx, name);
    std::optional<std::vector<uint8_t>> block;
    if (path) block = ReadIconFile(*path);
    uint16_t w = 0, h = 0;
    if (!block || !IconDimensions(*block, w, h)) {
        g.SetColor(15);
        g.OutTextXY(0, 0, "Error:  File " + ctx.settings.iconPath + name + " not found.");
        ErrorSound(ctx.machine, ctx.settings.adlibInUse);
        SetPointerLimits(ctx, 0, 639, 9, 349);
        return;
    }
    const GraphicsViewport& vp = ctx.text.viewport;
    if (static_cast<uint16_t>(639 - vp.left) < w) {
        HidePointer(ctx);
        g.SetColor(15);
        g.OutTextXY(0, 0, "The icon is to wide to fit into the graphic viewport.");
        do PollMouse(ctx);
        while (m.left);
        ShowPointer(ctx);
        SetPointerLimits(ctx, 0, 639, 9, 349);
        return;
    }
    ShowPointer(ctx);
    const char flag = AskYesNo(ctx, "Copy icon to the clipboard?") ? '1' : '0';
    HidePointer(ctx);
    g.Bar(0, 0, 639, 8);
    ShowPointer(ctx);
    const int operation = ChoosePutMode(ctx);
    HidePointer(ctx);

    EnterScenePage(ctx);
    ctx.editorMode = 0;
    const int xMax = vp.right + w > 639 ? 639 - w : vp.right;
    SetPointerLimits(ctx, vp.left, xMax, vp.top, vp.bottom);
    g.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    do PollMouse(ctx);
    while (m.left);
    int px = m.x, py = m.y;
    while (!m.left) {
        px = m.x, py = m.y;
        g.Rectangle(px, py, px + w, py + h);
        do PollMouse(ctx);
        while (m.x == px && m.y == py && !m.left);
        g.Rectangle(px, py, px + w, py + h);
    }
    do PollMouse(ctx);
    while (m.left);

    g.PutImage(px, py, *block, operation);
    if (flag == '1') {
        Clipboard& clipboard = ctx.clipboard;
        ClearClipboard(clipboard);
        clipboard.size = static_cast<uint16_t>(block->size());  // at most kIconFileCap
        clipboard.width = w;
        clipboard.height = h;
        clipboard.image = std::move(*block);
    }
    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|1I");
    for (const int v : {px, py, operation}) AppendMega2(b, static_cast<unsigned>(v));
    AppendByte(b, static_cast<uint8_t>(flag));
    AppendText(b, "10");
    AppendText(b, ext == ".icn" || ext.empty() ? dos::FSplit(name).name : name);
    OpenCommand(ctx.scene);
    ReturnToMenuPages(ctx);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadIconFile(const std::string& path) {
    const auto file = ExistingFile(path);
    if (!file) return std::nullopt;
    return dos::ReadFileBytes(*file, kIconFileCap);
}

bool IconDimensions(const std::vector<uint8_t>& block, uint16_t& widthMinusOne, uint16_t& heightMinusOne) {
    if (block.size() < 4) return false;
    widthMinusOne = static_cast<uint16_t>(block[0] | block[1] << 8);
    heightMinusOne = static_cast<uint16_t>(block[2] | block[3] << 8);
    return true;
}

std::optional<std::string> FindIconFile(const Context& ctx, const std::string& name) {
    if (!IsBareFileName(name)) return std::nullopt;
    std::string file = name;
    if (dos::FSplit(name).ext.empty()) file += ".icn";
    if (auto found = ExistingFile(dos::ProgramDir() + file)) return found;
    // An empty icon directory leaves the bare name, found in the current directory.
    return ExistingFile(ctx.settings.iconPath + file);
}

bool IsBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A colon is how a drive is named ("C:x.icn"); DOS names never hold one otherwise.
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

// "1W": a reserved character, then the file name to the end of the command. Replay
// uses the name as it stands, without a default extension.
bool HasIconExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".icn";
}

void WriteIconCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureWriteIcon(ctx);
        return;
    }
    if (ctx.renderOnly) return;     // a render writes no file but its picture
    const Clipboard& clipboard = ctx.clipboard;
    if (clipboard.size == 0) return;
    CommandBuffer& buffer = ctx.scene.buffer;
    AdvanceCursor(buffer);  // the reserved character
    const std::string name = RestOfCommand(buffer);
    if (!IsBareFileName(name)) return;
    // A scene may only write icon files: any other name could replace the program's
    // own files (its configuration, its scenes) in its directory.
    if (!HasIconExtension(name)) return;
    const size_t length = std::min<size_t>(clipboard.size, clipboard.image.size());
    WriteInProgramDir(name, std::span<const uint8_t>(clipboard.image.data(), length));
}

// "1I": x, y, the operation, the clipboard flag, two reserved digits, then the file
// name to the end of the command.
void LoadIconCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureLoadIcon(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    const int x = ReadMega2(buffer);
    const int y = ReadMega2(buffer);
    int operation = ReadMega2(buffer);
    if (operation > 4) operation = CopyPut;
    AdvanceCursor(buffer);
    const uint8_t flag = HasMore(buffer) ? CurrentByte(buffer) : 0;
    ReadMega2(buffer);  // reserved
    const std::string name = RestOfCommand(buffer);
    if (!IsBareFileName(name)) return;

    const auto path = FindIconFile(ctx, name);
    if (!path) return;
    auto block = ReadIconFile(*path);
    if (!block) return;
    ctx.machine.gfx.PutImage(x, y, *block, operation);

    if (flag != '1') return;
    Clipboard& clipboard = ctx.clipboard;
    ClearClipboard(clipboard);
    uint16_t width = 0, height = 0;
    if (!IconDimensions(*block, width, height)) return;
    clipboard.size = static_cast<uint16_t>(block->size());  // at most kIconFileCap
    clipboard.width = width;
    clipboard.height = height;
    clipboard.image = std::move(*block);
}

}  // namespace qm
