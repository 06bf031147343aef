// The drawing attributes, each held twice: the value in effect (what the replayed or
// emitted commands have set) and the value chosen on the menu screen; the seven state
// commands "c", "W", "=", "S", "s", "a" and "Q"; and the per-scene reset.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics_device.h"

namespace qm {

struct Context;

constexpr int kInEffect = 0;
constexpr int kChosen = 1;

template <typename T>
using Halves = std::array<T, 2>;

struct DrawState {
    Halves<uint8_t> colour{15, 15};
    Halves<uint8_t> fillColour{15, 15};
    Halves<uint8_t> writeMode{0, 0};
    Halves<uint8_t> lineStyle{0, 0};
    Halves<uint8_t> lineThickness{1, 1};
    Halves<uint8_t> fillStyle{1, 1};
    Halves<uint8_t> font{0, 0};
    Halves<uint8_t> charSize{1, 1};
    Halves<uint8_t> textDirection{0, 0};
    Halves<uint16_t> linePattern{0, 0};
    Halves<FillPatternType> fillPattern{};
    std::array<Halves<uint8_t>, 16> palette{};  // palette[i][half]

    // Set when no command has set the attribute since the last reset: the next capture
    // emits its command even when the halves agree.
    bool forceColour = true, forceLine = true, forceWriteMode = true, forceFill = true, forceText = true;
};

// The per-scene reset of one half: every attribute to its default, all force flags set,
// and the per-scene state of the other parts (text window, viewport, and what later
// parts add) back to its start.
void ResetDrawState(Context& ctx, int half);
// Chosen := in effect, for every attribute, pattern row and palette entry.
void AdoptSceneState(Context& ctx);
// Puts the chosen values on the device (entering the drawing screen).
void ApplyChosenState(Context& ctx);
// Puts the fill in effect back on the device (the user pattern when its style is 12).
void RestoreFillInEffect(Context& ctx);
// Records the palette entries whose chosen value differs from the value in effect: one
// "Q" for more than four, otherwise one "a" each.
void EmitPaletteChanges(Context& ctx);

// The state commands, dual-mode: they replay from the command buffer in playback mode
// and follow the emit-if-changed rule otherwise.
void ColourCommand(Context& ctx);         // "c"
void WriteModeCommand(Context& ctx);      // "W"
void LineStyleCommand(Context& ctx);      // "="
void FillStyleCommand(Context& ctx);      // "S"
void FillPatternCommand(Context& ctx);    // "s"
void PaletteEntryCommand(Context& ctx);   // "a"
void PaletteCommand(Context& ctx);        // "Q"

}  // namespace qm
