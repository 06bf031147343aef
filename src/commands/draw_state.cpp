/*
 * Keeps two halves of every drawing attribute, the one the user has chosen (kChosen) and the one
 * in effect on the device and in the recorded scene (kInEffect), and turns the difference between
 * them into state commands. Each command function has two paths: in playback it reads its
 * parameters from the scene buffer into the in-effect half and the device; otherwise it records a
 * command only when the chosen value differs from the one in effect or a force flag is set. The
 * capture path's recorded commands end with CloseStateCommand, so the tool's own command that
 * follows starts fresh.
 */
#include "commands/draw_state.h"

#include "context.h"
#include "editor/pointer.h"
#include "scene/meganum.h"

namespace qm {

namespace {

DrawState& State(Context& ctx) { return ctx.drawState; }

// After a state command has been recorded: store it and open the tool's command again.
void CloseStateCommand(Context& ctx) {
    // Stores the state command just appended, then begins the next command with the "!|"
    // separator.
    OpenCommand(ctx.scene);
    AppendText(ctx.scene.buffer, "!|");
}

}  // namespace

void RestoreFillInEffect(Context& ctx) {
    const DrawState& d = ctx.drawState;
    GraphicsDevice& g = ctx.machine.gfx;
    // Styles from UserFill up go back through the stored pattern, since a style of UserFill alone
    // does not restore the pattern rows.
    if (d.fillStyle[kInEffect] >= UserFill)
        g.SetFillPattern(d.fillPattern[kInEffect], d.fillColour[kInEffect]);
    else
        g.SetFillStyle(d.fillStyle[kInEffect], d.fillColour[kInEffect]);
}

namespace {

// "s" in capture mode, reached from "S" when the fill style in effect is the user's.
void CaptureFillPattern(Context& ctx) {
    DrawState& d = State(ctx);
    // The chosen pattern becomes the one in effect even when only the rows differ, which is why
    // FillStyleCommand also compares patterns.
    d.fillPattern[kInEffect] = d.fillPattern[kChosen];
    ctx.machine.gfx.SetFillPattern(d.fillPattern[kInEffect], d.fillColour[kInEffect]);
    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, 's');
    // Every pattern row goes out as a two-digit parameter, then the fill colour as the last one.
    for (uint8_t row : d.fillPattern[kInEffect]) AppendMega2(b, row);
    AppendLastMega(b, d.fillColour[kInEffect], ctx.settings.compactParams);
    CloseStateCommand(ctx);
}

// Palette changes get their own undo mark; clearing pendingUndoMark keeps a second mark from being
// set for the same change.
void MarkUndoForPaletteChanges(Context& ctx) {
    SetUndoMark(ctx.scene);
    ctx.pendingUndoMark = false;
}

}  // namespace

// Resets only the given half of the attributes and palette, but the force flags, text window, text
// block, clipboard and regions are reset whichever half is given.
void ResetDrawState(Context& ctx, int half) {
    DrawState& d = State(ctx);
    d.colour[half] = 15;
    d.fillColour[half] = 15;
    d.writeMode[half] = 0;
    d.lineStyle[half] = 0;
    d.lineThickness[half] = 1;
    d.fillStyle[half] = 1;
    d.font[half] = 0;
    d.charSize[half] = 1;
    d.textDirection[half] = 0;
    d.linePattern[half] = 0;
    d.fillPattern[half].fill(0);
    for (int i = 0; i < 16; ++i) d.palette[i][half] = static_cast<uint8_t>(kDefaultPalette.colors[i]);
    // With every force flag set, the first tool after a reset records all its state commands even
    // when chosen and in effect already agree.
    d.forceColour = d.forceLine = d.forceWriteMode = d.forceFill = d.forceText = true;
    // The per-scene state of the other parts.
    ResetTextWindow(ctx);
    ResetTextBlock(ctx);
    ResetButtons(ctx, half);
    ClearClipboard(ctx.clipboard);
    ctx.regions.regionCount = 0;
}

