// The headless back end: scripts, the virtual clock, a scripted session, snapshots.
#include "platform/headless_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace qm {
namespace {

// Parses the script text, records a failed parse as a test failure with the parser's message, and
// still builds the Machine around a headless back end. The next test shows what the default start
// means: an hour and 250 ms later the clock reads 14:45:00.25, so the start is 13:45:00.00 on 17
// May 1994.
std::unique_ptr<Machine> MachineWithScript(const std::string& text, DateTime start = {1994, 5, 17, 2, 13, 45, 0, 0}) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, actions, &error)) << error;
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), start));
}

TEST(InputScript, ParsesEveryAction) {
    std::vector<ScriptAction> a;
    std::string error;
    // Blank lines and '#' lines give no action. The "type" line ends in "\r\n", and the last line
    // is "key" followed by two spaces.
    ASSERT_TRUE(ParseInputScript("# a comment\n\nmove 10 20\nclick right\npress middle\nrelease left\nkey F1\n"
                                 "type Hi there\r\nwait 250\nsnap out.png\nkey  \n",
                                 a, &error))
        << error;
    using K = ScriptAction::Kind;
    // The nine action lines give ten actions because "click right" becomes a Press followed by a
    // Release.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].kind, K::Move);
    EXPECT_EQ(a[0].x, 10);
    EXPECT_EQ(a[0].y, 20);
    EXPECT_EQ(a[1].kind, K::Press);
    EXPECT_EQ(a[2].kind, K::Release);
    // The Release from "click right" carries button 2, and "press middle" in a[3] carries button
    // 4.
    EXPECT_EQ(a[2].button, 2);
    EXPECT_EQ(a[3].button, 4);
    EXPECT_EQ(a[4].kind, K::Release);
    EXPECT_EQ(a[5].keys, (std::vector<uint8_t>{0, 59}));
    // The trailing '\r' of the CRLF line ending is not part of the typed text.
    EXPECT_EQ(std::string(a[6].keys.begin(), a[6].keys.end()), "Hi there");
    EXPECT_EQ(a[7].milliseconds, 250u);
    EXPECT_EQ(a[8].path, "out.png");
    // After "key " the name that is left is a single space, which maps to the space character.
    EXPECT_EQ(a[9].keys, (std::vector<uint8_t>{' '}));
}

TEST(InputScript, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"move 1\n", "line 1: move needs two numbers"},
        {"wait 5\nclick top\n", "line 2: unknown button \"top\""},
        {"key Hyper\n", "line 1: unknown key \"Hyper\""},
        {"wait -3\n", "line 1: wait needs a number"},
        {"snap\n", "line 1: snap needs a file name"},
        {"\n\njump 3\n", "line 3: unknown action \"jump\""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAction> a;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, a, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(Headless, WaitsCostNoTimeAndMoveTheVirtualClock) {
    auto m = MachineWithScript("");
    const auto t0 = std::chrono::steady_clock::now();
    // An hour-long Delay returns at once, because it only moves the virtual clock forward.
    m->Delay(60 * 60 * 1000);  // an hour
    m->CalibratedDelay(250);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    // Micros counts both waits: (3,600,000 + 250) ms, times 1000.
    EXPECT_EQ(m->Micros(), (3600000ull + 250) * 1000);
    int h, mi, s, hs;
    m->GetTime(h, mi, s, hs);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(mi, 45);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(hs, 25);
    // Starting from 14:45:00.25, eleven more hours give 01:45 on the next day, the 18th.
    m->Delay(11 * 3600 * 1000);  // past midnight: a Wednesday
    int y, mo, d, dow;
    m->GetDate(y, mo, d, dow);
    EXPECT_EQ(y, 1994);
    EXPECT_EQ(mo, 5);
    EXPECT_EQ(d, 18);
    EXPECT_EQ(dow, 3);
    // With an empty script, KeyPressed reports false and leaves Micros where it was.
    EXPECT_FALSE(m->KeyPressed());  // looking does not move the clock
    EXPECT_EQ(m->Micros(), (3600000ull + 250 + 11 * 3600000ull) * 1000);
}

TEST(Headless, ScriptedSessionDeliversOneActionPerPollInOrder) {
    auto m = MachineWithScript("move 100 50\npress left\nwait 100\nrelease left\nkey Enter\ntype ok\n");
    int buttons = 0;
    // The driver is reset before the first poll so that MouseGetState has a driver to report
    // through.
    m->MouseReset(buttons);
    int x, y, b;
    m->MouseGetState(x, y, b);  // move
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, 0);
    m->MouseGetState(x, y, b);  // press
    EXPECT_EQ(b, kMouseLeft);
    const uint64_t pressedAt = m->Micros();
    // The release comes 100 ms of virtual time later: about a hundred idle polls.
    int polls = 0;
    // Each poll with no action due lets virtual time pass, and the test expects about one
    // millisecond per poll. The cap of 1000 ends the loop if the release never comes.
    do {
        m->MouseGetState(x, y, b);
        ++polls;
    } while (b != 0 && polls < 1000);
    EXPECT_GE(m->Micros() - pressedAt, 100000u);
    EXPECT_NEAR(polls, 100, 3);
    // "key Enter" and then "type ok" are read one key per call, in script order.
    EXPECT_EQ(m->ReadKey(), kKeyEnter);
    EXPECT_EQ(m->ReadKey(), 'o');
    EXPECT_EQ(m->ReadKey(), 'k');
    // The script is used up: the next wait for input ends the program.
    EXPECT_THROW(m->ReadKey(), ProgramExit);
}

