// The window back end under a virtual X server: the test program opens its window,
// shows its picture, leaves the processor idle while it waits, takes a key sent by
// xdotool and ends with code 0. Needs Xvfb, xdotool and xwd (the set-up installs
// them); without them the test is skipped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with extra environment entries; returns its pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        if (stdoutFd >= 0) dup2(stdoutFd, 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// User plus system time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return utime + stime;
}

// Waits for a child; returns its exit code, or -1 on a timeout (the child is killed).
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

uint32_t Big32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// Counts the pixels of a true-colour XWD screen dump that have the given colour.
long CountColour(const std::string& xwd, uint32_t rgb) {
    if (xwd.size() < 100) return -1;
    const uint32_t headerSize = Big32(xwd, 0), height = Big32(xwd, 20), byteOrder = Big32(xwd, 28);
    const uint32_t bitsPerPixel = Big32(xwd, 44), bytesPerLine = Big32(xwd, 48), width = Big32(xwd, 16);
    const uint32_t ncolors = Big32(xwd, 76);
    // Pixels of 24 or 32 bits; lines may be padded beyond width x pixel size.
    const uint32_t step = bitsPerPixel / 8;
    if ((step != 3 && step != 4) || bytesPerLine < width * step) return -1;
    const size_t data = headerSize + static_cast<size_t>(ncolors) * 12;
    long n = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * bytesPerLine + x * step;
            if (at + step > xwd.size()) return n;
            uint32_t p;
            if (byteOrder == 0)
                p = static_cast<uint8_t>(xwd[at]) | static_cast<uint8_t>(xwd[at + 1]) << 8 |
                    static_cast<uint8_t>(xwd[at + 2]) << 16;
            else
                p = Big32(xwd, at) >> (step == 4 ? 0 : 8);
            n += (p & 0xFFFFFF) == rgb;
        }
    return n;
}

TEST(WindowBackend, ShowsThePictureIdlesAndEndsOnAKey) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (make test installs it)";

    // A virtual X server on a free display; it writes the display number to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp"},
                             {});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = "DISPLAY=:" + number;
    const std::string env = display + " ";

    // In the sanitizer build the system libraries under SDL (D-Bus, X) keep allocations
    // to the end that LeakSanitizer reports as leaks: leak checking is off for the
    // window program, the address and undefined-behaviour checks stay on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                    "detect_leaks=0";
    const pid_t demo = Spawn({QM_BUILD_DIR "/qm-window-demo"}, {display, "QUILMAP_BACKEND=window", asanOptions});
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = Output(env + "xdotool search --name 'Quillmap window test' 2>/dev/null | head -n 1");
    }
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    window.erase(window.find_last_not_of(" \n") + 1);
    // Let start-up (the first frame, the renderer's own set-up) pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));

    // Waiting for a key, the program leaves the processor idle.
    const long before = CpuTicks(demo);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = CpuTicks(demo);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double share = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    std::printf("CPU while waiting: %.2f%% of one core\n", share * 100);
    EXPECT_LT(share, 0.05);

    // The window shows the picture: a red half and a yellow half, each larger than the
    // 320 x 350 pixels they cover on the device.
    const std::string xwd = Output(env + "xwd -root -silent");
    EXPECT_GT(CountColour(xwd, 0xAA0000), 320L * 350 / 2) << "red half";
    EXPECT_GT(CountColour(xwd, 0xFFFF55), 320L * 350 / 2) << "yellow half";

    // Whatever size the window is given, and after Alt+Enter, the whole picture is shown
    // at 4:3 (red and yellow cover the picture but for its frame and its line of text);
    // there is no window manager here.
    auto shown = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const std::string shot = Output(env + "xwd -root -silent");
        return static_cast<double>(CountColour(shot, 0xAA0000) + CountColour(shot, 0xFFFF55));
    };
    std::system((env + "xdotool windowsize " + window + " 900 400 >/dev/null 2>&1").c_str());
    EXPECT_NEAR(shown(), 533.0 * 400, 533.0 * 400 * 0.05) << "a 900 x 400 window";
    std::system((env + "xdotool key --window " + window + " alt+Return >/dev/null 2>&1").c_str());
    EXPECT_NEAR(shown(), 1280.0 * 960, 1280.0 * 960 * 0.05) << "Alt+Enter: the whole display";
    std::system((env + "xdotool key --window " + window + " alt+Return >/dev/null 2>&1").c_str());
    EXPECT_NEAR(shown(), 533.0 * 400, 533.0 * 400 * 0.05) << "Alt+Enter again: the window as it was";

    std::system((env + "xdotool key --window " + window + " a >/dev/null 2>&1").c_str());
    EXPECT_EQ(WaitFor(demo, std::chrono::seconds(10)), 0);
    kill(xvfb, SIGTERM);
    WaitFor(xvfb, std::chrono::seconds(5));
}

}  // namespace

namespace {

TEST(WindowBackend, WithoutADisplayTheMessageNamesTheAlternatives) {
    const std::string out = Output("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER QUILMAP_BACKEND=window timeout 20 " QM_BUILD_DIR
                                   "/qm-window-demo 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("QUILMAP_BACKEND=headless"), std::string::npos) << out;
    EXPECT_NE(out.find("--render"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one line of message, then the exit line: " << out;
}

}  // namespace