// Copies every in-effect value into the chosen half, so the next tool records nothing until the
// user picks something different.
void AdoptSceneState(Context& ctx) {
    DrawState& d = State(ctx);
    for (auto* pair : {&d.colour, &d.fillColour, &d.writeMode, &d.lineStyle, &d.lineThickness, &d.fillStyle, &d.font,
                       &d.charSize, &d.textDirection})
        (*pair)[kChosen] = (*pair)[kInEffect];
    d.linePattern[kChosen] = d.linePattern[kInEffect];
    d.fillPattern[kChosen] = d.fillPattern[kInEffect];
    for (auto& entry : d.palette) entry[kChosen] = entry[kInEffect];
}

// Puts the chosen half on the device without recording anything and without touching the in-effect
// half.
void ApplyChosenState(Context& ctx) {
    const DrawState& d = State(ctx);
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetColor(d.colour[kChosen]);
    g.SetLineStyle(d.lineStyle[kChosen], d.linePattern[kChosen], d.lineThickness[kChosen]);
    SetWriteModeTracked(ctx, d.writeMode[kChosen]);
    // The pattern first: the style refuses 12 and then leaves the user pattern in force.
    g.SetFillPattern(d.fillPattern[kChosen], d.fillColour[kChosen]);
    g.SetFillStyle(d.fillStyle[kChosen], d.fillColour[kChosen]);
    g.SetTextStyle(d.font[kChosen], d.textDirection[kChosen], d.charSize[kChosen]);
}

void EmitPaletteChanges(Context& ctx) {
    const DrawState& d = State(ctx);
    int changed = 0;
    // Counts the entries whose chosen value differs from the one in effect; with none, nothing is
    // recorded.
    for (const auto& entry : d.palette) changed += entry[kChosen] != entry[kInEffect];
    if (changed == 0) return;
    // Playback is switched off for the call so that the command takes its recording path, then
    // restored.
    const bool keep = ctx.playbackMode;
    ctx.playbackMode = false;
    // More than four changes record one "Q" with all sixteen entries; one to four record one "a"
    // per changed entry.
    if (changed > 4)
        PaletteCommand(ctx);
    else
        PaletteEntryCommand(ctx);
    ctx.playbackMode = keep;
}

// --- "c" ---------------------------------------------------------------------------------

void ColourCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    // The number given to NormaliseLastParam matches the command's full width with two digits per
    // parameter: "!|c" plus two digits is 5.
    if (ctx.playbackMode) {
        d.colour[kInEffect] = static_cast<uint8_t>(ReadMega2(b));
        d.forceColour = false;
        ctx.machine.gfx.SetColor(d.colour[kInEffect]);
        NormaliseLastParam(ctx.scene, 5, ctx.settings.compactParams);
        return;
    }
    // Skipped when the colours already agree and no reset has forced it; the device colour is left
    // to the caller here.
    if (d.colour[kChosen] == d.colour[kInEffect] && !d.forceColour) return;
    d.colour[kInEffect] = d.colour[kChosen];
    d.forceColour = false;
    AppendByte(b, 'c');
    AppendLastMega(b, d.colour[kInEffect], ctx.settings.compactParams);
    CloseStateCommand(ctx);
}

// --- "W" ---------------------------------------------------------------------------------

void WriteModeCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    if (ctx.playbackMode) {
        d.writeMode[kInEffect] = static_cast<uint8_t>(ReadMega2(b));
        d.forceWriteMode = false;
        SetWriteModeTracked(ctx, d.writeMode[kInEffect]);
        NormaliseLastParam(ctx.scene, 5, ctx.settings.compactParams);
        return;
    }
    if (d.writeMode[kChosen] == d.writeMode[kInEffect] && !d.forceWriteMode) return;
    d.writeMode[kInEffect] = d.writeMode[kChosen];
    d.forceWriteMode = false;
    AppendByte(b, 'W');
    AppendLastMega(b, d.writeMode[kInEffect], ctx.settings.compactParams);
    CloseStateCommand(ctx);
}