// The script is used up after ReadKey takes 'x'. The following poll then calls onQuitRequest once
// and returns, where the previous test saw ProgramExit thrown.
TEST(Headless, TheQuitRequestCanBeTakenOver) {
    auto m = MachineWithScript("key x\n");
    int asked = 0;
    m->onQuitRequest = [&] { ++asked; };
    EXPECT_EQ(m->ReadKey(), 'x');
    int x, y, b;
    m->MouseGetState(x, y, b);
    EXPECT_EQ(asked, 1);
}

TEST(Headless, MouseDriverFollowsLimitsAndSetPosition) {
    auto m = MachineWithScript("move 600 300\nwait 10\nmove 5 5\nwait 1000\n");
    int buttons;
    m->MouseReset(buttons);
    m->MouseSetHorizontalLimits(100, 200);
    m->MouseSetVerticalLimits(9, 349);
    int x, y, b;
    // The first move, to (600, 300), is clamped to x 200 by the horizontal limits; y 300 lies
    // inside 9..349.
    m->MouseGetState(x, y, b);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 300);
    m->MouseSetPosition(150, 20);
    // "wait 10" is still running, so no scripted move overrides the position that was set.
    m->MouseGetState(x, y, b);
    EXPECT_EQ(x, 150);
    // About ten polls use up the 10 ms wait. "move 5 5" is then clamped to (100, 9), and "wait
    // 1000" keeps the script from running out within the twenty polls.
    for (int i = 0; i < 20; ++i) m->MouseGetState(x, y, b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 9);
}

TEST(Headless, NoMouseEnvironmentMeansNoDriver) {
    // The variable is read when the Machine is built: it is unset right after, yet this machine
    // still has no driver.
    setenv("QUILMAP_NO_MOUSE", "1", 1);
    auto m = MachineWithScript("");
    unsetenv("QUILMAP_NO_MOUSE");
    int buttons = 7;
    // Without a driver, Reset returns 0 and sets the button count to 0. The second machine, built
    // after the variable is unset, reports -1 and 3 buttons.
    EXPECT_EQ(m->MouseReset(buttons), 0);
    EXPECT_EQ(buttons, 0);
    auto with = MachineWithScript("");
    EXPECT_EQ(with->MouseReset(buttons), -1);
    EXPECT_EQ(buttons, 3);
}

TEST(Headless, SnapshotShowsTheVisiblePageWithTheCursor) {
    const std::string dir = std::string(QM_TEST_OUTPUT_DIR) + "/headless";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/snap.png";
    std::filesystem::remove(path);
    auto m = MachineWithScript("move 10 10\nsnap " + path + "\n");
    int buttons;
    m->MouseReset(buttons);
    m->MouseShow();
    m->gfx.InitGraph();
    m->gfx.SetFillStyle(SolidFill, 1);
    m->gfx.Bar(0, 0, 639, 349);
    int x, y, b;
    // The first poll delivers the move and the second the snap, which writes the visible page to
    // the file.
    m->MouseGetState(x, y, b);
    m->MouseGetState(x, y, b);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    auto* backend = dynamic_cast<HeadlessBackend*>(&m->backend());
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->Failures().empty());
}

}  // namespace
}  // namespace qm
