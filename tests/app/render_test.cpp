// quilmap --render never replaces a scene: outputs that are inputs or existing files that
// are not pictures are refused, and scenes of the same name get pictures of their own.
#include "app/render.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scene/meganum.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const std::string kRed = "!|S0104|B00001010\r\n";
const std::string kBlue = "!|S0101|B00001010\r\n";

class Render : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-render-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir_);
    }
    static void Write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path().empty() ? fs::path(".") : p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool IsPng(const fs::path& p) { return Read(p).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunRender(args, out_, err_);
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(Render, NeverReplacesAScene) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string refused;  // the file that must stay as it was
    };
    const Case cases[] = {
        {"forgot -o: the second scene is the output", {"a.rip", "b.rip"}, "b.rip"},
        {"the scene as its own output", {"a.rip", "a.rip"}, "a.rip"},
        {"the scene under another path", {"a.rip", "./sub/../a.rip"}, "a.rip"},
        {"a hard link to the scene", {"a.rip", "hard.png"}, "a.rip"},
        {"an existing text file", {"a.rip", "notes.txt"}, "notes.txt"},
    };
    for (const Case& c : cases) {
        Write("a.rip", kRed);
        Write("b.rip", kBlue);
        Write("notes.txt", "my notes\n");
        fs::create_directories("sub");
        fs::remove("hard.png");
        fs::create_hard_link("a.rip", "hard.png");
        const std::string before = Read(c.refused);
        EXPECT_EQ(Run(c.args), 1) << c.name;
        EXPECT_EQ(Read(c.refused), before) << c.name;
        EXPECT_NE(err_.str().find("not writing"), std::string::npos) << c.name << ": " << err_.str();
    }
}

TEST_F(Render, WritesNewFilesAndReplacesPictures) {
    Write("a.rip", kRed);
    EXPECT_EQ(Run({"a.rip", "new.png"}), 0) << err_.str();
    EXPECT_TRUE(IsPng("new.png"));
    // An existing picture is replaced.
    Write("old.png", Read("new.png"));
    Write("a.rip", kBlue);
    EXPECT_EQ(Run({"a.rip", "old.png"}), 0) << err_.str();
    EXPECT_TRUE(IsPng("old.png"));
    EXPECT_NE(Read("old.png"), Read("new.png"));
}

TEST_F(Render, ScenesOfTheSameNameGetPicturesOfTheirOwn) {
    Write("d1/a.rip", kRed);
    Write("d2/a.rip", kBlue);
    Write("d3/A.rip", kRed);
    EXPECT_EQ(Run({"-o", "out", "d1/a.rip", "d2/a.rip", "d3/A.rip"}), 0) << err_.str();
    ASSERT_TRUE(IsPng("out/a.png"));
    ASSERT_TRUE(IsPng("out/a-2.png"));
    EXPECT_TRUE(IsPng("out/A.png"));
    EXPECT_NE(Read("out/a.png"), Read("out/a-2.png"));
    EXPECT_EQ(err_.str(), "");
    EXPECT_NE(out_.str().find("d2/a.rip is rendered to out/a-2.png"), std::string::npos) << out_.str();

    // In a directory too, an existing file that is not a picture stays; the other scenes
    // are still rendered.
    Write("out2/a.png", "not a picture");
    Write("b.rip", kBlue);
    EXPECT_EQ(Run({"-o", "out2", "d1/a.rip", "b.rip"}), 1);
    EXPECT_EQ(Read("out2/a.png"), "not a picture");
    EXPECT_TRUE(IsPng("out2/b.png"));
}

// --aspect 4:3: 640 x 480 at scale 1 (1280 x 960 at 2), each row of the page once or
// twice, spread evenly.
TEST_F(Render, MonitorShapedPictures) {
    // Every row of the page in a colour of its own row number.
    std::string scene;
    for (int y = 0; y < 350; ++y)
        scene += "!|c" + EncodeMega2(static_cast<unsigned>(y % 16)) + "|L00" + EncodeMega2(static_cast<unsigned>(y)) +
                 "HR" + EncodeMega2(static_cast<unsigned>(y)) + "\r\n";
    Write("rows.rip", scene);
    for (const int scale : {1, 2}) {
        ASSERT_EQ(Run({"rows.rip", "tall.png", "--aspect", "4:3", "--scale", std::to_string(scale)}), 0) << err_.str();
        png_image im{};
        im.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&im, "tall.png"));
        EXPECT_EQ(im.width, 640u * static_cast<unsigned>(scale));
        ASSERT_EQ(im.height, 480u * static_cast<unsigned>(scale));
        im.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(im));
        ASSERT_TRUE(png_image_finish_read(&im, nullptr, rgb.data(), 0, nullptr));
        int previous = -1, longestRun = 0, run = 0;
        for (int y = 0; y < 480; ++y) {
            const int source = MonitorSourceRow(y);
            ASSERT_GE(source, previous);
            ASSERT_LE(source, previous + 1);  // no row of the page is left out
            run = source == previous ? run + 1 : 1;
            longestRun = std::max(longestRun, run);
            previous = source;
            // The picture's row shows the page's row (colour y % 16; 0 is black).
            const size_t at = (static_cast<size_t>(y * scale) * 640 * static_cast<size_t>(scale) + 320 * static_cast<size_t>(scale)) * 3;
            const bool lit = rgb[at] != 0 || rgb[at + 1] != 0 || rgb[at + 2] != 0;
            EXPECT_EQ(lit, source % 16 != 0) << "row " << y;
        }
        EXPECT_EQ(previous, 349);
        EXPECT_EQ(longestRun, 2);
    }
    EXPECT_EQ(Run({"rows.rip", "x.png", "--aspect", "16:9"}), 2);
}

// A scene that cannot be read is named with the reason.
TEST_F(Render, ReadErrorsSayWhy) {
    fs::create_directories("adir.rip");
    EXPECT_EQ(Run({"adir.rip", "a.png"}), 1);
    EXPECT_NE(err_.str().find("cannot read adir.rip: Is a directory"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"missing.rip", "a.png"}), 1);
    EXPECT_NE(err_.str().find("cannot read missing.rip: No such file or directory"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace qm
