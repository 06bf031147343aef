/*
 * Provides the blocking input loops of the status line and the menu fields: a free-text prompt, a
 * yes/no question, an uppercase field entry and a pick among x ranges. Every loop polls the mouse
 * on each pass, since the poll also reads the host's events. The two text entries draw a spinner
 * after the cursor, which Spinner redraws only when the clock's hundredths change. They return
 * what was typed on Enter and on Escape alike, and they stop early when a window-close request is
 * pending; in that case the question answers no.
 */
#include "editor/dialogs.h"

#include <cctype>
#include <string>

#include "context.h"
#include "editor/pointer.h"
#include "platform/keyboard.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// Each character cell is 8 pixels wide; field positions and the prompt's cursor are counted in
// these cells.
constexpr int kCharWidth = 8;
constexpr int kFieldLeft = 331, kFieldRight = 449, kFieldTextX = 335;
// The field shows 13 characters; longer input scrolls so that its last 13 are shown.
constexpr size_t kFieldChars = 13;
constexpr int kFieldLastCellX = 442;

void Click(Context& ctx) { ClickSound(ctx.machine, ctx.settings.adlibInUse); }

// The spinner: redrawn only when the clock's hundredths changed since the last redraw.
struct Spinner {
    // -1 matches no clock value, so the first Turn always draws.
    int lastHundredths = -1;

    // Redraws the cursor cell when the hundredths changed; erase is the cell's bar.
    template <typename Erase>
    void Turn(Context& ctx, int x, int y, Erase erase) {
        int h = 0, mi = 0, s = 0, hundredths = 0;
        ctx.machine.GetTime(h, mi, s, hundredths);
        // Skipping unchanged hundredths keeps the loop from redrawing the cell on every poll.
        if (hundredths == lastHundredths) return;
        lastHundredths = hundredths;
        GraphicsDevice& g = ctx.machine.gfx;
        erase();
        const char c[2] = {SpinnerChar(hundredths), 0};
        g.OutTextXY(x, y, c);
    }
};

// One key if one is waiting, after a poll of the mouse (every waiting loop polls it, and
// the poll reads the host's events). Returns false when none is waiting.
bool NextKey(Context& ctx, uint8_t& key) {
    PollMouse(ctx);
    if (!KeyWaiting(ctx)) return false;
    key = ctx.machine.ReadKey();
    return true;
}

// The second byte of an extended key, when it is there.
void SkipExtended(Context& ctx) {
    if (KeyWaiting(ctx)) ctx.machine.ReadKey();
}

void WaitForLeftUp(Context& ctx) {
    do PollMouse(ctx);
    while (ctx.mouse.left);
}

}  // namespace

char SpinnerChar(int hundredths) {
    static constexpr char kFaces[4] = {'-', '\\', '|', '/'};
    // The double modulo keeps a negative value in 0 to 19, and each face lasts 5 hundredths: 37
    // gives phase 17 and '/', and 0 to 4 give '-'.
    const int phase = ((hundredths % 20) + 20) % 20;
    return kFaces[phase / 5];
}

std::string PromptLine(Context& ctx, std::string_view prompt) {
    GraphicsDevice& g = ctx.machine.gfx;
    // Blanks the status line with the current fill style before the prompt is shown.
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    g.MoveTo(0, 0);
    g.OutText(prompt);
    std::string s;
    Spinner spinner;
    uint8_t k = 0;
    while (k != kKeyEnter && k != kKeyEscape) {
        // A close request ends the entry as Enter does, so that the question can follow.
        if (ctx.quitRequested) break;
        if (NextKey(ctx, k)) {
            // Backspace redraws the whole line, so that the removed character's cell is cleared
            // along with the rest.
            if (k == kKeyBackspace) {
                if (!s.empty()) s.pop_back();
                g.Bar(0, 0, 639, 8);
                g.MoveTo(0, 0);
                g.OutText(prompt);
                g.OutText(s);
                Click(ctx);
            } else if (k == 0) {
                SkipExtended(ctx);
            } else if (k >= 32) {
                // Other characters below 32 are ignored, and the text stops growing at
                // kMaxPromptLength.
                if (s.size() < kMaxPromptLength) s.push_back(static_cast<char>(k));
                // x is the right edge of the last character: with a 6-character prompt and "AB"
                // typed it is 64, so the new character is drawn in the cell from 56 to 64.
                const int x = kCharWidth * static_cast<int>(prompt.size() + s.size());
                g.Bar(x - kCharWidth, 0, x, 7);
                g.MoveTo(x - kCharWidth, 0);
                const char c[2] = {static_cast<char>(k), 0};
                g.OutText(c);
                Click(ctx);
            }
        }
        const int x = kCharWidth * static_cast<int>(prompt.size() + s.size());
        // The spinner sits just after the text, and its erase bar is 16 pixels wide.
        spinner.Turn(ctx, x, 0, [&] { g.Bar(x, 0, x + 16, 7); });
    }
    return s;
}

