// The command line: switches, messages, the usage text, our long options.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qm {
namespace {

const char* const kUsage =
    "\n"
    "\n"
    "    Command line options:\n"
    "\n"
    " /Q                  Quiet mode (no Adlib sound)\n"
    " /C                  Compatibiliy mode\n"
    " /M                  Mouse compatibility mode\n"
    " /L                  Left hand mouse\n"
    " /F                  Flood fill mode\n"
    " /NT                 No text in the text window\n"
    " /V[delay] filename  View files  (delay optional, 1-9)\n"
    "\n";

struct Parsed {
    Settings settings;
    CommandLineOutcome outcome;
    std::string output;
};

Parsed Parse(const std::vector<std::string>& args) {
    Parsed p;
    std::ostringstream out;
    p.outcome = ParseCommandLine(args, p.settings, out);
    p.output = out.str();
    return p;
}

TEST(CommandLine, SwitchesSetTheirSettingsAndMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string output;
        void (*check)(const Settings&);
    };
    const Case cases[] = {
        {{}, "", [](const Settings& s) { EXPECT_TRUE(s.adlibInUse && s.compactParams && !s.viewMode); }},
        {{"/q"}, "Adlib sound off.\n", [](const Settings& s) { EXPECT_FALSE(s.adlibInUse); }},
        {{"-Q"}, "Adlib sound off.\n", [](const Settings& s) { EXPECT_FALSE(s.adlibInUse); }},
        {{"/Q", "/q"}, "Adlib sound off.\nAdlib sound off.\n", [](const Settings& s) { EXPECT_FALSE(s.adlibInUse); }},
        {{"/nt"}, "", [](const Settings& s) { EXPECT_TRUE(s.noTextOutput); }},
        {{"-c"}, "", [](const Settings& s) { EXPECT_FALSE(s.compactParams); }},
        {{"/F"}, "", [](const Settings& s) { EXPECT_TRUE(s.floodFillOption); }},
        {{"/l"}, "", [](const Settings& s) { EXPECT_TRUE(s.leftHanded); }},
        {{"/MEM"}, "", [](const Settings& s) { EXPECT_TRUE(s.memoryDisplay && !s.mouseCompatibility); }},
        {{"-m"}, "Mouse compatibility on.\n", [](const Settings& s) { EXPECT_TRUE(s.mouseCompatibility && !s.memoryDisplay); }},
        {{"/V5", "*.RIP"}, "",
         [](const Settings& s) {
             EXPECT_TRUE(s.viewMode);
             EXPECT_EQ(s.viewDelay, 250);
             EXPECT_EQ(s.viewFileSpec, "*.RIP");
         }},
        {{"/V"}, "",
         [](const Settings& s) {
             EXPECT_TRUE(s.viewMode);
             EXPECT_EQ(s.viewFileSpec, "");
             EXPECT_EQ(s.viewDelay, 0);
         }},
        {{"/V", "*.RIP", "/Q"}, "Adlib sound off.\n",
         [](const Settings& s) {
             EXPECT_TRUE(s.viewMode);
             EXPECT_FALSE(s.adlibInUse);
         }},
        {{"/VX", "file"}, "", [](const Settings& s) { EXPECT_EQ(s.viewDelay, 0); }},
        {{"-v9", "-Q"}, "",  // the parameter after /V is the file, even if it looks like a switch
         [](const Settings& s) {
             EXPECT_EQ(s.viewDelay, 810);
             EXPECT_EQ(s.viewFileSpec, "-Q");
             EXPECT_TRUE(s.adlibInUse);
         }},
        {{"/V1", "a", "/V", "b"}, "",
         [](const Settings& s) {
             EXPECT_EQ(s.viewFileSpec, "b");
             EXPECT_EQ(s.viewDelay, 10);
         }},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.outcome.exit);
        EXPECT_EQ(p.output, c.output);
        c.check(p.settings);
    }
}

TEST(CommandLine, ViewDelaysAreTheDigitSquaredTimesTen) {
    const int expected[] = {0, 10, 40, 90, 160, 250, 360, 490, 640, 810};
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(Parse({"/V" + std::to_string(n), "x"}).settings.viewDelay, expected[n]);
}

TEST(CommandLine, AnythingElsePrintsTheUsageAndEndsWithZero) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/X"}, {"scene.rip"}, {"/Q", "/MEMORY"}, {"--help"}}) {
        const Parsed p = Parse(args);
        EXPECT_TRUE(p.outcome.exit);
        EXPECT_EQ(p.outcome.exitCode, 0);
        EXPECT_EQ(p.outcome.error, "");
        // The DOS program's words first, then ours.
        const std::string usage = kUsage;
        ASSERT_GE(p.output.size(), usage.size());
        EXPECT_NE(p.output.find(usage), std::string::npos) << p.output;
        EXPECT_NE(p.output.find("quilmap --render SCENE.RIP OUT.png"), std::string::npos);
    }
}

// A long option we do not know is an error (exit code 2), not the DOS usage rule.
TEST(CommandLine, UnknownLongOptionsAreErrors) {
    for (const std::string option : {"--frobnicate", "--render=x", "--", "--HELP"}) {
        const Parsed p = Parse({"/Q", option});
        EXPECT_TRUE(p.outcome.exit) << option;
        EXPECT_EQ(p.outcome.exitCode, 2) << option;
        EXPECT_EQ(p.outcome.error, "quilmap: unknown option " + option);
    }
    // After /V the next parameter is the file, whatever it looks like.
    EXPECT_FALSE(Parse({"/V", "--odd-name.rip"}).outcome.exit);
}

// "quilmap /V *.rip" after the shell expanded the pattern: the files after the first are
// shown too, in the order given; parameters that are not existing files keep their rules.
TEST(CommandLine, SeveralFilesAfterV) {
    const std::string here = QM_SOURCE_DIR "/examples/";
    const std::string a = here + "01-welcome.rip", b = here + "02-shapes.rip", c = here + "03-palette.rip";
    Parsed p = Parse({"/V", a, c, "/Q", b});
    EXPECT_FALSE(p.outcome.exit);
    EXPECT_EQ(p.settings.viewFileSpec, a);
    EXPECT_EQ(p.settings.viewMoreFiles, (std::vector<std::string>{c, b}));
    EXPECT_FALSE(p.settings.adlibInUse);
    // A file name without /V before it is still not a switch.
    EXPECT_TRUE(Parse({a, b}).outcome.exit);
    EXPECT_TRUE(Parse({"/V", a, "missing.rip"}).outcome.exit);
    // The last /V decides.
    p = Parse({"/V", a, b, "/V", c});
    EXPECT_EQ(p.settings.viewFileSpec, c);
    EXPECT_TRUE(p.settings.viewMoreFiles.empty());
}

TEST(CommandLine, VersionIsOneLine) {
    const Parsed p = Parse({"--version"});
    EXPECT_TRUE(p.outcome.exit);
    EXPECT_TRUE(p.outcome.versionOnly);
    EXPECT_EQ(p.output, "quilmap (Quillmap) 1.10\n");
}

}  // namespace
}  // namespace qm
