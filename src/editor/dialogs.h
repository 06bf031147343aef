// The questions the editor asks in the status line (the top nine pixel rows), without a
// window: a line of free text, a yes-or-no question, the text field of the file selector,
// and the choice bars of bracketed words. All of them draw with the 8 x 8 bitmap font on
// the active page and fill with the fill style in force when they start.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qm {

struct Context;

// The longest text a prompt returns.
constexpr size_t kMaxPromptLength = 255;

// The prompt followed by the typed text; Enter or Escape ends the entry and both return
// the text. The pointer is left as it is: the caller hides it before and shows it after.
std::string PromptLine(Context& ctx, std::string_view prompt);

// The question followed by "  [Y/N]"; answered by Y or N or a click on either letter.
// The pointer stays confined to the "[Y/N]" span: the caller restores its limits.
bool AskYesNo(Context& ctx, std::string_view question);

// The 13-character text field from x 331 to 449, rows y + 1 to y + 9, scrolling to show
// the end of longer text; typed letters become upper case. firstKey (0 for none) is taken
// as if typed first. Enter or Escape ends the entry; both return the text.
std::string FieldInput(Context& ctx, int y, char firstKey);

// One choice of a choice bar: the pixel columns from its first letter through its closing
// bracket, both included.
struct Choice {
    int x1, x2;
};

// A choice bar: the text in the status line, the pointer confined to [xMin, xMax] in rows
// 0 to 9 and put at (startX, 9). Waits for the button to be up (and, with freshPress, for
// a new press), then returns the position in choices of the one pressed. The caller
// restores the pointer limits and position.
int ChoiceBar(Context& ctx, std::string_view text, int xMin, int xMax, int startX, std::span<const Choice> choices,
              bool freshPress);

// The choice bars of the text window and the sound effects.
constexpr std::string_view kScreenSizeBar = "Select screen size:  [80x43] [91x43] [80x25] [91x25] [40x25]";
constexpr Choice kScreenSizeChoices[] = {{174, 214}, {238, 278}, {302, 342}, {366, 406}, {430, 470}};
constexpr std::string_view kLongLinesBar = "Long lines: [WRAP] [CHOP]";
constexpr Choice kLongLinesChoices[] = {{104, 136}, {158, 192}};  // WRAP (value 1), CHOP (value 0)
constexpr std::string_view kSoundBar = "Select sound:  [BEEP] [BLIP] [MUSIC] [ALARM] [PHASER] [REVPHASER]";
constexpr Choice kSoundChoices[] = {{128, 160}, {184, 216}, {240, 280}, {304, 344}, {368, 416}, {440, 512}};

// The text cursor shown while a dialog waits for keys: "-", "\", "|", "/" by the
// hundredths of the clock.
char SpinnerChar(int hundredths);

}  // namespace qm
