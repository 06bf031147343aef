// The two fixed screens: the help panel of F1 on the menu screen, and the title picture
// that start-up shows while the menu screen is prepared.
#pragma once

#include <string_view>

namespace qm {

struct Context;

// The program's name and version as the title and the help panel show them.
constexpr std::string_view kProgramName = "Quillmap";
constexpr std::string_view kVersionText = "Version 1.10";

// Draws the help panel (the pointer hidden meanwhile).
void DrawHelpPanel(Context& ctx);

// The help panel over the middle of the menu screen; waits for a key or a click, then
// removes the panel and waits until the buttons are up.
void ShowHelp(Context& ctx);

// The title picture on the active page.
void DrawTitleScreen(Context& ctx);

}  // namespace qm
