// GLYPHPUT: arguments, messages, the usage text, and icons shown one per key.
#include "glyphput/glyphput.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The title line goes to standard output before anything else, so every expected output below
// starts with it.
const std::string kTitle = "GLYPHPUT  icon viewer for Quillmap .ICN files\n";
// The case table expects this on standard output for help requests, but on standard error after
// "File name required."
const std::string kUsage =
    "\n"
    "Syntax:  GLYPHPUT [PATH]FILENAME[.EXT] [MODE [COLOR]]\n"
    "\n"
    "         Default extention is .ICN\n"
    "         Display modes:  COPY, XOR, OR, AND, NOT   Default is COPY\n"
    "         Background color: 0 - 15  Default is 0 (black)\n";

// A scratch directory that is the current directory for the test.
class IconDir {
public:
    IconDir() : old_(fs::current_path()) {
        // The process id keeps parallel test processes apart and the counter keeps objects within
        // one process apart; remove_all first clears anything left under the same name by an
        // earlier run.
        dir_ = fs::temp_directory_path() / ("qm-glyphput-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~IconDir() {
        // The old directory is restored before the removal so that the process is not left inside
        // a deleted directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // An icon of w x h pixels in one colour.
    void Icon(const std::string& name, int w, int h, int colour) {
        // A w x h bar of one colour at the origin is copied out with GetImage and written as raw
        // bytes, so the file holds exactly the block layout GetImage produces.
        GraphicsDevice g;
        g.SetFillStyle(SolidFill, colour);
        g.Bar(0, 0, w - 1, h - 1);
        std::vector<uint8_t> block(GraphicsDevice::ImageBytes(0, 0, w - 1, h - 1));
        g.GetImage(0, 0, w - 1, h - 1, block);
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(block.data()),
                                                            static_cast<std::streamsize>(block.size()));
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }

private:
    fs::path old_, dir_;
    static inline int n_ = 0;
};

struct Result {
    // Stays -1 until RunGlyphput returns.
    int code = -1;
    std::string output;
    std::string errors;
    bool graphics = false;  // the machine was created
};

Result RunWith(const std::vector<std::string>& args, const std::string& script = "") {
    Result r;
    std::ostringstream out, err;
    r.code = RunGlyphput(
        args,
        [&] {
            // Set only if RunGlyphput calls the factory, so a case can tell whether argument
            // checking stopped before a machine was made.
            r.graphics = true;
            std::vector<ScriptAction> actions;
            std::string error;
            // A script that fails to parse fails the test, but a machine is still returned.
            EXPECT_TRUE(ParseInputScript(script, actions, &error)) << error;
            return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
        },
        out, err);
    r.output = out.str();
    r.errors = err.str();
    return r;
}

// The colour index of a screenshot pixel, through the default palette's RGB values.
std::vector<uint8_t> ReadRgb(const fs::path& path) {
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> buf;
    // An unreadable file gives an empty buffer, which every test asserts against before indexing.
    if (!png_image_begin_read_from_file(&im, path.c_str())) return buf;
    // Three bytes per pixel in rows of the image width, so pixel (x, y) of a 640-wide shot starts
    // at byte (y * 640 + x) * 3.
    im.format = PNG_FORMAT_RGB;
    buf.resize(PNG_IMAGE_SIZE(im));
    // A row stride of 0 lets libpng take the packed row width.
    png_image_finish_read(&im, nullptr, buf.data(), 0, nullptr);
    return buf;
}

TEST(Glyphput, WrongUseGivesTheUsageTextAndFailuresGoToStandardError) {
    IconDir dir;
    dir.Icon("STAR.ICN", 8, 8, 4);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string output;
        std::string errors;
        bool graphics;
    };
    // Help forms and four arguments exit 0 with the usage text and no machine; the last three
    // colours are outside 0 - 15, yet the machine is created first and the run still exits 0 with
    // the usage text.
    const Case cases[] = {
        {{}, 0, kTitle + kUsage, "", false},
        {{"?"}, 0, kTitle + kUsage, "", false},
        {{""}, 0, kTitle + kUsage, "", false},
        {{"--help"}, 0, kTitle + kUsage, "", false},
        {{"a", "b", "c", "d"}, 0, kTitle + kUsage, "", false},
        {{"sub/"}, 1, kTitle, "File name required.\n" + kUsage, false},
        {{"nowhere/x"}, 1, kTitle, "Directory not found.\nnowhere/x.ICN\n", false},
        {{"*.XYZ"}, 1, kTitle, "No files found.\n*.XYZ\n", false},
        {{"STAR", "COPY", "16"}, 0, kTitle + kUsage, "", true},
        {{"STAR", "COPY", "x"}, 0, kTitle + kUsage, "", true},
        {{"STAR", "COPY", "-1"}, 0, kTitle + kUsage, "", true},
    };
    for (const Case& c : cases) {
        const Result r = RunWith(c.args);
        // The first argument labels failures, and an empty list gets an empty label.
        const std::string name = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(r.code, c.code) << name;
        EXPECT_EQ(r.output, c.output) << name;
        EXPECT_EQ(r.errors, c.errors) << name;
        EXPECT_EQ(r.graphics, c.graphics);
    }
}