// --- "=" ---------------------------------------------------------------------------------

void LineStyleCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    if (ctx.playbackMode) {
        // A pattern takes four digits, which is why the "=" width is 3 + 2 + 4 + 2 = 11.
        unsigned style = ReadMega2(b);
        const uint16_t pattern = ReadMega4(b);
        unsigned thickness = ReadMega2(b);
        // Out-of-range values fall back to style 1 and thickness 1, so a thickness of 2 plays back
        // as 1.
        if (style > 4) style = 1;
        if (thickness != 1 && thickness != 3) thickness = 1;
        d.lineStyle[kInEffect] = static_cast<uint8_t>(style);
        d.linePattern[kInEffect] = pattern;
        d.lineThickness[kInEffect] = static_cast<uint8_t>(thickness);
        d.forceLine = false;
        ctx.machine.gfx.SetLineStyle(static_cast<int>(style), pattern, static_cast<int>(thickness));
        NormaliseLastParam(ctx.scene, 11, ctx.settings.compactParams);
        return;
    }
    // The three line attributes are compared together, so a change to any one of them records all
    // three.
    if (d.lineStyle[kChosen] == d.lineStyle[kInEffect] && d.linePattern[kChosen] == d.linePattern[kInEffect] &&
        d.lineThickness[kChosen] == d.lineThickness[kInEffect] && !d.forceLine)
        return;
    d.lineStyle[kInEffect] = d.lineStyle[kChosen];
    d.linePattern[kInEffect] = d.linePattern[kChosen];
    d.lineThickness[kInEffect] = d.lineThickness[kChosen];
    d.forceLine = false;
    AppendByte(b, '=');
    AppendMega2(b, d.lineStyle[kInEffect]);
    AppendMega4(b, d.linePattern[kInEffect]);
    AppendLastMega(b, d.lineThickness[kInEffect], ctx.settings.compactParams);
    ctx.machine.gfx.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    CloseStateCommand(ctx);
}

// --- "S" ---------------------------------------------------------------------------------

void FillStyleCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    if (ctx.playbackMode) {
        unsigned style = ReadMega2(b);
        unsigned colour = ReadMega2(b);
        // A recorded style of 12 (the user's) plays back as 11; the user pattern comes only
        // through "s".
        if (style > 11) style = 11;
        if (colour > 15) colour = 15;
        d.fillStyle[kInEffect] = static_cast<uint8_t>(style);
        d.fillColour[kInEffect] = static_cast<uint8_t>(colour);
        d.forceFill = false;
        ctx.machine.gfx.SetFillStyle(static_cast<int>(style), static_cast<int>(colour));
        NormaliseLastParam(ctx.scene, 7, ctx.settings.compactParams);
        return;
    }
    // The pattern is compared too, so a changed pattern under an unchanged user fill style is
    // still recorded.
    if (d.fillStyle[kChosen] == d.fillStyle[kInEffect] && d.fillColour[kChosen] == d.fillColour[kInEffect] &&
        d.fillPattern[kChosen] == d.fillPattern[kInEffect] && !d.forceFill)
        return;
    d.fillStyle[kInEffect] = d.fillStyle[kChosen];
    d.fillColour[kInEffect] = d.fillColour[kChosen];
    d.forceFill = false;
    // A user fill style is recorded as "s" with its rows in place of "S"; CaptureFillPattern
    // closes the command itself.
    if (d.fillStyle[kInEffect] == UserFill) {
        CaptureFillPattern(ctx);
        return;
    }
    AppendByte(b, 'S');
    AppendMega2(b, d.fillStyle[kInEffect]);
    AppendLastMega(b, d.fillColour[kInEffect], ctx.settings.compactParams);
    ctx.machine.gfx.SetFillStyle(d.fillStyle[kInEffect], d.fillColour[kInEffect]);
    CloseStateCommand(ctx);
}

