/*
 * Keeps the DOS mouse driver's state, which programs change through the numbered driver functions
 * and the back end through HostMoved and HostButtons. After every position or limit change, Clamp
 * pulls the position into the limit box. Each change that can alter the drawn cursor raises
 * version_, the value a presenter compares to know a new frame is needed.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/graphics_device.h"

namespace qm {

const CursorShape kDefaultArrow = {
    0,
    0,
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x007F, 0x01FF, 0x10FF, 0xB0FF,
     0xF87F, 0xF87F, 0xFC7F},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7E00, 0x7C00, 0x5600, 0x0600,
     0x0300, 0x0300, 0x0000},
};

void MouseDriver::Install(bool installed, int buttons) {
    installed_ = installed;
    buttons_ = buttons;
    ++version_;
}

// The button count is written even without a driver (as 0), before 0 is returned.
int MouseDriver::Reset(int& buttons) {
    buttons = installed_ ? buttons_ : 0;
    if (!installed_) return 0;
    showCount_ = -1;
    unreportedPresses_ = 0;
    minX_ = 0, maxX_ = kScreenWidth - 1, minY_ = 0, maxY_ = kScreenHeight - 1;
    x_ = kScreenWidth / 2, y_ = kScreenHeight / 2;
    shape_ = kDefaultArrow;
    cursorPage_ = 0;
    ++version_;
    return -1;
}

void MouseDriver::Show() {
    // The counter only rises up to 0, while Hide lowers it without limit: from -1, Hide then Show
    // gives -1 again, and a second Show makes it 0, the only value at which the cursor is drawn.
    if (showCount_ < 0) ++showCount_;
    ++version_;
}

void MouseDriver::Hide() {
    --showCount_;
    ++version_;
}

void MouseDriver::GetState(int& x, int& y, int& buttons) {
    x = x_;
    y = y_;
    // A button pressed and released again since the last look is reported down once, so a
    // quick click (a touchpad's tap) is not lost between two polls.
    buttons = installed_ ? (buttonBits_ | unreportedPresses_) : 0;
    unreportedPresses_ = 0;
}

void MouseDriver::Clamp() {
    x_ = std::clamp(x_, minX_, maxX_);
    y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    Clamp();
    ++version_;
}

void MouseDriver::SetHorizontalLimits(int min, int max) {
    if (max < min) std::swap(min, max);
    minX_ = min;
    maxX_ = max;
    Clamp();
    ++version_;
}

void MouseDriver::SetVerticalLimits(int min, int max) {
    if (max < min) std::swap(min, max);
    minY_ = min;
    maxY_ = max;
    Clamp();
    ++version_;
}

void MouseDriver::SetGraphicsCursor(const CursorShape& shape) {
    shape_ = shape;
    ++version_;
}

void MouseDriver::SetCursorPage(int page) {
    cursorPage_ = page;
    ++version_;
}

void MouseDriver::HostMoved(int x, int y) {
    const int ox = x_, oy = y_;
    x_ = x;
    y_ = y;
    Clamp();
    // Only a real change of the clamped position raises the version.
    if (x_ != ox || y_ != oy) ++version_;
}

void MouseDriver::HostButtons(int bits) {
    int mask = kMouseLeft | kMouseRight;
    if (buttons_ >= 3) mask |= kMouseMiddle;
    const int now = bits & mask;
    // A press (1) released before the next GetState leaves buttonBits_ at 0 but unreportedPresses_
    // at 1, so the click is still seen.
    unreportedPresses_ |= now & ~buttonBits_;
    buttonBits_ = now;
}

void MouseDriver::DrawCursorOver(uint8_t* pixels, int visualPage) const {
    if (!CursorVisibleOn(visualPage)) return;
    const int left = x_ - shape_.hotX, top = y_ - shape_.hotY;
    for (int row = 0; row < 16; ++row) {
        const int y = top + row;
        if (y < 0 || y >= kScreenHeight) continue;
        for (int col = 0; col < 16; ++col) {
            const int x = left + col;
            if (x < 0 || x >= kScreenWidth) continue;
            // Column 0 is the mask word's top bit. Where the screen mask bit is clear the pixel
            // becomes 0, and where the cursor mask bit is set its index is XORed with 0Fh.
            const auto bit = static_cast<uint16_t>(0x8000 >> col);
            uint8_t& p = pixels[y * kScreenWidth + x];
            if (!(shape_.screenMask[row] & bit)) p = 0;
            if (shape_.cursorMask[row] & bit) p ^= 0x0F;
        }
    }
}

}  // namespace qm
