// The configuration file and the start-up sequence, run headless in a scratch program
// directory.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/config.h"
#include "editor/main_loop.h"
#include "platform/headless_backend.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A fresh program directory, named by QUILMAP_HOME for the test's duration.
class ProgramDir {
public:
    // Each instance gets its own directory, from the process id plus a counter shared by every
    // instance, so the many ProgramDir objects made in one test run never collide. Removing it
    // first clears anything left by an earlier run that had the same pid. setenv overwrites, so
    // the newest instance decides QUILMAP_HOME.
    ProgramDir() {
        path_ = fs::temp_directory_path() / ("qm-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        setenv("QUILMAP_HOME", path_.c_str(), 1);
    }
    // QUILMAP_HOME is unset here, not set back to an earlier value, so a test that points it
    // elsewhere itself is undone too.
    ~ProgramDir() {
        unsetenv("QUILMAP_HOME");
        fs::remove_all(path_);
    }
    fs::path Config() const { return path_ / "quilmap.cfg"; }
    // Written in binary so the CRLF line ends of the cases reach the file byte for byte.
    void WriteConfig(const std::string& bytes) const { std::ofstream(Config(), std::ios::binary) << bytes; }
    std::string ReadConfig() const {
        std::ifstream in(Config(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    // Incremented once per construction and never reset, so names stay unique within the process.
    static inline int counter_ = 0;
};

// A machine with no scripted input and a default clock, passed as the factory that StartUp and
// RunQuilmap call to build their machine.
std::unique_ptr<Machine> Headless() {
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}));
}

// A machine whose user clicks once the title is up, ending the wait there, and stays a
// second longer.
std::unique_ptr<Machine> HeadlessClick() {
    // The script waits 3000 ms, which passes the title, clicks, then idles 1000 ms.
    std::vector<ScriptAction> script;
    std::string error;
    EXPECT_TRUE(ParseInputScript("wait 3000\nclick left\nwait 1000\n", script, &error)) << error;
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(script), DateTime{}));
}

TEST(Configuration, LineLengthFromText) {
    struct Case {
        const char* text;
        int length;
    };
    // Values from 39 to 200 are kept; out of range, empty, non-digit, trailing text, negative and
    // overflowing text all give 79. A leading space or plus sign is accepted, so " 120" gives 120
    // and "+50" gives 50.
    for (Case c : {Case{"80", 80}, Case{"39", 39}, Case{"200", 200}, Case{"38", 79}, Case{"201", 79}, Case{"", 79},
                   Case{"abc", 79}, Case{"80x", 79}, Case{" 120", 120}, Case{"+50", 50}, Case{"-50", 79},
                   Case{"99999999999", 79}})
        EXPECT_EQ(LineLengthFromText(c.text), c.length) << c.text;
}

TEST(Configuration, ExistingFileIsRead) {
    struct Case {
        std::string file;
        std::string iconPath;
        int length;
    };
    // A trailing slash is added to the icon path unless it already ends in one or in a backslash,
    // and an empty path stays empty. A file with one line, or LF-only line ends as in
    // "icons\n250\n", leaves the length at 79.
    const Case cases[] = {
        {"C:\\ICONS\\\r\n100\r\n", "C:\\ICONS\\", 100},
        {"/srv/icons\r\n60\r\n", "/srv/icons/", 60},
        {"\r\n45\r\n", "", 45},
        {"icons\r\n", "icons/", 79},  // one line only
        {"icons\n250\n", "icons/", 79},
        {"", "", 79},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        dir.WriteConfig(c.file);
        auto m = Headless();
        Settings s;
        // The input holds text so that the checks can show the questions were never printed when a
        // file exists.
        std::istringstream in("should not be read\n");
        std::ostringstream out;
        ReadConfiguration(s, *m, in, out);
        EXPECT_EQ(s.iconPath, c.iconPath);
        EXPECT_EQ(s.maxLineLength, c.length);
        EXPECT_EQ(out.str(), "");
        // The machine's clock shows the one-second pause was taken even though nothing was asked.
        EXPECT_EQ(m->Micros(), 1000000u);  // a second to read the start-up messages
    }
}