// "glyphput *.ICN XOR 1" after the shell expanded the pattern: every file, in the order
// given, then the mode and the colour.
TEST(Glyphput, SeveralFilesInTheOrderGiven) {
    IconDir dir;
    dir.Icon("A.ICN", 20, 10, 4);
    dir.Icon("B.ICN", 30, 12, 2);
    // Each snap follows an icon being shown and each key x moves on, so the second key comes after
    // the last icon.
    const Result r = RunWith({"B.ICN", "A.ICN", "XOR", "1"}, "wait 10\nsnap one.png\nkey x\nwait 10\nsnap two.png\nkey x\n");
    EXPECT_EQ(r.code, 0) << r.errors;
    const auto one = ReadRgb(dir.Path("one.png"));
    const auto two = ReadRgb(dir.Path("two.png"));
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    // B first: 2 XOR 1 = cyan, 30 pixels wide; then A: 4 XOR 1 = magenta, 20 wide.
    EXPECT_EQ(one[(5 * 640 + 25) * 3 + 1], 0xAA);
    EXPECT_EQ(two[(5 * 640 + 5) * 3 + 0], 0xAA);
    // Column 25 is beyond A's 20 pixels, so the red byte is that of the blue background, 0x00.
    EXPECT_EQ(two[(5 * 640 + 25) * 3 + 0], 0x00);
}

TEST(Glyphput, ShowsEachIconOnItsBackgroundWithItsName) {
    IconDir dir;
    dir.Icon("A.ICN", 20, 10, 4);
    dir.Icon("b.icn", 30, 12, 2);
    // The pattern is passed unexpanded and matches both A.ICN and b.icn despite their case; the
    // first snap being magenta shows A comes first.
    const Result r = RunWith({"*.icn", "XOR", "1"}, "wait 10\nsnap one.png\nkey x\nwait 10\nsnap two.png\nkey x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, kTitle);
    const auto one = ReadRgb(dir.Path("one.png"));
    const auto two = ReadRgb(dir.Path("two.png"));
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    auto at = [](const std::vector<uint8_t>& img, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
        return std::array<int, 3>{img[i], img[i + 1], img[i + 2]};
    };
    // Colour 4 XOR the blue background (1) is 5, magenta; beyond the icon, blue.
    EXPECT_EQ(at(one, 5, 5), (std::array<int, 3>{0xAA, 0x00, 0xAA}));
    EXPECT_EQ(at(one, 25, 5), (std::array<int, 3>{0x00, 0x00, 0xAA}));
    // The second icon: 2 XOR 1 = 3, cyan, 30 pixels wide.
    EXPECT_EQ(at(two, 25, 5), (std::array<int, 3>{0x00, 0xAA, 0xAA}));
    // The name in white at the bottom centre.
    bool white = false;
    // Any white pixel in this 40 x 10 box near the bottom centre passes, so the exact text is not
    // compared.
    for (int x = 300; x < 340; ++x)
        for (int y = 340; y < 350; ++y) white |= at(one, x, y) == std::array<int, 3>{0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(white);
}

TEST(Glyphput, MixedCaseModesAreCopyAndBrightBackgroundsGetBlackNames) {
    IconDir dir;
    dir.Icon("STAR.ICN", 16, 16, 4);
    const Result r = RunWith({"STAR", "Xor", "14"}, "wait 5\nsnap s.png\nkey Escape\n");
    // With Escape the expected output is the title, an empty line and the title again, as in the
    // Escape case below, whereas keys through the last icon give the title once.
    EXPECT_EQ(r.output, kTitle + "\n" + kTitle);
    const auto img = ReadRgb(dir.Path("s.png"));
    ASSERT_FALSE(img.empty());
    // COPY: colour 4 itself (red), not 4 XOR 14.
    EXPECT_EQ(img[(5 * 640 + 5) * 3 + 0], 0xAA);
    EXPECT_EQ(img[(5 * 640 + 5) * 3 + 1], 0x00);
    bool black = false;
    for (int x = 300; x < 340; ++x)
        for (int y = 340; y < 350; ++y) black |= img[(y * 640 + x) * 3] == 0 && img[(y * 640 + x) * 3 + 1] == 0;
    EXPECT_TRUE(black);
}

TEST(Glyphput, EscapeEndsAtOnceAndAnyKeyAfterTheLastIconEnds) {
    IconDir dir;
    for (const char* n : {"A.ICN", "B.ICN", "C.ICN", "D.ICN", "E.ICN"}) dir.Icon(n, 8, 8, 3);
    // Escape comes on the second of five icons.
    const Result esc = RunWith({"*.ICN"}, "key x\nkey Escape\nkey x\nkey x\nkey x\n");
    EXPECT_EQ(esc.output, kTitle + "\n" + kTitle);
    // One key per icon, five in all, and the run ends after the last.
    const Result all = RunWith({"*.ICN"}, "key a\nkey b\nkey c\nkey d\nkey e\n");
    EXPECT_EQ(all.output, kTitle);
    EXPECT_EQ(all.code, 0);
}

TEST(Glyphput, HostileIconFilesAreDrawnSafely) {
    IconDir dir;
    // The temporary stream creates a zero-length file.
    std::ofstream(dir.Path("EMPTY.ICN"), std::ios::binary);
    std::ofstream(dir.Path("LIES.ICN"), std::ios::binary).write("\x0F\x00\xFF\x7F\x01\x02", 6);
    std::ofstream(dir.Path("WIDE.ICN"), std::ios::binary).write("\xFF\xFF\x00\x00", 4);
    // One key per file; the test expects only a normal exit and the title.
    const Result r = RunWith({"*.ICN"}, "key a\nkey b\nkey c\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, kTitle);
}

}  // namespace
}  // namespace qm
