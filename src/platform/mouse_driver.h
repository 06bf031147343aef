// The mouse driver of a DOS machine (the functions of software interrupt 33h the
// programs call), as a pure state machine. The back end feeds it the host pointer's
// position and buttons; the programs read and steer it through the driver functions.
//
// The driver keeps its own position in screen pixels, clamped to the limits of
// functions 7 and 8. Its cursor is shown while the show/hide counter is 0 (it starts at
// -1), drawn over the picture with the screen and cursor masks of function 9, only on
// the page of function 1Dh and only while that page is visible. The cursor is not part
// of the picture: GetPixel and GetImage never see it.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

class GraphicsDevice;

constexpr int kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

struct CursorShape {
    int hotX = 0, hotY = 0;
    std::array<uint16_t, 16> screenMask{};
    std::array<uint16_t, 16> cursorMask{};
};

// The driver's arrow, the shape after a reset.
extern const CursorShape kDefaultArrow;

class MouseDriver {
public:
    // Whether a driver answers, and how many buttons it reports; the back end decides.
    void Install(bool installed, int buttons);

    // Function 0: resets the driver (cursor hidden, centred, whole-screen limits, the
    // default arrow, page 0); returns -1 when a driver is installed, else 0, and the
    // number of buttons.
    int Reset(int& buttons);
    void Show();  // function 1
    void Hide();  // function 2
    // Function 3: position and button bits (1 left, 2 right, 4 middle).
    void GetState(int& x, int& y, int& buttons);
    void SetPosition(int x, int y);                   // function 4, clamped to the limits
    void SetHorizontalLimits(int min, int max);       // function 7 (swapped when max < min)
    void SetVerticalLimits(int min, int max);         // function 8
    void SetGraphicsCursor(const CursorShape& shape); // function 9
    void SetCursorPage(int page);                     // function 1Dh

    // The back end's side.
    void HostMoved(int x, int y);  // the host pointer, in screen pixels
    void HostButtons(int bits);

    bool Installed() const { return installed_; }
    int Buttons() const { return buttons_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int ButtonBits() const { return buttonBits_; }
    int ShowCount() const { return showCount_; }
    int CursorPage() const { return cursorPage_; }
    const CursorShape& Shape() const { return shape_; }
    bool CursorVisibleOn(int visualPage) const { return installed_ && showCount_ == 0 && visualPage == cursorPage_; }
    // Raised whenever anything that changes how the cursor looks on screen changes.
    uint64_t Version() const { return version_; }

    // Draws the cursor over a copy of the visible page (640 x 350 colour indices).
    void DrawCursorOver(uint8_t* pixels, int visualPage) const;

private:
    void Clamp();

    bool installed_ = false;
    int buttons_ = 2;
    int x_ = 320, y_ = 175;
    int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 349;
    int buttonBits_ = 0;
    int unreportedPresses_ = 0;  // pressed since the last GetState (reported down once)
    int showCount_ = -1;
    int cursorPage_ = 0;
    CursorShape shape_ = kDefaultArrow;
    uint64_t version_ = 0;
};

}  // namespace qm