// "{D}" in a case stands for an icon directory that exists.
std::string WithDir(std::string text, const std::string& dir) {
    // Each pass finds the first remaining "{D}" and replaces its three characters. This ends
    // because the directory substituted never contains "{D}".
    for (size_t at; (at = text.find("{D}")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

TEST(Configuration, MissingFileIsAskedForAndCreated) {
    struct Case {
        std::string input;
        std::string file;
        int length;
        int iconPrompts;  // how often the icon directory was asked for
        int prompts;      // how often the line length was asked for
    };
    // Worked case: in "{D}/\n10\n300\nabc\n120\n", 10, 300 and abc are refused and 120 is
    // accepted. That makes four length prompts and three refusals, and the slash already typed is
    // not doubled. In "{D}\n12\n", 12 is refused, the input then ends and 79 stands.
    const Case cases[] = {
        {"{D}\n80\n", "{D}/\r\n80\r\n", 80, 1, 1},
        {"{D}/\n10\n300\nabc\n120\n", "{D}/\r\n120\r\n", 120, 1, 4},
        {"\n39\n", "\r\n39\r\n", 39, 1, 1},
        // A directory that does not exist is refused, and asked for again.
        {"/no/such/dir\n{D}\n39\n", "{D}/\r\n39\r\n", 39, 2, 1},
        {"/no/such/dir\n\n39\n", "\r\n39\r\n", 39, 2, 1},
        // At the end of the input the answers so far stand.
        {"", "\r\n79\r\n", 79, 1, 1},
        {"{D}\n", "{D}/\r\n79\r\n", 79, 1, 1},
        {"{D}\n12\n", "{D}/\r\n79\r\n", 79, 1, 2},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        // The Icons directory is created inside the program directory, so answers naming it pass
        // the existence check.
        const std::string icons = (dir.Path() / "Icons").string();
        fs::create_directories(icons);
        auto m = Headless();
        Settings s;
        std::istringstream in(WithDir(c.input, icons));
        std::ostringstream out, err;
        ReadConfiguration(s, *m, in, out, err);
        EXPECT_EQ(dir.ReadConfig(), WithDir(c.file, icons)) << c.input;
        EXPECT_EQ(s.maxLineLength, c.length);
        EXPECT_EQ(err.str(), "");
        const std::string text = out.str();
        // Each question keeps its words, after a line that says what it is for.
        const size_t iconQuestion = text.find("Enter path to .ICN files:");
        EXPECT_NE(text.find("icon files"), std::string::npos) << text;
        EXPECT_LT(text.find("icon files"), iconQuestion) << text;
        EXPECT_LT(text.find("from 39 to 200 characters"), text.find("Enter Maximum line length [39-200]:")) << text;
        auto count = [&](const std::string& what) {
            size_t n = 0;
            // Counting restarts one character past each match, so every printed copy of a question
            // is counted.
            for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
            return static_cast<int>(n);
        };
        EXPECT_EQ(count("Enter path to .ICN files:"), c.iconPrompts) << c.input;
        // Each nonexistent directory is named once before the question repeats, so the count is
        // one less than the icon prompts.
        EXPECT_EQ(count("There is no directory /no/such/dir"), c.iconPrompts - 1) << text;
        EXPECT_EQ(count("Enter Maximum line length [39-200]:"), c.prompts) << c.input;
        // A refused length says why.
        EXPECT_EQ(count("Not a number from 39 to 200."), c.prompts - 1) << text;
    }
}

TEST(Configuration, AFileThatCannotBeWrittenIsReportedOnce) {
    ProgramDir dir;
    // QUILMAP_HOME now names a subdirectory that does not exist, so the configuration cannot be
    // saved. The answers are still used, and ProgramDir's destructor later unsets the variable.
    setenv("QUILMAP_HOME", (dir.Path() / "nowhere").c_str(), 1);
    auto m = Headless();
    Settings s;
    std::istringstream in("\n50\n");
    std::ostringstream out, err;
    ReadConfiguration(s, *m, in, out, err);
    EXPECT_EQ(s.iconPath, "");
    EXPECT_EQ(s.maxLineLength, 50);
    EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    // Together with the check above, first and last positions being equal means the message
    // appears exactly once.
    EXPECT_EQ(err.str().find("cannot write"), err.str().rfind("cannot write"));
}

struct RunResult {
    int code = -1;
    std::string output;
    std::string errors;
};

// mouse false sets QUILMAP_NO_MOUSE for this run only. It is unset afterwards so the next case
// sees a mouse again.
RunResult RunWith(const std::vector<std::string>& args, const std::string& input = "", bool mouse = true) {
    RunResult r;
    std::istringstream in(input);
    std::ostringstream out, err;
    if (!mouse) setenv("QUILMAP_NO_MOUSE", "1", 1);
    r.code = RunQuilmap(args, Headless, in, out, err);
    unsetenv("QUILMAP_NO_MOUSE");
    r.output = out.str();
    r.errors = err.str();
    return r;
}

// Failures go to standard error and end with exit code 1 (an unknown long option: 2);
// the console messages of a normal start stay on standard output.
TEST(StartUp, MessagesInOrder) {
    ProgramDir dir;
    dir.WriteConfig("\r\n79\r\n");
    struct Case {
        std::vector<std::string> args;
        bool mouse;
        int code;
        std::string output;
        std::string errors;  // the start of standard error
    };
    const std::string banner = "Quillmap version 1.10, a RIPscrip scene editor\n";
    // Without a mouse, /q ends with exit 1 while /M /Q still starts. A view spec without an
    // extension is reported with .RIP added, and one with an extension is reported as given.
    const Case cases[] = {
        {{}, true, 0, banner + "Adlib card detected.\nMouse driver detected.\n", ""},
        {{"/Q"}, true, 0, banner + "Adlib sound off.\nMouse driver detected.\n", ""},
        {{"/q"}, false, 1, banner + "Adlib sound off.\n", "Error:  Mouse driver not installed!\n"},
        {{"/M", "/Q"}, false, 0, banner + "Mouse compatibility on.\nAdlib sound off.\n", ""},
        {{"/V", "x.rip", "/Q"}, false, 1, banner + "Adlib sound off.\n", "No files found.\nx.rip\n"},
        {{"/V", "scenes/*", "/Q"}, false, 1, banner + "Adlib sound off.\n", "No files found.\nscenes/*.RIP\n"},
        {{"/V"}, false, 1, banner + "Adlib card detected.\n", "File name required for view mode.\n"},
        {{"/Q", "/V", ""}, false, 1, banner + "Adlib sound off.\n", "File name required for view mode.\n"},
        {{"/Q", "/V", "somewhere/"}, false, 1, banner + "Adlib sound off.\n", "File name required for view mode.\n"},
        {{"/Q", "/V", "nowhere/*.rip"}, false, 1, banner + "Adlib sound off.\n", "No files found.\nnowhere/*.rip\n"},
        {{"--version"}, true, 0, "quilmap (Quillmap) 1.10\n", ""},
        {{"--bogus"}, true, 2, "", "quilmap: unknown option --bogus\n\n\n    Command line options:\n"},
        {{"/Q", "--render=x"}, true, 2, "", "quilmap: unknown option --render=x\n\n\n    Command line options:\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunWith(c.args, "", c.mouse);
        EXPECT_EQ(r.code, c.code) << c.args.front();
        EXPECT_EQ(r.output, c.output);
        // Only the start of standard error is compared, because an unknown option is followed by
        // the whole usage text. When no error is expected, standard error must be empty.
        EXPECT_EQ(r.errors.substr(0, c.errors.size()), c.errors);
        if (c.errors.empty()) {
            EXPECT_EQ(r.errors, "");
        }
    }
    // A DOS switch we do not know keeps its rule: the usage on standard output, exit 0;
    // the usage then also says how to view or render a file.
    const RunResult usage = RunWith({"/X"});
    EXPECT_EQ(usage.code, 0);
    // rfind from position 0 returning 0 means the output starts with the banner followed directly
    // by the usage.
    EXPECT_EQ(usage.output.rfind(banner + "\n\n    Command line options:\n", 0), 0u);
    EXPECT_NE(usage.output.find("quilmap /V FILE..."), std::string::npos);
    EXPECT_NE(usage.output.find("quilmap --render SCENE.RIP OUT.png"), std::string::npos);
    EXPECT_NE(usage.output.find("QUILMAP_BACKEND"), std::string::npos);
}

TEST(StartUp, LeavesAnEmptySceneTablesAndTheScreenOpen) {
    ProgramDir dir;
    dir.WriteConfig("icons\r\n120\r\n");
    std::istringstream in;
    std::ostringstream out;
    // /C turns compactParams off, and the click in HeadlessClick's script is what ends the title
    // wait.
    auto ctx = StartUp({"/C"}, HeadlessClick, in, out);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->scene.head->View(), "-TOP-");
    EXPECT_EQ(ctx->scene.NodeCount(), 1u);
    EXPECT_EQ(ctx->scene.current, ctx->scene.head->next);
    EXPECT_EQ(ctx->scene.current->length, 0u);
    EXPECT_EQ(ctx->currentTool, 10);
    EXPECT_EQ(ctx->shownHint, 60000);
    EXPECT_EQ(ctx->fileSelectorPattern, "*.RIP");
    EXPECT_TRUE(ctx->fastProcessor);
    EXPECT_FALSE(ctx->settings.compactParams);
    EXPECT_EQ(ctx->settings.maxLineLength, 120);
    EXPECT_EQ(ctx->settings.iconPath, "icons/");
    EXPECT_DOUBLE_EQ(ctx->cosTable[0], 1.0);
    EXPECT_DOUBLE_EQ(ctx->sinTable[0], 0.0);
    // The expected values are cos 2 and sin 2, so entry 20 of the tables corresponds to 2 radians.
    EXPECT_NEAR(ctx->cosTable[20], -0.416, 0.001);
    EXPECT_NEAR(ctx->sinTable[20], 0.909, 0.001);
    EXPECT_TRUE(ctx->machine.gfx.InGraphicsMode());
    // The editor's resting state: the menu screen shown and active, page 0 blank.
    EXPECT_EQ(ctx->editorMode, 1);
    EXPECT_EQ(ctx->machine.gfx.GetVisualPage(), 1);
    EXPECT_EQ(ctx->machine.gfx.GetActivePage(), 1);
    EXPECT_EQ(ctx->hotspots.count, 187);
    EXPECT_EQ(ctx->pointer.hideCount, 0);
    EXPECT_EQ(ctx->machine.mouse.CursorPage(), 1);
    const uint8_t* page0 = ctx->machine.gfx.PageData(0);
    // Every byte of page 0 must be zero, so the count must equal the page size.
    EXPECT_EQ(std::count(page0, page0 + kPageBytes, 0), kPageBytes);
    // Start-up waited for the click.
    EXPECT_GE(ctx->machine.Micros(), 3000000u);
    // Clears the out-of-memory handler that StartUp installs, so it does not stay active into
    // later tests.
    InstallOutOfMemoryHandler(nullptr);
}

// The editor's path: the title until a click, the menu screen with its hints, help on
// F1; pictures of each in the test output.
TEST(StartUp, EditorShowsTheTitleThenTheMenu) {
    ProgramDir dir;
    dir.WriteConfig("\r\n79\r\n");
    const std::string out = std::string(QM_TEST_OUTPUT_DIR) + "/editor/";
    fs::create_directories(out);
    for (const char* name : {"start-title.png", "start-menu.png", "start-help.png"}) fs::remove(out + name);
    // The script snaps the title at 2.5 s, clicks, then moves the pointer to 18,18 and snaps the
    // menu. It presses F1 and snaps the help, then presses x.
    const std::string script = "wait 2500\nsnap " + out + "start-title.png\nwait 10\nclick left\nwait 200\n" +
                               "move 18 18\nwait 50\nsnap " + out + "start-menu.png\nkey F1\nwait 50\nsnap " + out +
                               "start-help.png\nkey x\nwait 50\n";
    auto machine = [&] {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_TRUE(ParseInputScript(script, actions, &error)) << error;
        return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
    };
    std::istringstream in;
    std::ostringstream log;
    auto ctx = StartUp({"/Q"}, machine, in, log);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->editorMode, 1);
    EXPECT_EQ(ctx->currentTool, 10);
    // The main loop runs under RunProgram, which turns how it ends into an exit code; 0 is
    // expected.
    EXPECT_EQ(RunProgram([&]() -> int { RunMainLoop(*ctx); }), 0);
    // The hint comes from the pointer position 18,18 that the script moved to before the menu
    // snapshot.
    EXPECT_EQ(ctx->shownHint, 2);  // "Load RIP scene file from disk."
    EXPECT_EQ(ctx->machine.gfx.GetVisualPage(), 1);
    for (const char* name : {"start-title.png", "start-menu.png", "start-help.png"})
        EXPECT_GT(fs::exists(out + name) ? fs::file_size(out + name) : 0u, 1000u) << name;
    InstallOutOfMemoryHandler(nullptr);
}

// A key ends the wait at the title as a click does, and is not passed on.
TEST(StartUp, KeyAtTheTitleIsDiscarded) {
    ProgramDir dir;
    dir.WriteConfig("\r\n79\r\n");
    // A letter key and a function key are both tried, since each must end the title wait.
    for (const char* key : {"L", "F1"}) {
        auto machine = [&] {
            std::vector<ScriptAction> actions;
            std::string error;
            EXPECT_TRUE(ParseInputScript(std::string("wait 3000\nkey ") + key + "\nwait 1000\n", actions, &error))
                << error;
            return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
        };
        std::istringstream in;
        std::ostringstream log;
        auto ctx = StartUp({"/Q"}, machine, in, log);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->editorMode, 1) << key;
        // No key is left waiting, which shows the key that ended the title was consumed.
        EXPECT_FALSE(ctx->machine.keys.KeyPressed()) << key;
        EXPECT_GE(ctx->machine.Micros(), 3000000u) << key;
    }
    InstallOutOfMemoryHandler(nullptr);
}

TEST(StartUp, ViewModeSkipsTheMouseAndTheProcessorTest) {
    ProgramDir dir;
    dir.WriteConfig("\r\n79\r\n");
    // The mouse is reported absent, and view mode must start anyway.
    setenv("QUILMAP_NO_MOUSE", "1", 1);
    std::istringstream in;
    std::ostringstream out;
    auto ctx = StartUp({"/V", "SCENE"}, Headless, in, out);
    unsetenv("QUILMAP_NO_MOUSE");
    EXPECT_FALSE(ctx->fastProcessor);
    EXPECT_TRUE(ctx->settings.viewMode);
    EXPECT_EQ(ctx->machine.Micros(), 500000u);  // no wait after reading the configuration
    InstallOutOfMemoryHandler(nullptr);
}

TEST(StartUp, OutOfMemoryEndsWithTheMessageAndExitCodeOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator does not let a huge request fail";
#endif
    // In a child process: the handler ends the process.
    ProgramDir dir;
    dir.WriteConfig("\r\n79\r\n");
    // Flushed before the fork so text buffered in the parent is not written a second time by the
    // child.
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::istringstream in;
        std::ostringstream out;
        // StartUp in the child installs the out-of-memory handler that this test exercises.
        auto ctx = StartUp({"/Q"}, HeadlessClick, in, out);
        const std::string log = (dir.Path() / "oom.txt").string();
        // Standard error goes to a file the parent reads back; exit code 3 marks a failed
        // redirect.
        if (!freopen(log.c_str(), "w", stderr)) _exit(3);
        // Ask for more than any machine has.
        std::vector<char> huge;
        // Reserving 2^62 bytes cannot succeed, so the installed handler must end the process.
        huge.reserve(static_cast<size_t>(1) << 62);
        // Reached only if the request did not end the process, and the exit code 2 then fails the
        // check below.
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit is required; a death by signal would fail here rather than pass on an exit
    // code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(dir.Path() / "oom.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "Error:  Out of memory!\n");
}

}  // namespace
}  // namespace qm
