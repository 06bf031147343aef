// Ctrl-C (SIGINT) and SIGTERM end the programs at once with 130 and 143: the slide show,
// the questions of the first run, glyphput. Each runs as its own process, headless.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics_device.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class Interrupt : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-interrupt-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        // A script that keeps the program waiting for input far longer than the test.
        std::ofstream(dir_ / "script.txt") << "wait 100000000000\nkey Escape\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with stdin on a pipe nobody writes to, sends the signal once it
    // has had time to reach its wait, and returns its exit code (-1 when it did not end
    // by itself within ten seconds).
    int RunAndSignal(const std::vector<std::string>& argv, int signal, int times = 1) {
        int fds[2];
        if (pipe(fds) != 0) return -2;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[0], 0);
            close(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            setenv("QUILMAP_BACKEND", "headless", 1);
            setenv("QUILMAP_HOME", (dir_ / "home").c_str(), 1);
            setenv("QUILMAP_SCRIPT", (dir_ / "script.txt").c_str(), 1);
            setenv("QUILMAP_NO_ADLIB", "1", 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[0]);
        for (int i = 0; i < times; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            kill(pid, signal);
        }
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                close(fds[1]);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(fds[1]);
        return -1;
    }

    fs::path dir_;
};

const std::string kQuilmap = QM_BUILD_DIR "/quilmap";
const std::string kGlyphput = QM_BUILD_DIR "/glyphput";

TEST_F(Interrupt, SlideShow) {
    std::ofstream(dir_ / "home/quilmap.cfg") << "\r\n79\r\n";
    const std::string scene = QM_SOURCE_DIR "/examples/01-welcome.rip";
    EXPECT_EQ(RunAndSignal({kQuilmap, "/V", scene}, SIGINT), 130);
    EXPECT_EQ(RunAndSignal({kQuilmap, "/V", scene}, SIGTERM), 143);
}

// In the editor Ctrl-C is the window's close button: Quit's question, and a second one
// before the answer ends it (exit 0); SIGTERM ends it at once.
TEST_F(Interrupt, EditorTakesItAsTheCloseButton) {
    std::ofstream(dir_ / "home/quilmap.cfg") << "\r\n79\r\n";
    // Past the title to the menu screen, then a long wait.
    std::ofstream(dir_ / "script.txt") << "wait 1600\nclick left\nwait 100000000000\nkey Escape\n";
    EXPECT_EQ(RunAndSignal({kQuilmap}, SIGINT, 2), 0);
    EXPECT_EQ(RunAndSignal({kQuilmap}, SIGTERM), 143);
}

TEST_F(Interrupt, FirstRunQuestions) {
    // No quilmap.cfg: the program waits for the answer to its first question.
    EXPECT_EQ(RunAndSignal({kQuilmap, "/V", "x.rip"}, SIGINT), 130);
    EXPECT_FALSE(fs::exists(dir_ / "home/quilmap.cfg"));
}

TEST_F(Interrupt, Glyphput) {
    GraphicsDevice g;
    g.SetFillStyle(SolidFill, 4);
    g.Bar(0, 0, 7, 7);
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(0, 0, 7, 7));
    g.GetImage(0, 0, 7, 7, block);
    std::ofstream((dir_ / "STAR.ICN"), std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    EXPECT_EQ(RunAndSignal({kGlyphput, (dir_ / "STAR.ICN").string()}, SIGINT), 130);
}

}  // namespace
}  // namespace qm
