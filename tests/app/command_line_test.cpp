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
         std::vector<std::vector<std::string>>{{"/X"}, {"scene.rip"}, {"/Q", "/MEMORY"}, {"--help"}, {"--frobnicate"}}) {
        const Parsed p = Parse(args);
        EXPECT_TRUE(p.outcome.exit);
        EXPECT_EQ(p.outcome.exitCode, 0);
        const std::string usage = kUsage;
        ASSERT_GE(p.output.size(), usage.size());
        EXPECT_EQ(p.output.substr(p.output.size() - usage.size()), usage);
    }
}

TEST(CommandLine, VersionIsOneLine) {
    const Parsed p = Parse({"--version"});
    EXPECT_TRUE(p.outcome.exit);
    EXPECT_TRUE(p.outcome.versionOnly);
    EXPECT_EQ(p.output, "quilmap (Quillmap) 1.10\n");
}

}  // namespace
}  // namespace qm
