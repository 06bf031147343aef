// The slide show: which matching files it shows, and what it shows for a file it cannot
// read.
#include "app/view_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "context.h"
#include "platform/headless_backend.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class ViewMode : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-view-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        ASSERT_EQ(chmod((dir_ / name).c_str(), mode), 0);
    }

    // Runs the show over the pattern, one key (Space) pressed after each of the first
    // `keys` pictures; the show ends at the wait after the last one, when the script is
    // used up. Returns page 0 as it was left.
    std::vector<uint8_t> Show(const std::string& pattern, int keys, const std::vector<std::string>& more = {}) {
        std::vector<ScriptAction> script;
        for (int i = 0; i < keys; ++i) {
            // Long enough for the picture to be drawn: a key pressed while it is drawn
            // only hurries it along and is thrown away.
            ScriptAction w;
            w.kind = ScriptAction::Kind::Wait;
            w.milliseconds = 5000;
            script.push_back(w);
            ScriptAction a;
            a.kind = ScriptAction::Kind::Keys;
            a.keys = {' '};
            script.push_back(a);
        }
        Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(script, DateTime{})));
        ctx.settings.viewMode = true;
        ctx.settings.adlibInUse = false;
        ctx.settings.viewFileSpec = (dir_ / pattern).string();
        for (const std::string& f : more) ctx.settings.viewMoreFiles.push_back((dir_ / f).string());
        ctx.machine.gfx.InitGraph();
        CreateScene(ctx.scene);
        std::ostringstream out;
        try {
            RunViewMode(ctx, out);
        } catch (const ProgramExit&) {
        }
        const uint8_t* page = ctx.machine.gfx.PageData(0);
        return {page, page + kPageBytes};
    }

    static int CountColour(const std::vector<uint8_t>& page, uint8_t colour) {
        return static_cast<int>(std::count(page.begin(), page.end(), colour));
    }

    fs::path dir_;
};

// A red bar over most of the screen.
const std::string kRedBar = "!|S0104|B0000HR9P\r\n";

// A file that matched but cannot be read shows a cleared screen with its name, never the
// picture of the file before it.
TEST_F(ViewMode, AnUnreadableFileShowsItsNameOnACleanScreen) {
    Write("A.RIP", kRedBar);
    ASSERT_EQ(mkfifo((dir_ / "B.RIP").c_str(), 0644), 0);  // matches, but holds no scene
    const std::vector<uint8_t> page = Show("*.RIP", 1);
    EXPECT_EQ(CountColour(page, 4), 0) << "the picture of A.RIP is shown as B.RIP's";
    // The name, in white, centred at the bottom.
    int white = 0;
    for (int y = 341; y < 350; ++y)
        for (int x = 300; x < 340; ++x) white += page[static_cast<size_t>(y * 640 + x)] == 15;
    EXPECT_GT(white, 0);
    EXPECT_EQ(CountColour(page, 0) + CountColour(page, 15), kPageBytes);
}

// Read-only means no one may write the file: a file that only its group or others may
// write is shown, one without any write bit is not.
TEST_F(ViewMode, ReadOnlyIsAFileNoOneMayWrite) {
    struct Case {
        mode_t mode;
        bool shown;
    };
    for (const Case c : {Case{0644, true}, Case{0464, true}, Case{0446, true}, Case{0444, false}}) {
        Write("A.RIP", kRedBar, c.mode);
        const std::vector<uint8_t> page = Show("A.RIP", 0);
        EXPECT_EQ(CountColour(page, 4) > 100000, c.shown) << std::oct << c.mode;
        fs::remove(dir_ / "A.RIP");
    }
}

// Files a shell gave after /V are shown in the order given, each with its name; the show
// ends after the last one.
TEST_F(ViewMode, SeveralFilesInTheOrderGiven) {
    Write("A.RIP", kRedBar);
    Write("B.RIP", "!|S0102|B0000HR9P\r\n");  // green
    std::vector<uint8_t> page = Show("B.RIP", 1, {"A.RIP"});
    EXPECT_GT(CountColour(page, 4), 200000) << "A.RIP, given last, is shown last";
    EXPECT_GT(CountColour(page, 15), 0) << "with its name";
    page = Show("A.RIP", 1, {"B.RIP"});
    EXPECT_GT(CountColour(page, 2), 200000);
    // One key too few: the show ends at the first file's wait.
    page = Show("A.RIP", 0, {"B.RIP"});
    EXPECT_GT(CountColour(page, 4), 200000);
}

}  // namespace
}  // namespace qm
