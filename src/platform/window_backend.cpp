// The window back end: shows the visible page in an SDL window, at the 4:3 shape of the
// monitors the pictures were drawn for, and feeds the host's keyboard and mouse to the
// machine. The only file that includes SDL for video and input.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/screen.h"
#include "platform/sound_device.h"

namespace qm {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint64_t kFrameMicros = 1000000 / 60;  // present at most 60 times a second
// How long an idle poll waits for the next host event: 1 ms while the user is active
// (counted polls, such as the zoom box's rest, then pass in about as many milliseconds),
// 15 ms for a while after the last input, 100 ms once things have come to rest. Any
// input ends the wait at once.
constexpr uint64_t kActiveMicros = 2000000;
constexpr uint64_t kSettlingMicros = 10000000;
constexpr uint32_t kActiveWaitMs = 1;
constexpr uint32_t kSettlingWaitMs = 15;
constexpr uint32_t kRestingWaitMs = 100;
constexpr uint64_t kAudioLatencyMicros = 60000;

// The DOS key codes of an SDL key press that is not plain text, or nothing.
bool ExtendedKeyFor(const SDL_Keysym& k, KeyBuffer& keys) {
    const bool shift = k.mod & KMOD_SHIFT, ctrl = k.mod & KMOD_CTRL, alt = k.mod & KMOD_ALT;
    const bool numLock = k.mod & KMOD_NUM;
    auto ext = [&](uint8_t code) {
        keys.PushExtended(code);
        return true;
    };
    switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: keys.PushChar(kKeyEnter); return true;
        case SDLK_ESCAPE: keys.PushChar(kKeyEscape); return true;
        case SDLK_BACKSPACE: keys.PushChar(kKeyBackspace); return true;
        case SDLK_TAB:
            if (shift) return ext(scan::kShiftTab);
            keys.PushChar(kKeyTab);
            return true;
        case SDLK_UP: return ext(scan::kUp);
        case SDLK_DOWN: return ext(scan::kDown);
        case SDLK_LEFT: return ext(scan::kLeft);
        case SDLK_RIGHT: return ext(scan::kRight);
        case SDLK_HOME: return ext(scan::kHome);
        case SDLK_END: return ext(scan::kEnd);
        case SDLK_PAGEUP: return ext(scan::kPgUp);
        case SDLK_PAGEDOWN: return ext(scan::kPgDn);
        case SDLK_INSERT: return ext(scan::kIns);
        case SDLK_DELETE: return ext(scan::kDel);
        case SDLK_F11: return ext(scan::kF11);
        case SDLK_F12: return ext(scan::kF12);
        default: break;
    }
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) {
        const auto n = static_cast<uint8_t>(k.sym - SDLK_F1);
        if (alt) return ext(static_cast<uint8_t>(104 + n));
        if (ctrl) return ext(static_cast<uint8_t>(94 + n));
        if (shift) return ext(static_cast<uint8_t>(84 + n));
        return ext(static_cast<uint8_t>(scan::kF1 + n));
    }
    if (!numLock) {
        switch (k.sym) {
            case SDLK_KP_8: return ext(scan::kUp);
            case SDLK_KP_2: return ext(scan::kDown);
            case SDLK_KP_4: return ext(scan::kLeft);
            case SDLK_KP_6: return ext(scan::kRight);
            case SDLK_KP_7: return ext(scan::kHome);
            case SDLK_KP_1: return ext(scan::kEnd);
            case SDLK_KP_9: return ext(scan::kPgUp);
            case SDLK_KP_3: return ext(scan::kPgDn);
            case SDLK_KP_0: return ext(scan::kIns);
            case SDLK_KP_PERIOD: return ext(scan::kDel);
            default: break;
        }
    }
    if (alt && k.sym < 128 && std::isalnum(k.sym)) {
        const uint8_t code = AltScanCode(static_cast<char>(k.sym));
        if (code) return ext(code);
    }
    if (ctrl && k.sym >= 'a' && k.sym <= 'z') {
        keys.PushChar(static_cast<uint8_t>(k.sym - 'a' + 1));
        return true;
    }
    return false;
}