bool AskYesNo(Context& ctx, std::string_view question) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    g.OutTextXY(0, 0, std::string(question) + "  [Y/N]");
    // a is the x of the "Y" in "[Y/N]" (the question, two spaces and the bracket, at 8 pixels
    // each) and b is that of the "]"; for a 20-character question a is 184 and b is 208.
    const int a = kCharWidth * static_cast<int>(question.size()) + 24;
    const int b = a + 24;
    SetPointerLimits(ctx, a, b, 0, 8);
    // The pointer starts at b, on neither answer, and the left button must come up first, so the
    // press that led here does not answer.
    SetPointerPosition(ctx, b, 8);
    WaitForLeftUp(ctx);
    ShowPointer(ctx);
    int answer = -1;
    uint8_t k = 0;
    while (answer < 0) {
        if (KeyWaiting(ctx)) k = ctx.machine.ReadKey();
        PollMouse(ctx);
        if (ctx.mouse.left) {
            // Only a press on the Y cell (x below a + 8) or at the right end (x above b - 8)
            // answers; a press on the slash does nothing.
            if (ctx.mouse.x < a + 8) answer = 1;
            if (ctx.mouse.x > b - 8) answer = 0;
        }
        if (k == 'n' || k == 'N') answer = 0;
        // Keys are tested after the mouse and win when both arrive in one pass; k keeps the last
        // key read, so any other key leaves the question open.
        if (k == 'y' || k == 'Y') answer = 1;
        // A request to close the window answers no: it asks its own question next.
        if (answer < 0 && ctx.quitRequested) answer = 0;
    }
    Click(ctx);
    return answer == 1;
}

std::string FieldInput(Context& ctx, int y, char firstKey) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.Bar(kFieldLeft, y + 1, kFieldRight, y + 9);
    g.MoveTo(kFieldTextX, y + 2);
    std::string s;
    // firstKey, the key that opened the field, is handled before any key is read, as if it had
    // just been typed.
    bool firstPending = firstKey != 0;
    Spinner spinner;
    auto redrawTail = [&] {
        g.Bar(kFieldLeft, y + 2, kFieldRight, y + 9);
        g.MoveTo(kFieldTextX, y + 2);
        g.OutText(s.size() <= kFieldChars ? s : s.substr(s.size() - kFieldChars));
    };
    auto cursorX = [&] {
        // With 13 or more characters the cursor stays in the fixed last cell; with 5 it is at x
        // 375.
        return s.size() < kFieldChars ? kCharWidth * static_cast<int>(s.size()) + kFieldTextX : kFieldLastCellX;
    };
    auto eraseCursor = [&] {
        const int x = cursorX();
        if (s.size() < kFieldChars)
            g.Bar(x, y + 1, x + 16, y + 8);
        else
            g.Bar(kFieldLastCellX, y + 1, kFieldRight, y + 8);
    };
    uint8_t k = 0;
    while (k != kKeyEnter && k != kKeyEscape) {
        if (ctx.quitRequested) break;
        bool got = false;
        if (firstPending) {
            k = static_cast<uint8_t>(firstKey);
            firstPending = false;
            got = true;
        } else {
            got = NextKey(ctx, k);
        }
        if (got) {
            // Every key is uppercased, so the field holds only capitals; Backspace and Enter are
            // not changed by it.
            k = static_cast<uint8_t>(std::toupper(k));
            if (k == kKeyBackspace) {
                if (!s.empty()) {
                    s.pop_back();
                    redrawTail();
                    Click(ctx);
                }
            } else if (k == 0) {
                SkipExtended(ctx);
            } else if (k >= 32) {
                if (s.size() < kMaxPromptLength) s.push_back(static_cast<char>(k));
                // Until the field is full only the new cell is drawn; after that the tail is
                // redrawn, shifted one cell.
                if (s.size() <= kFieldChars) {
                    const int x = kCharWidth * static_cast<int>(s.size()) + kFieldTextX;
                    g.Bar(x - kCharWidth, y + 1, x, y + 9);
                    g.MoveTo(x - kCharWidth, y + 2);
                    const char c[2] = {static_cast<char>(k), 0};
                    g.OutText(c);
                } else {
                    redrawTail();
                }
                Click(ctx);
            }
        }
        spinner.Turn(ctx, cursorX(), y + 2, eraseCursor);
    }
    // The spinner is erased on exit, whether Enter, Escape or a close request ended the entry.
    eraseCursor();
    ShowPointer(ctx);
    return s;
}

int ChoiceBar(Context& ctx, std::string_view text, int xMin, int xMax, int startX, std::span<const Choice> choices,
              bool freshPress) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    g.OutTextXY(0, 0, text);
    ShowPointer(ctx);
    // The pointer is confined to the status line between xMin and xMax, so only x is tested below.
    SetPointerLimits(ctx, xMin, xMax, 0, 9);
    SetPointerPosition(ctx, startX, 9);
    WaitForLeftUp(ctx);
    if (freshPress) {
        do PollMouse(ctx);
        while (!ctx.mouse.left);
    }
    for (;;) {
        PollMouse(ctx);
        if (!ctx.mouse.left) continue;
        // Returns only on a left press inside a choice's x range, and the lowest index wins where
        // ranges overlap; with no choice in reach it keeps polling.
        for (size_t i = 0; i < choices.size(); ++i)
            if (ctx.mouse.x >= choices[i].x1 && ctx.mouse.x <= choices[i].x2) return static_cast<int>(i);
    }
}

}  // namespace qm