// --- "s" ---------------------------------------------------------------------------------

void FillPatternCommand(Context& ctx) {
    DrawState& d = State(ctx);
    if (!ctx.playbackMode) {
        CaptureFillPattern(ctx);
        return;
    }
    CommandBuffer& b = ctx.scene.buffer;
    FillPatternType rows{};
    for (auto& row : rows) row = static_cast<uint8_t>(ReadMega2(b));
    unsigned colour = ReadMega2(b);
    if (colour > 15) colour = 15;
    d.fillPattern[kInEffect] = rows;
    d.fillColour[kInEffect] = static_cast<uint8_t>(colour);
    // Reading a pattern makes the user fill the style in effect, matching what the "S" path
    // records for UserFill.
    d.fillStyle[kInEffect] = UserFill;
    ctx.machine.gfx.SetFillPattern(rows, static_cast<int>(colour));
    NormaliseLastParam(ctx.scene, 21, ctx.settings.compactParams);
}

// --- "a" ---------------------------------------------------------------------------------

void PaletteEntryCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    if (ctx.playbackMode) {
        const auto index = static_cast<uint8_t>(ReadMega2(b));
        const auto value = static_cast<uint8_t>(ReadMega2(b));
        // An index past the palette has no entry to remember it; the device refuses it too.
        if (index < 16) d.palette[index][kInEffect] = value;
        ctx.machine.gfx.SetPalette(index, value);
        NormaliseLastParam(ctx.scene, 7, ctx.settings.compactParams);
        return;
    }
    // The undo mark comes before any entry is appended, so one undo removes all entries of this
    // change.
    MarkUndoForPaletteChanges(ctx);
    for (int i = 0; i < 16; ++i) {
        if (d.palette[i][kChosen] == d.palette[i][kInEffect]) continue;
        // Each entry is a complete command of its own, prefixed with "!|" here and stored by
        // OpenCommand, so no separator is left open afterwards as CloseStateCommand leaves one.
        AppendText(b, "!|a");
        AppendMega2(b, static_cast<unsigned>(i));
        AppendLastMega(b, d.palette[i][kChosen], ctx.settings.compactParams);
        OpenCommand(ctx.scene);
        d.palette[i][kInEffect] = d.palette[i][kChosen];
        ctx.machine.gfx.SetPalette(i, d.palette[i][kInEffect]);
    }
}

// --- "Q" ---------------------------------------------------------------------------------

void PaletteCommand(Context& ctx) {
    DrawState& d = State(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    PaletteType record;
    record.size = 16;
    if (ctx.playbackMode) {
        for (int i = 0; i < 16; ++i) {
            const auto value = static_cast<uint8_t>(ReadMega2(b));
            d.palette[i][kInEffect] = value;
            // The stored value keeps all its bits; only the copy handed to the device is masked to
            // its low six bits.
            record.colors[i] = static_cast<int8_t>(value & 63);
        }
        ctx.machine.gfx.SetAllPalette(record);
        NormaliseLastParam(ctx.scene, 35, ctx.settings.compactParams);
        return;
    }
    for (int i = 0; i < 16; ++i) {
        d.palette[i][kInEffect] = d.palette[i][kChosen];
        record.colors[i] = static_cast<int8_t>(d.palette[i][kInEffect] & 63);
    }
    MarkUndoForPaletteChanges(ctx);
    AppendText(b, "!|Q");
    // Fifteen entries as ordinary parameters and the sixteenth as the last, giving 3 + 16 × 2 = 35
    // at full width.
    for (int i = 0; i < 15; ++i) AppendMega2(b, d.palette[i][kInEffect]);
    AppendLastMega(b, d.palette[15][kInEffect], ctx.settings.compactParams);
    OpenCommand(ctx.scene);
    ctx.machine.gfx.SetAllPalette(record);
}

}  // namespace qm