class WindowBackend : public Backend {
public:
    ~WindowBackend() override {
        if (audio_) {
            SDL_CloseAudioDevice(audio_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sound_->SetLive(false);
        }
        if (target_) SDL_DestroyTexture(target_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool Open(const std::string& title, std::string* error) {
        start_ = SteadyClock::now();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        auto noWindow = [error](const std::string& why) {
            if (error)
                *error = "cannot open a window (" + why +
                         "); run with QUILMAP_BACKEND=headless, or use --render to draw scenes into PNG files";
            return false;
        };
        // Without a display SDL would fall back to drivers that draw nowhere (or on the
        // console); unless the user chose a driver, only a real display will do.
        const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!driverChosen && !(x11 && *x11) && !(wayland && *wayland)) return noWindow("no display");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return noWindow(SDL_GetError());
        initialised_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driverChosen && driver && std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)
            return noWindow(std::string("no display, only the ") + driver + " video driver");
        title_ = title;
        pixels_.resize(kPageBytes);
        argb_.resize(kPageBytes);
        return true;
    }

    void SetTitle(const std::string& title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
    }

    uint64_t Micros() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start_).count());
    }

    DateTime LocalTime() override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms / 10)};
    }

    bool HasPointer() const override { return true; }

    void StartAudio(SoundDevice& sound) override {
        // Without an audio device the program goes on silently; the sound libraries
        // would otherwise fill the console with their complaints while SDL looks for one.
        const int savedErr = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
        OpenAudio(sound);
        if (savedErr >= 0) {
            dup2(savedErr, 2);
            close(savedErr);
        }
        if (devNull >= 0) close(devNull);
    }

private:
    void OpenAudio(SoundDevice& sound) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{}, have{};
        want.freq = SoundDevice::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &WindowBackend::AudioCallback;
        want.userdata = this;
        sound_ = &sound;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        sound.SetLive(true);
        SDL_PauseAudioDevice(audio_, 0);
    }

public:
    int PointerButtons() const override {
        const char* b = std::getenv("QUILMAP_MOUSE_BUTTONS");
        return b && std::strcmp(b, "2") == 0 ? 2 : 3;
    }

    void WarpPointer(int x, int y) override {
        if (!window_) return;
        // The centre of the screen pixel, in window coordinates.
        const int wx = dest_.x + static_cast<int>((x + 0.5) * dest_.w / kScreenWidth);
        const int wy = dest_.y + static_cast<int>((y + 0.5) * dest_.h / kScreenHeight);
        double scaleX = 1, scaleY = 1;
        WindowScale(scaleX, scaleY);
        SDL_WarpMouseInWindow(window_, static_cast<int>(wx / scaleX), static_cast<int>(wy / scaleY));
    }

    void Poll(Machine& machine, bool idle) override {
        const uint64_t now = Micros();
        if (!idle && now - lastPump_ < 2000) return;  // a busy program looks often; the host less
        lastPump_ = now;
        bool input = Drain(machine);
        PresentIfDue(machine);
        if (!idle || input) return;
        // Nothing new: wait for the next host event, but never past a frame that is due.
        const uint64_t quiet = hadInput_ ? now - lastInput_ : kSettlingMicros;
        uint32_t waitMs = quiet < kActiveMicros ? kActiveWaitMs : quiet < kSettlingMicros ? kSettlingWaitMs : kRestingWaitMs;
        if (pendingPresent_) {
            const uint64_t due = lastPresent_ + kFrameMicros;
            waitMs = std::min<uint32_t>(waitMs, due > now ? static_cast<uint32_t>((due - now) / 1000 + 1) : 0);
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(waitMs))) {
            Handle(machine, e);
            Drain(machine);
        }
        PresentIfDue(machine);
    }

    void WaitUntil(Machine& machine, uint64_t micros) override {
        for (;;) {
            Drain(machine);
            PresentIfDue(machine);
            const uint64_t now = Micros();
            if (now >= micros) return;
            uint64_t wait = micros - now;
            if (pendingPresent_) {
                const uint64_t due = lastPresent_ + kFrameMicros;
                wait = std::min<uint64_t>(wait, due > now ? due - now : 0);
            }
            if (wait >= 1000) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, static_cast<int>(wait / 1000))) Handle(machine, e);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(wait));
            }
        }
    }

