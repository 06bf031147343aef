// Buttons: "1B" sets the button style, "1U" draws one button in the style in effect.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct Context;

struct ButtonStyle {
    uint16_t faceWidth = 0;
    uint16_t faceHeight = 0;
    uint16_t orientation = 2;
    uint16_t flags = 256;
    uint16_t bevelSize = 3;
    uint16_t labelColour = 15;
    uint16_t shadowColour = 8;
    uint16_t brightColour = 15;
    uint16_t darkColour = 8;
    uint16_t surfaceColour = 7;
    uint16_t group = 0;
    uint16_t flags2 = 0;
    uint16_t underlineColour = 11;
    uint16_t cornerColour = 7;

    bool operator==(const ButtonStyle&) const = default;
};

// flags bits.
constexpr uint16_t kButtonClip = 1, kButtonInvertible = 2, kButtonResetScreen = 4, kButtonChisel = 8,
                   kButtonRecessed = 16, kButtonDropshadow = 32, kButtonStamp = 64, kButtonIcon = 128,
                   kButtonPlain = 256, kButtonBevel = 512, kButtonMouse = 1024, kButtonUnderline = 2048,
                   kButtonSunken = 32768;
// flags2 bits.
constexpr uint16_t kButtonHighlight = 2, kButtonExplode = 4;

struct ButtonState {
    std::array<ButtonStyle, 2> style{};  // [0] in effect, [1] chosen
    int16_t lastWidth = 0, lastHeight = 0;  // lastButtonSize
    bool styleIssued = false;
};

// The reset of ResetDrawState for one half: that style to the defaults; the last size
// and the style-issued flag too.
void ResetButtons(Context& ctx, int half);

// The label lift table: the value by font (0-10) and character size (1-10).
int LabelLift(int font, int charSize);

// The chisel insets for a face height.
void ChiselInset(int height, int& cx, int& cy);

// Normalises the chosen style (the flag bits the editor never sets cleared, the face
// size 0 by 0, bevel size 3) and reports whether it then differs from the style in
// effect, in which case the editor records a "1B" before its next button.
bool StyleDiffers(ButtonState& buttons);

void ButtonStyleCommand(Context& ctx);  // "1B"
void ButtonCommand(Context& ctx);       // "1U"

}  // namespace qm