private:
    // The audio thread renders the sound of a moment a little in the past, so that every
    // register write made up to then is already known and lands on its own sample.
    static void AudioCallback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<WindowBackend*>(user);
        const size_t count = static_cast<size_t>(length) / 2;
        const uint64_t now = self->Micros();
        const uint64_t target = now > kAudioLatencyMicros ? now - kAudioLatencyMicros : 0;
        // Follow the wall clock: the sound card's clock drifts from it.
        const uint64_t drift = self->audioNext_ > target ? self->audioNext_ - target : target - self->audioNext_;
        if (!self->audioStarted_ || drift > kAudioLatencyMicros / 2) self->audioNext_ = target;
        self->audioStarted_ = true;
        self->sound_->Render(reinterpret_cast<int16_t*>(stream), count, self->audioNext_);
        self->audioNext_ += static_cast<uint64_t>(static_cast<double>(count) * 1000000.0 / SoundDevice::kSampleRate);
    }

    // The window exists and shows while the machine is in graphics mode; in text mode
    // (before the screen is opened, after it is closed) the console is the screen.
    bool ShowForMode(const GraphicsDevice& g) {
        if (!g.InGraphicsMode()) {
            if (window_ && windowShown_) {
                SDL_HideWindow(window_);
                windowShown_ = false;
            }
            return false;
        }
        if (!window_ && !CreateWindow()) return false;
        if (!windowShown_) {
            SDL_ShowWindow(window_);
            windowShown_ = true;
            forcePresent_ = true;
        }
        return true;
    }

    bool CreateWindow() {
        if (windowFailed_) return false;
        // A 4:3 window as large as fits comfortably on the desktop, in steps of 640 x 480.
        int w = 640, h = 480;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            for (int k = 2; k <= 4; ++k)
                if (640 * k <= mode.w * 9 / 10 && 480 * k <= mode.h * 9 / 10) w = 640 * k, h = 480 * k;
        }
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                         kScreenHeight);
        if (!texture_) {
            std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
            windowFailed_ = true;
            return false;
        }
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        SDL_SetWindowMinimumSize(window_, 320, 240);
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        windowShown_ = true;
        UpdateLayout();
        return true;
    }

    // Alt+Enter. The full screen is a borderless window the size of the display, made by
    // moving and sizing the window ourselves: the window system's own full-screen state
    // needs a window manager, and without one the window kept its size while the picture
    // was laid out for the whole display.
    void ToggleFullScreen() {
        if (!fullScreen_) {
            SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
            SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
            SDL_Rect bounds{0, 0, 0, 0};
            const int display = SDL_GetWindowDisplayIndex(window_);
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
            fullScreen_ = true;
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowedW_, windowedH_);
            SDL_SetWindowPosition(window_, windowedX_, windowedY_);
            fullScreen_ = false;
        }
        UpdateLayout();
    }

    // Renderer pixels per window coordinate (above 1 on high-density displays).
    void WindowScale(double& sx, double& sy) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        sx = ww > 0 ? static_cast<double>(dw) / ww : 1.0;
        sy = wh > 0 ? static_cast<double>(dh) / wh : 1.0;
    }

    // The 4:3 rectangle of the renderer's output that shows the screen.
    void UpdateLayout() {
        if (!renderer_) return;
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        outputW_ = dw;
        outputH_ = dh;
        int w = dw, h = dw * 3 / 4;
        if (h > dh) h = dh, w = dh * 4 / 3;
        dest_ = {(dw - w) / 2, (dh - h) / 2, std::max(w, 1), std::max(h, 1)};
        // Scale up by a whole factor with square pixels first, then smoothly to the
        // window: sharp pixels without uneven rows.
        const int factor = std::clamp((h + kScreenHeight - 1) / kScreenHeight, 1, 4);
        if (factor != targetFactor_) {
            if (target_) SDL_DestroyTexture(target_);
            target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        kScreenWidth * factor, kScreenHeight * factor);
            if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
            targetFactor_ = factor;
        }
        forcePresent_ = true;
    }

    bool Drain(Machine& machine) {
        bool input = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) input |= Handle(machine, e);
        return input;
    }

    void NoteInput() {
        lastInput_ = Micros();
        hadInput_ = true;
    }

    // Returns true for user input.
    bool Handle(Machine& machine, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                machine.RequestQuit();
                return true;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateLayout();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) forcePresent_ = true;
                return false;
            case SDL_KEYDOWN: {
                NoteInput();
                const SDL_Keysym& k = e.key.keysym;
                if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) && window_) {
                    ToggleFullScreen();
                    return true;
                }
                ExtendedKeyFor(k, machine.keys);
                return true;
            }
            case SDL_TEXTINPUT: {
                NoteInput();
                const SDL_Keymod mod = SDL_GetModState();
                if (mod & (KMOD_CTRL | KMOD_ALT)) return true;  // taken as a key combination
                machine.keys.PushText(Utf8ToCp437(e.text.text));
                return true;
            }
            case SDL_MOUSEMOTION:
                NoteInput();
                MoveTo(machine, e.motion.x, e.motion.y);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                NoteInput();
                int bit = 0;
                if (e.button.button == SDL_BUTTON_LEFT) bit = kMouseLeft;
                if (e.button.button == SDL_BUTTON_RIGHT) bit = kMouseRight;
                if (e.button.button == SDL_BUTTON_MIDDLE) bit = kMouseMiddle;
                buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
                MoveTo(machine, e.button.x, e.button.y);
                machine.mouse.HostButtons(buttons_);
                return true;
            }
            default:
                return false;
        }
    }

    // A pointer position in window coordinates to a screen pixel.
    void MoveTo(Machine& machine, int wx, int wy) {
        if (!window_) return;
        double sx = 1, sy = 1;
        WindowScale(sx, sy);
        const double px = (wx * sx - dest_.x) * kScreenWidth / dest_.w;
        const double py = (wy * sy - dest_.y) * kScreenHeight / dest_.h;
        machine.mouse.HostMoved(std::clamp(static_cast<int>(std::floor(px)), 0, kScreenWidth - 1),
                                std::clamp(static_cast<int>(std::floor(py)), 0, kScreenHeight - 1));
    }

    void PresentIfDue(Machine& machine) {
        const GraphicsDevice& g = machine.gfx;
        if (!ShowForMode(g)) return;
        // A size change does not always come as an event (no window manager, a switch to
        // the full screen): the output's size is looked at before every present.
        if (renderer_) {
            int dw = 0, dh = 0;
            SDL_GetRendererOutputSize(renderer_, &dw, &dh);
            if (dw != outputW_ || dh != outputH_) UpdateLayout();
        }
        const int page = g.GetVisualPage();
        const std::array<uint64_t, 5> state = {g.PageVersion(page), g.PaletteVersion(), machine.mouse.Version(),
                                               static_cast<uint64_t>(page), g.InGraphicsMode() ? 1u : 0u};
        if (state != shown_ || forcePresent_) pendingPresent_ = true;
        if (!pendingPresent_) return;
        const uint64_t now = Micros();
        if (now - lastPresent_ < kFrameMicros && lastPresent_ != 0) return;
        shown_ = state;
        forcePresent_ = false;
        pendingPresent_ = false;
        lastPresent_ = now;

        ComposeScreen(g, machine.mouse, pixels_.data());
        uint32_t lut[16];
        for (int i = 0; i < 16; ++i) {
            const Rgb c = EgaToRgb(g.PaletteEntry(i));
            lut[i] = 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
        }
        for (int i = 0; i < kPageBytes; ++i) argb_[i] = lut[pixels_[i] & 15];
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), kScreenWidth * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (target_) {
            SDL_SetRenderTarget(renderer_, target_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, target_, nullptr, &dest_);
        } else {
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
        }
        SDL_RenderPresent(renderer_);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int targetFactor_ = 0;
    SDL_Rect dest_{0, 0, 640, 480};
    int outputW_ = 0, outputH_ = 0;  // the renderer's output size dest_ was laid out for
    bool fullScreen_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 640, windowedH_ = 480;  // before Alt+Enter
    std::vector<uint8_t> pixels_;
    std::vector<uint32_t> argb_;
    SteadyClock::time_point start_;
    uint64_t lastPump_ = 0, lastInput_ = 0, lastPresent_ = 0;
    bool initialised_ = false;
    bool windowShown_ = false, windowFailed_ = false;
    std::string title_;
    SDL_AudioDeviceID audio_ = 0;
    SoundDevice* sound_ = nullptr;
    uint64_t audioNext_ = 0;
    bool audioStarted_ = false;
    bool hadInput_ = false;
    bool pendingPresent_ = true, forcePresent_ = true;
    std::array<uint64_t, 5> shown_{};
    int buttons_ = 0;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend(const std::string& windowTitle, std::string* error) {
    auto backend = std::make_unique<WindowBackend>();
    if (!backend->Open(windowTitle, error)) return nullptr;
    return backend;
}

std::unique_ptr<Backend> CreateBackend(const std::string& windowTitle, std::string* error) {
    const char* which = std::getenv("QUILMAP_BACKEND");
    const std::string name = which ? which : "";
    if (name == "headless") return CreateHeadlessBackend(error);
    if (name.empty() || name == "window") return CreateWindowBackend(windowTitle, error);
    if (error) *error = "QUILMAP_BACKEND must be \"window\" or \"headless\", not \"" + name + "\"";
    return nullptr;
}

}  // namespace qm
