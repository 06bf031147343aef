// .RIP files: how bytes become nodes (line ends, continuation, escapes, commands in the
// middle of text, the end of the file), how nodes become bytes (packing, splitting, the
// clearing prefix, dropped reset commands, the end mark), that a save loads back as it was
// and saves again to the same bytes, the corpus scenes, and the safety of the file
// replacement (permissions, symbolic links, every kind of failure leaving the old file).
#include "scene/rip_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;
using Nodes = std::vector<std::string>;

// --- helpers -------------------------------------------------------------------------------

std::span<const uint8_t> Bytes(const std::string& s) {
    // Views the string's bytes without copying, so the span lasts only as long as the string.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every node after the head.
Nodes AllNodes(const Scene& scene) {
    Nodes out;
    // The head reads "-TOP-" and is skipped. A scene with no head gives an empty list.
    for (const SceneNode* n = scene.head ? scene.head->next : nullptr; n; n = n->next) out.emplace_back(n->View());
    return out;
}

// The nodes of a loaded scene without the empty open command that ends it (checked).
Nodes Commands(const Scene& scene) {
    Nodes all = AllNodes(scene);
    EXPECT_FALSE(all.empty());
    if (all.empty()) return all;
    // A loaded scene must end with an empty node that is also current. It is dropped here so the
    // tables list only what the file held.
    EXPECT_EQ(all.back(), "") << "a loaded scene ends with an empty open command";
    EXPECT_EQ(scene.current, scene.Last());
    all.pop_back();
    return all;
}

Nodes Load(const std::string& bytes) {
    Scene scene;
    LoadSceneFromBytes(scene, Bytes(bytes));
    return Commands(scene);
}

// A scene holding the given commands followed by an empty open command.
void Build(Scene& scene, const Nodes& nodes) {
    // Each text goes into the current node and a new command is opened after it. The built scene
    // therefore ends with an empty open command, as a loaded one does.
    CreateScene(scene);
    for (const std::string& text : nodes) {
        StoreCurrent(scene, Bytes(text));
        OpenCommand(scene);
    }
}

// Flags 0 writes no clearing prefix, and 79 is the line length most cases use.
std::string Save(const Nodes& nodes, uint8_t flags = 0, int lineLength = 79) {
    Scene scene;
    Build(scene, nodes);
    return SceneFileBytes(scene, flags, lineLength);
}

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Splits only at CR LF, so a lone CR or LF stays inside a line. A file ending in CR LF
        // gives a last, empty line.
        const size_t end = file.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(file.substr(start));
            return lines;
        }
        lines.push_back(file.substr(start, end - start));
        start = end + 2;
    }
}

bool IsReset(const std::string& c) {
    // A third byte of '*', 'E' or 'e', or "1K" as the third and fourth bytes, marks a reset. The
    // caller checks for "!|" first.
    if (c.size() >= 3 && (c[2] == '*' || c[2] == 'E' || c[2] == 'e')) return true;
    return c.size() >= 4 && c[2] == '1' && c[3] == 'K';
}

// What a save keeps of a list of commands: all but the reset commands among the first
// nine RIP commands.
Nodes SurvivingSave(const Nodes& nodes) {
    Nodes out;
    int rip = 0;
    for (const std::string& c : nodes) {
        // Every RIP command counts toward the nine whether or not it is dropped, and text nodes
        // never count. A reset that is the tenth RIP command is therefore kept.
        const bool isRip = c.size() >= 2 && c[0] == '!' && c[1] == '|';
        if (isRip) ++rip;
        if (isRip && rip < 10 && IsReset(c)) continue;
        out.push_back(c);
    }
    return out;
}

Nodes WithEndMark(Nodes nodes) {
    // Three "!|#" nodes, which is what the "|#|#|#" ending a save loads as.
    for (int i = 0; i < 3; ++i) nodes.push_back("!|#");
    return nodes;
}

// For failure messages: CR and LF appear as \r and \n, and other control and high bytes as \xNN.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // An ASSERT in a void helper returns only from this helper, not from the test, but the failure
    // is still recorded.
    ASSERT_TRUE(out.good()) << path;
}

// A fresh directory of its own, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in place, so the pattern string becomes the directory's
        // path.
        std::string pattern = (fs::temp_directory_path() / "quillmap-rip-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        root_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken away the write permission.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        // The error_code forms keep the destructor from throwing when removal fails.
        fs::remove_all(root_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Root() const { return root_; }
    // Joins with '/' as a plain string. Because '/' binds tighter than '+', dir / "X" + ": "
    // appends to the joined path.
    std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
        // Sorted so comparisons do not depend on directory order. Any temporary file left behind
        // would show up in this list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // Keeps the permission, set-user-ID, set-group-ID and sticky bits, and drops the file type.
    return st.st_mode & 07777;
}

// A scene of short commands and some text, about the given size in bytes.
Nodes Sample(size_t bytes) {
    Nodes nodes;
    size_t total = 0;
    // Stops once the total reaches the target, so the last node may take it slightly past. The
    // five kinds repeat in order, and one of them is plain text.
    for (int i = 0; total < bytes; ++i) {
        std::string c;
        switch (i % 5) {
            case 0: c = "!|L0A0B1C1D"; break;
            case 1: c = "!|c0F"; break;
            case 2: c = "!|@1020Some text " + std::to_string(i); break;
            case 3: c = "Plain text line " + std::to_string(i); break;
            default: c = "!|P0300112233445566"; break;
        }
        total += c.size();
        nodes.push_back(std::move(c));
    }
    return nodes;
}

// --- loading ---------------------------------------------------------------------------------

TEST(RipFileLoad, Table) {
    struct Case {
        const char* name;
        std::string bytes;
        Nodes nodes;
    };
    // In these cases a line shorter than two bytes is padded with spaces to two ("x" becomes "x ",
    // an empty line becomes "  "). A '|' in a command line starts a new "!|" node, and Ctrl-A or
    // Ctrl-B followed by '|' starts a command even mid-line. A backslash before the line end joins
    // lines, and Ctrl-Z ends the file.
    const Case cases[] = {
        {"empty line", "\r\n", {"  "}},
        {"empty lines", "\r\n\r\n", {"  ", "  "}},
        {"one byte", "x\r\n", {"x "}},
        {"one byte at the end", "x", {"x "}},
        {"two bytes", "xy", {"xy"}},
        {"text", "Hello world\r\n", {"Hello world"}},
        {"one command", "!|c0F\r\n", {"!|c0F"}},
        {"commands split at bars", "!|c0F|L00001122", {"!|c0F", "!|L00001122"}},
        {"end mark appended", "!|c0F|#|#|#", {"!|c0F", "!|#", "!|#", "!|#"}},
        {"end mark line", "!|#|#|#\r\n", {"!|#", "!|#", "!|#"}},
        {"lone bar before the end mark is text", "|#|#|#", {"|#|#|#"}},
        {"Ctrl-A starts a command line", "\x01|c0F", {"!|c0F"}},
        {"Ctrl-B starts a command line", "\x02|c0F", {"!|c0F"}},
        {"Ctrl-A command after text", "Hello\x01|c0F", {"Hello", "!|c0F"}},
        {"Ctrl-B command after text", "Hello\x02|c0F|c01\r\nBye", {"Hello", "!|c0F", "!|c01", "Bye"}},
        {"Ctrl-A command as second byte", "H\x01|c0F", {"H", "!|c0F"}},
        {"Ctrl-A without bar stays in text", "a\x01x\x02y\r\n", {"a\x01x\x02y"}},
        {"Ctrl-A ending a text line", "ab\x01\r\ncd", {"ab\x01", "cd"}},
        {"Ctrl-A as the second byte ending the line", "a\x01\r\ncd", {"a\x01", "cd"}},
        {"bar in text", "a|b!|c\r\n", {"a|b!|c"}},
        {"escapes kept as pairs", "!|T\\!\\\\abc\r\n", {"!|T\\!\\\\abc"}},
        {"escaped bar", "!|Ta\\|b|c0F", {"!|Ta\\|b", "!|c0F"}},
        {"continuation", "!|L0000\\\r\n1122\r\n!|c0F", {"!|L00001122", "!|c0F"}},
        {"continuation CR only", "!|L0000\\\r1122\r!|c0F", {"!|L00001122", "!|c0F"}},
        {"continuation over three lines", "!|Tab\\\r\ncd\\\r\nef|c0F", {"!|Tabcdef", "!|c0F"}},
        {"continuation then empty line", "!|Tab\\\r\n\r\nHi", {"!|Tab", "Hi"}},
        {"backslash and other byte drops the rest of the line", "!|Tab\\xjunk|c0F\r\ncd\r\n", {"!|Tabcd"}},
        {"backslash at the very end", "!|Tab\\", {"!|Tab"}},
        {"bang ends a command", "!|@LD!|c0F", {"!|@LD", "!|", "!|c0F"}},
        {"double bar", "!|c0F||c01", {"!|c0F", "!|", "!|c01"}},
        // A bar or bang ending a line: the command it starts is carried on to the next line.
        {"trailing bar carries on", "!|c0E|\r\nL0000AAAA\r\nHi", {"!|c0E", "!|L0000AAAA", "Hi"}},
        {"trailing bang carries on", "!|c0E!\r\nL0000AAAA", {"!|c0E", "!|L0000AAAA"}},
        {"trailing bar before a command line", "!|c0F|\r\n!|L00\r\nHello", {"!|c0F", "!|", "!|", "!|L00", "Hello"}},
        {"trailing bar then text", "!|c0F|\r\nHello", {"!|c0F", "!|Hello"}},
        {"trailing bar then an empty line", "!|c0F|\r\n\r\nHello", {"!|c0F", "!|", "Hello"}},
        {"trailing bar at the end of the file", "!|c0F|", {"!|c0F"}},
        {"trailing bar, line end, end of file", "!|c0F|\r\n", {"!|c0F"}},
        {"trailing Ctrl-A bar", "Hello\x01|\r\nWorld", {"Hello", "!|World"}},
        {"bang line", "!|!\r\n!|c0F", {"!|", "!|", "!|", "!|c0F"}},
        {"bare command", "!|\r\nHi", {"!|", "Hi"}},
        {"bare command line twice", "!|\r\n!|\r\n", {"!|", "!|"}},
        // Line ends of LF alone read as CR LF.
        {"LF only lines", "ab\ncd\r\n!|c0\nF\r\n", {"ab", "cd", "!|c0", "F "}},
        {"LF only file", "ab\n!|c0F\n\nHi\n", {"ab", "!|c0F", "  ", "Hi"}},
        {"LF continuation", "!|L0000\\\n1122\n!|c0F", {"!|L00001122", "!|c0F"}},
        {"LF after a dropped rest", "!|Tab\\xjunk\ncd\n", {"!|Tabcd"}},
        {"LF CR is two line ends", "ab\n\rcd", {"ab", "  ", "cd"}},
        {"Ctrl-Z ends the file", "!|c0F\r\n\x1aHello\r\n", {"!|c0F"}},
        {"Ctrl-Z inside a command", "!|c0F\x1a|c01", {"!|c0F"}},
        {"Ctrl-Z after a continuation", "!|c0\\\r\n\x1a", {"!|c0"}},
        {"Ctrl-Z as second byte", "x\x1a", {"x "}},
        {"space line", " \r\n", {"  "}},
    };
    for (const Case& c : cases) {
        // The name and the printable bytes show which case failed.
        EXPECT_EQ(Load(c.bytes), c.nodes) << c.name << ": " << Printable(c.bytes);
    }
}

TEST(RipFileLoad, EmptyFileGivesTheNewSceneList) {
    // An empty input, a lone Ctrl-Z, and a Ctrl-Z before any content all give the new scene: one
    // empty open command, which is current.
    for (const std::string& bytes : {std::string(), std::string("\x1a"), std::string("\x1a\x1a\x1a\r\n!|c0F")}) {
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(bytes));
        ASSERT_NE(scene.head, nullptr);
        EXPECT_EQ(AllNodes(scene), Nodes{""}) << Printable(bytes);
        EXPECT_EQ(scene.current, scene.head->next);
    }
}

TEST(RipFileLoad, CrLfAndCrOnlyAgree) {
    const std::string crlf = "!|c0F|L00001122\r\nHello\r\n\r\n!|T\\!\\\\ab\\\r\ncd\r\nx\r\n!|#|#|#\r\n";
    std::string cr;
    for (size_t i = 0; i < crlf.size(); ++i)
        if (!(crlf[i] == '\n' && i > 0 && crlf[i - 1] == '\r')) cr += crlf[i];
    const Nodes expected = {"!|c0F", "!|L00001122", "Hello", "  ", "!|T\\!\\\\abcd", "x ", "!|#", "!|#", "!|#"};
    EXPECT_EQ(Load(crlf), expected);
    EXPECT_EQ(Load(cr), expected);
}

TEST(RipFileLoad, ReplacesThePreviousScene) {
    Scene scene;
    Build(scene, {"!|c0F", "!|L00001122", "Text"});
    // Moves off the end and sets an undo mark, so the load has to reset both the nodes and the
    // mark.
    MovePrevious(scene);
    SetUndoMark(scene);
    LoadSceneFromBytes(scene, Bytes("!|c01\r\n"));
    EXPECT_EQ(AllNodes(scene), (Nodes{"!|c01", ""}));
    EXPECT_EQ(scene.head->View(), "-TOP-");
    EXPECT_EQ(scene.undoMark, nullptr);
}

TEST(RipFileLoad, FromFileAndMissingFile) {
    TempDir dir;
    const std::string path = dir / "SCENE.RIP";
    WriteFile(path, "!|c0F|L00001122\r\nHello\r\n!|#|#|#\r\n\x1a");
    Scene scene;
    ASSERT_TRUE(LoadScene(scene, path));
    EXPECT_EQ(Commands(scene), (Nodes{"!|c0F", "!|L00001122", "Hello", "!|#", "!|#", "!|#"}));

    const Nodes before = AllNodes(scene);
    SceneNode* current = scene.current;
    // A missing file and a directory both fail, and the scene and its current node stay as they
    // were.
    EXPECT_FALSE(LoadScene(scene, dir / "MISSING.RIP"));
    EXPECT_FALSE(LoadScene(scene, dir.Root()));  // a directory
    EXPECT_EQ(AllNodes(scene), before);
    EXPECT_EQ(scene.current, current);
}

TEST(RipFileLoad, OverlongCommandsStayWhole) {
    std::string body;
    for (int i = 0; body.size() < 12000; ++i) body += "0123456789ABCDEFGHIJ"[i % 20];
    // A body of 12000 bytes, split by a continuation after 3000, with a second command on the same
    // last line.
    const std::string file = "!|p" + body.substr(0, 3000) + "\\\r\n" + body.substr(3000) + "|c0F\r\n";
    const Nodes nodes = Load(file);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], "!|p" + body);
    EXPECT_EQ(nodes[1], "!|c0F");
}

// Hostile files load in time and memory proportional to their size.
TEST(RipFileLoad, HostileInput) {
    // All six inputs share one 20-second wall-clock limit, which is checked at the end.
    const auto t0 = std::chrono::steady_clock::now();
    {
        // A 10 MiB line with no line end stays a single node holding every byte.
        const std::string line(10 << 20, 'a');
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(line));
        EXPECT_EQ(scene.NodeCount(), 2u);
        EXPECT_EQ(scene.TextBytes(), line.size());
    }
    {
        const std::string line = "!|" + std::string(10 << 20, 'L');
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(line));
        EXPECT_EQ(scene.NodeCount(), 2u);
        EXPECT_EQ(scene.TextBytes(), line.size());
    }
    {
        // Every line continued.
        std::string file = "!|";
        // 500000 continued lines join into one command of "!|" plus two bytes per line. The
        // backslashes and line ends are dropped.
        for (int i = 0; i < 500000; ++i) file += "ab\\\r\n";
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(file));
        EXPECT_EQ(scene.NodeCount(), 2u);
        EXPECT_EQ(scene.TextBytes(), 2u + 1000000u);
    }
    {
        const std::string zs(1 << 20, '\x1a');
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(zs));
        EXPECT_EQ(AllNodes(scene), Nodes{""});
    }
    {
        std::mt19937 rng(7);
        std::string garbage(4 << 20, '\0');
        for (char& c : garbage) {
            c = static_cast<char>(rng() & 0xFF);
            // Ctrl-Z is replaced because the first one would end the file. The fixed seed gives
            // the same bytes on every run.
            if (c == '\x1a') c = 'Z';
        }
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(garbage));
        EXPECT_GT(scene.NodeCount(), 1000u);
        // Padding short lines can add bytes, but never more than the input's own size.
        EXPECT_LE(scene.TextBytes(), garbage.size() * 2);
    }
    {
        // Nothing but terminators: a node for each, no more.
        const std::string bars = "!|" + std::string(1 << 20, '|');
        Scene scene;
        LoadSceneFromBytes(scene, Bytes(bars));
        EXPECT_EQ(scene.NodeCount(), (1u << 20) + 1u);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 20.0);
}

// --- saving ----------------------------------------------------------------------------------

TEST(RipFileSave, EmptyScene) {
    Scene scene;
    CreateScene(scene);
    // The new scene's single empty node saves as two line ends before the end mark. With flags 7,
    // "!|*" takes the first line.
    EXPECT_EQ(SceneFileBytes(scene, 0, 79), "\r\n\r\n!|#|#|#");
    EXPECT_EQ(SceneFileBytes(scene, 7, 79), "!|*\r\n\r\n!|#|#|#");

    // A list without even an open command: only the end mark, which needs its "!" when it
    // starts the file.
    ClearScene(scene);
    // With no nodes after the head, the end mark starts the file and so carries its "!".
    EXPECT_EQ(SceneFileBytes(scene, 0, 79), "!|#|#|#");
    EXPECT_EQ(SceneFileBytes(scene, 7, 79), "!|*|#|#|#");

    Scene never;
    // A Scene never passed to CreateScene saves the same way.
    EXPECT_EQ(SceneFileBytes(never, 0, 79), "!|#|#|#");
}

TEST(RipFileSave, Prefix) {
    struct Case {
        uint8_t flags;
        const char* start;
    };
    // Each known flag adds its own command, in the order e, E, 1K. All three together become the
    // single "!|*".
    const Case cases[] = {
        {0, "!|c0F|#|#|#"},
        {kClearTextWindow, "!|e|c0F|#|#|#"},
        {kClearGraphics, "!|E|c0F|#|#|#"},
        {kClearMouseFields, "!|1K|c0F|#|#|#"},
        {kClearTextWindow | kClearGraphics, "!|e|E|c0F|#|#|#"},
        {kClearTextWindow | kClearMouseFields, "!|e|1K|c0F|#|#|#"},
        {kClearGraphics | kClearMouseFields, "!|E|1K|c0F|#|#|#"},
        {7, "!|*|c0F|#|#|#"},
        {0xFF, "!|*|c0F|#|#|#"},  // only the three known bits count
        {0xF8, "!|c0F|#|#|#"},
    };
    for (const Case& c : cases) EXPECT_EQ(Save({"!|c0F"}, c.flags), c.start) << int(c.flags);
    // The prefix is a line of commands: text starts a new line after it.
    EXPECT_EQ(Save({"Hello"}, 5), "!|e|1K\r\nHello\r\n!|#|#|#");
}

TEST(RipFileSave, Table) {
    struct Case {
        const char* name;
        Nodes nodes;
        int lineLength;
        std::string bytes;
    };
    // In these cases commands on one line share its "!" and are joined by '|', and text and empty
    // nodes take lines of their own. The end mark joins the last command line only if it fits: 71
    // + 6 = 77 bytes fit in 79, but 74 + 6 = 80 do not.
    const Case cases[] = {
        {"packed", {"!|c0F", "!|L00001122", "Hello", "!|c0E"}, 79, "!|c0F|L00001122\r\nHello\r\n!|c0E|#|#|#"},
        {"text first", {"Hello", "World"}, 79, "Hello\r\nWorld\r\n!|#|#|#"},
        {"text after commands", {"!|c0F", "Hi"}, 79, "!|c0F\r\nHi\r\n!|#|#|#"},
        {"empty command", {"!|c0F", "!|", "!|c01"}, 79, "!|c0F||c01|#|#|#"},
        {"empty command first", {"!|", "!|c01"}, 79, "!||c01|#|#|#"},
        {"empty command after text", {"Hi", "!|", "!|c01"}, 79, "Hi\r\n!||c01|#|#|#"},
        {"empty command last", {"!|c0F", "!|"}, 79, "!|c0F||#|#|#"},
        {"empty command after text at the end", {"Hi", "!|"}, 79, "Hi\r\n!||#|#|#"},
        // A line never ends in an empty command's bar (the next line would carry it on).
        {"empty command before text", {"!|c0F", "!|", "Hi"}, 79, "!|c0F\r\n!|\r\nHi\r\n!|#|#|#"},
        {"two empty commands before text", {"!|c0F", "!|", "!|", "Hi"}, 79, "!|c0F\r\n!|\r\n!|\r\nHi\r\n!|#|#|#"},
        {"empty command before a long one", {"!|c0F", "!|", std::string("!|") + std::string(75, 'x')}, 79,
         "!|c0F\r\n!|\r\n!|" + std::string(75, 'x') + "\r\n!|#|#|#"},
        {"empty command before the end mark's line", {std::string("!|") + std::string(70, 'x'), "!|"}, 79,
         "!|" + std::string(70, 'x') + "\r\n!|\r\n!|#|#|#"},
        {"empty node", {"!|c0F", "", "!|c01"}, 79, "!|c0F\r\n\r\n!|c01|#|#|#"},
        {"end mark on a new line", {std::string("!|") + std::string(72, 'x')}, 79,
         "!|" + std::string(72, 'x') + "\r\n!|#|#|#"},
        {"end mark still fits", {std::string("!|") + std::string(69, 'x')}, 79,
         "!|" + std::string(69, 'x') + "|#|#|#"},
    };
    for (const Case& c : cases) {
        // Both sides go through Printable, so a mismatch shows line ends readably.
        EXPECT_EQ(Printable(Save(c.nodes, 0, c.lineLength)), Printable(c.bytes)) << c.name;
    }
}

TEST(RipFileSave, OpenCommandIsNotSavedUnlessAlone) {
    Scene scene;
    CreateScene(scene);
    StoreCurrent(scene, Bytes("!|c0F"));
    // The only command, and open: saved.
    EXPECT_EQ(SceneFileBytes(scene, 0, 79), "!|c0F|#|#|#");
    OpenCommand(scene);
    StoreCurrent(scene, Bytes("!|c01"));
    // The open command at the end, with text in it: not saved.
    EXPECT_EQ(SceneFileBytes(scene, 0, 79), "!|c0F|#|#|#");
    // The walk through the list leaves the last command current.
    EXPECT_EQ(scene.current, scene.Last());
}

TEST(RipFileSave, CommitsTheBufferFirst) {
    Scene scene;
    Build(scene, {"!|c0F", "!|c01"});
    // Rewind puts the first command back in the buffer. The appended "2" reaches the file only if
    // the save commits the buffer.
    Rewind(scene);
    AppendText(scene.buffer, "2");  // the first command being edited: "!|c0F2"
    EXPECT_EQ(SceneFileBytes(scene, 0, 79), "!|c0F2|c01|#|#|#");
}

TEST(RipFileSave, ResetCommandsDroppedAmongTheFirstNine) {
    // Each reset form is placed as the 1st through 12th RIP command. The text nodes added after
    // every third command do not change its count.
    for (const std::string reset : {"!|*", "!|e", "!|E", "!|1K", "!|e0", "!|1K00"}) {
        for (int position = 1; position <= 12; ++position) {
            Nodes nodes;
            for (int i = 1; i < position; ++i) {
                nodes.push_back("!|c0" + std::to_string(i % 10));
                if (i % 3 == 0) nodes.push_back("Text does not count");
            }
            nodes.push_back(reset);
            nodes.push_back("!|c0F");
            const Nodes back = Load(Save(nodes));
            const bool kept = std::find(back.begin(), back.end(), reset) != back.end();
            // The reset follows position − 1 RIP commands, so it is kept from the tenth position
            // on.
            EXPECT_EQ(kept, position >= 10) << reset << " as RIP command " << position;
            EXPECT_EQ(back, WithEndMark(SurvivingSave(nodes))) << reset << " at " << position;
        }
    }
    // Not reset commands.
    for (const std::string other : {"!|1B00", "!|c0F", "!|#", "!|1", "!|", "e!", "**"}) {
        // None of these is a reset. "!|1B00" has no K after the 1, "!|1" is too short, and "e!"
        // and "**" lack the leading "!|".
        EXPECT_EQ(Load(Save({other, "!|c01"})), WithEndMark({other, "!|c01"})) << other;
    }
}

TEST(RipFileSave, ShortCommandsFillLines) {
    Nodes nodes(30, "!|L0A0B1C1D");
    const std::string file = Save(nodes, 0, 79);
    const auto lines = Lines(file);
    // Eleven bytes for the first, ten for each of the next six: 71 of the 79.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "!|L0A0B1C1D" + std::string("|L0A0B1C1D|L0A0B1C1D|L0A0B1C1D|L0A0B1C1D|L0A0B1C1D|L0A0B1C1D"));
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u);
        EXPECT_EQ(line.substr(0, 2), "!|");
    }
    EXPECT_EQ(Load(file), WithEndMark(nodes));

    // Each line as full as the next command allows, whatever the length.
    for (int length : {39, 40, 79, 132, 200}) {
        const std::string f = Save(Sample(5000), 0, length);
        for (const std::string& line : Lines(f)) {
            // Text lines are skipped, because text is written whole whatever its length.
            if (line.rfind("Plain", 0) == 0) continue;
            EXPECT_LE(line.size(), static_cast<size_t>(length)) << length << ": " << line;
        }
        EXPECT_EQ(Load(f), WithEndMark(Sample(5000))) << length;
    }
}

TEST(RipFileSave, LineLengthIsClamped) {
    const Nodes nodes = Sample(3000);
    // Line lengths are clamped to 39..200. 0, −5 and 38 act as 39, and 201 and 2^30 act as 200.
    EXPECT_EQ(Save(nodes, 0, 0), Save(nodes, 0, 39));
    EXPECT_EQ(Save(nodes, 0, -5), Save(nodes, 0, 39));
    EXPECT_EQ(Save(nodes, 0, 38), Save(nodes, 0, 39));
    EXPECT_EQ(Save(nodes, 0, 201), Save(nodes, 0, 200));
    EXPECT_EQ(Save(nodes, 0, 1 << 30), Save(nodes, 0, 200));
    EXPECT_NE(Save(nodes, 0, 79), Save(nodes, 0, 39));
}

TEST(RipFileSave, LongTextIsWrittenWhole) {
    const std::string text(300, 't');
    const std::string file = Save({"!|c0F", text, "!|c01"}, 0, 79);
    // The 300-byte text stays on one line, well past 79, with no continuation.
    EXPECT_EQ(file, "!|c0F\r\n" + text + "\r\n!|c01|#|#|#");
    EXPECT_EQ(Load(file), WithEndMark({"!|c0F", text, "!|c01"}));
}

// A command body with escape pairs everywhere, runs of them included.
std::string EscapedBody(size_t length, unsigned seed) {
    std::mt19937 rng(seed);
    std::string body;
    while (body.size() < length) {
        switch (rng() % 8) {
            // Case 3 appends two escaped backslashes and an escaped bang, a run of three pairs.
            // Other bytes fall in '0'..'Z'. The body may end a few bytes past length.
            case 0: body += "\\\\"; break;
            case 1: body += "\\!"; break;
            case 2: body += "\\|"; break;
            case 3: body += "\\\\\\\\\\!"; break;
            default: body += static_cast<char>('0' + rng() % 43); break;
        }
    }
    return body;
}

TEST(RipFileSave, LongCommandsSurviveExactly) {
    for (size_t length : {3000u, 12000u}) {
        for (int lineLength : {39, 79, 200}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                const std::string plain(length, 'Q');
                // One escape-filled command and one plain command, both longer than any line,
                // placed between short commands and a text node.
                const Nodes nodes = {"!|c0F", "!|p" + EscapedBody(length, seed), "!|c01", "!|T" + plain, "Text"};
                const std::string file = Save(nodes, 0, lineLength);
                EXPECT_EQ(Load(file), WithEndMark(nodes)) << length << " " << lineLength << " " << seed;
                const auto lines = Lines(file);
                // Each long command alone needs more lines than its length divided by the line
                // length.
                EXPECT_GT(lines.size(), length / static_cast<size_t>(lineLength));
                for (size_t i = 0; i < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    if (line == "Text") continue;
                    // A break keeps a backslash with the byte it escapes, which may make the
                    // line one longer.
                    EXPECT_LE(line.size(), static_cast<size_t>(lineLength) + 1) << i;
                    if (line.size() == static_cast<size_t>(lineLength) + 1) {
                        // At one byte over, the last byte is the continuation's backslash. The
                        // backslash two bytes back starts the escape pair that was kept whole
                        // before it.
                        EXPECT_EQ(line.back(), '\\');
                        EXPECT_EQ(line[line.size() - 3], '\\');
                    }
                }
            }
        }
    }
}

TEST(RipFileSave, SplitStartsOnItsOwnLineAfterAContinuation) {
    const std::string a = "!|p" + std::string(100, 'A');
    const std::string b = "!|p" + std::string(100, 'B');
    // At 39 bytes, both 103-byte commands need continuations.
    const std::string file = Save({a, b}, 0, 39);
    const auto lines = Lines(file);
    // The second starts on a fresh line with its "!".
    bool found = false;
    for (const auto& line : lines) found = found || line.rfind("!|pB", 0) == 0;
    EXPECT_TRUE(found) << Printable(file);
    EXPECT_EQ(Load(file), WithEndMark({a, b}));
}

// Save, load, save: the second save gives the same bytes.
TEST(RipFileSave, RoundTripIsStable) {
    const Nodes samples[] = {
        Sample(20000),
        {"!|c0F", "!|", "!|", "Hello", "!|", "  ", "x ", "!|c01", "!|"},
        {"\x01x", "a\x01", "!|T\\!\\\\", "!|c0F"},
    };
    for (const Nodes& nodes : samples) {
        for (int length : {39, 79, 200}) {
            for (const uint8_t flags : {uint8_t{0}, uint8_t{3}, uint8_t{7}}) {
                const std::string first = Save(nodes, flags, length);
                Nodes back = Load(first);
                Nodes expected = WithEndMark(nodes);
                // A save with flags 7 or 3 loads back with its prefix commands first: "!|*" for 7,
                // or "!|e" and "!|E" for 3.
                if (flags == 7) expected.insert(expected.begin(), "!|*");
                if (flags == 3) expected.insert(expected.begin(), {"!|e", "!|E"});
                ASSERT_EQ(back, expected) << length << " " << int(flags);
                // Without the prefix and the end mark the load saves to the same bytes.
                back.resize(back.size() - 3);
                back.erase(back.begin(), back.begin() + (flags == 7 ? 1 : flags == 3 ? 2 : 0));
                EXPECT_EQ(Save(back, flags, length), first) << length << " " << int(flags);
            }
        }
    }
}

// Random bytes rich in the format's special bytes: loading never stores a line end, and
// whatever loaded saves and loads back as it was.
TEST(RipFileSave, FuzzedFilesRoundTrip) {
    // The format's special bytes, plus letters that spell reset commands. The sizeof − 1 leaves
    // out the terminating NUL.
    const char alphabet[] = "!|\\\r\n\x01\x02 abc#*eE1K";
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        // Each file is 0 to 399 bytes long, from a fixed seed per case.
        std::string file(rng() % 400, ' ');
        for (char& c : file) c = alphabet[rng() % (sizeof alphabet - 1)];
        const Nodes first = Load(file);
        for (const std::string& n : first) {
            ASSERT_EQ(n.find('\r'), std::string::npos) << Printable(file);
            ASSERT_FALSE(n.empty()) << Printable(file);
        }
        for (int length : {39, 79}) {
            const std::string saved = Save(first, 0, length);
            // Nothing at all saves as the new scene does: two empty lines before the mark.
            Nodes expected = WithEndMark(first.empty() ? Nodes{"  ", "  "} : SurvivingSave(first));
            // A one-byte text node (cut short by Ctrl-A "|") is read back with the space
            // every one-byte line gets.
            for (std::string& n : expected)
                if (n.size() == 1) n += ' ';
            ASSERT_EQ(Load(saved), expected) << Printable(file) << "\nsaved: " << Printable(saved);
        }
    }
}

// --- the corpus ------------------------------------------------------------------------------

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code means a missing directory yields no files instead of throwing. Extensions are
    // compared uppercased, so ".rip" counts too.
    for (const auto& e : fs::directory_iterator(QM_SHARED_DIR "/corpus/scenes", ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        if (e.is_regular_file() && ext == ".RIP") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every corpus scene: load, save, load again gives the first load's commands less the
// reset commands the save drops, plus the new end mark; the original end mark stays as
// three ordinary "!|#" commands. Saving that list without the new end mark gives the first
// save's bytes again.
TEST(RipFileCorpus, SaveAndLoadAgain) {
    if (!fs::is_directory(QM_SHARED_DIR "/corpus/scenes")) GTEST_SKIP() << QM_SHARED_DIR "/corpus/scenes is not there";
    const auto files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    TempDir dir;
    size_t dropped = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Scene scene;
        ASSERT_TRUE(LoadScene(scene, path));
        const Nodes first = Commands(scene);
        ASSERT_FALSE(first.empty());
        for (const std::string& n : first) EXPECT_EQ(n.find('\r'), std::string::npos);

        const std::string out = dir / fs::path(path).filename().string();
        std::string error;
        ASSERT_TRUE(SaveScene(scene, out, 0, 79, &error)) << error;
        const std::string saved = ReadFile(out);
        EXPECT_EQ(saved, SceneFileBytes(scene, 0, 79));
        for (const std::string& line : Lines(saved)) {
            if (line.rfind("!|", 0) == 0) {
                // The limit is 79 plus the one byte a kept escape pair may add.
                EXPECT_LE(line.size(), 80u) << line;
            }
        }

        Scene again;
        ASSERT_TRUE(LoadScene(again, out));
        Nodes second = Commands(again);
        const Nodes kept = SurvivingSave(first);
        // Counts the reset commands the save dropped; the total is recorded as a property at the
        // end.
        dropped += first.size() - kept.size();
        ASSERT_EQ(second, WithEndMark(kept));

        second.resize(second.size() - 3);
        // When no reset lies among the first nine RIP commands, the second load saves to exactly
        // the first save's bytes.
        if (SurvivingSave(second) == second) {
            EXPECT_EQ(Save(second, 0, 79), saved);
        } else {
            // A reset command kept as the tenth moved up among the first nine.
            EXPECT_EQ(Save(second, 0, 79), Save(SurvivingSave(second), 0, 79));
        }
    }
    // RecordProperty writes the counts into the test's XML output.
    RecordProperty("files", static_cast<int>(files.size()));
    RecordProperty("dropped", static_cast<int>(dropped));
}

// --- the file itself -----------------------------------------------------------------------

TEST(RipFileWrite, NewFileAndReplacement) {
    TempDir dir;
    Scene scene;
    Build(scene, Sample(2000));
    const std::string path = dir / "NEW.RIP";
    // Under umask 027 the new file must come out 0640. The mask is restored before any ASSERT can
    // leave the test.
    const mode_t oldMask = umask(027);
    std::string error;
    const bool ok = SaveScene(scene, path, 7, 79, &error);
    umask(oldMask);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ReadFile(path), SceneFileBytes(scene, 7, 79));
    EXPECT_EQ(ModeOf(path), 0640u);
    // Only the saved file remains, with no temporary file beside it.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEW.RIP"});

    // Replacing keeps the old file's permissions.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    Scene other;
    Build(other, {"!|c0F"});
    ASSERT_TRUE(SaveScene(other, path, 0, 79, &error)) << error;
    // The trailing open command is not written, so only "!|c0F" and the end mark are saved.
    EXPECT_EQ(ReadFile(path), "!|c0F|#|#|#");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEW.RIP"});
}

TEST(RipFileWrite, RelativePath) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    // The working directory is changed for the save and restored before the ASSERT, so a failure
    // does not leave the process inside a directory about to be removed.
    fs::current_path(dir.Root());
    Scene scene;
    Build(scene, {"!|c0F"});
    std::string error;
    const bool ok = SaveScene(scene, "REL.RIP", 0, 79, &error);
    fs::current_path(saved);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ReadFile(dir / "REL.RIP"), "!|c0F|#|#|#");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"REL.RIP"});
}

TEST(RipFileWrite, SymbolicLinksAreFollowed) {
    TempDir dir;
    fs::create_directory(dir / "art");
    WriteFile(dir / "art/REAL.RIP", "old");
    ASSERT_EQ(chmod((dir / "art/REAL.RIP").c_str(), 0600), 0);
    // A relative link, and a link to that link.
    ASSERT_EQ(symlink("art/REAL.RIP", (dir / "LINK.RIP").c_str()), 0);
    // The second link names the first by its full path, while the first is relative to its own
    // directory.
    ASSERT_EQ(symlink((dir / "LINK.RIP").c_str(), (dir / "LINK2.RIP").c_str()), 0);
    Scene scene;
    Build(scene, {"!|c0F"});
    std::string error;
    ASSERT_TRUE(SaveScene(scene, dir / "LINK2.RIP", 0, 79, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.RIP"));
    EXPECT_TRUE(fs::is_symlink(dir / "LINK2.RIP"));
    EXPECT_EQ(ReadFile(dir / "art/REAL.RIP"), "!|c0F|#|#|#");
    EXPECT_EQ(ModeOf(dir / "art/REAL.RIP"), 0600u);
    // The links stay links, the real file keeps its 0600 mode, and no temporary file is left in
    // the top directory.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LINK.RIP", "LINK2.RIP", "art"}));

    // A dangling link: the file it names is made.
    ASSERT_EQ(symlink("art/LATER.RIP", (dir / "DANGLE.RIP").c_str()), 0);
    ASSERT_TRUE(SaveScene(scene, dir / "DANGLE.RIP", 0, 79, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "DANGLE.RIP"));
    EXPECT_EQ(ReadFile(dir / "art/LATER.RIP"), "!|c0F|#|#|#");

    // A loop of links fails.
    ASSERT_EQ(symlink("LOOPB", (dir / "LOOPA").c_str()), 0);
    ASSERT_EQ(symlink("LOOPA", (dir / "LOOPB").c_str()), 0);
    EXPECT_FALSE(SaveScene(scene, dir / "LOOPA", 0, 79, &error));
    // The error text includes the system's message for a link loop.
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
}

TEST(RipFileWrite, FailuresLeaveNothingBehind) {
    TempDir dir;
    Scene scene;
    Build(scene, Sample(1000));
    std::string error;

    const std::string missing = dir / "nowhere/X.RIP";
    EXPECT_FALSE(SaveScene(scene, missing, 0, 79, &error));
    // Errors read "path: reason", with the path exactly as given.
    EXPECT_EQ(error, missing + ": " + std::strerror(ENOENT));

    WriteFile(dir / "FILE", "a file");
    error.clear();
    EXPECT_FALSE(SaveScene(scene, dir / "FILE/X.RIP", 0, 79, &error));
    EXPECT_EQ(error, dir / "FILE/X.RIP" + ": " + std::strerror(ENOTDIR));

    // The target is a directory: the rename fails and the temporary file goes.
    fs::create_directory(dir / "DIR.RIP");
    WriteFile(dir / "DIR.RIP/inside", "x");
    error.clear();
    EXPECT_FALSE(SaveScene(scene, dir / "DIR.RIP", 0, 79, &error));
    EXPECT_FALSE(error.empty());
    // The directory and its contents are untouched.
    EXPECT_EQ(ReadFile(dir / "DIR.RIP/inside"), "x");
    // A path ending in '/' names no file, so the save fails.
    EXPECT_FALSE(SaveScene(scene, dir.Root() + "/", 0, 79, &error));
    EXPECT_FALSE(SaveScene(scene, "", 0, 79, &error));
    // An empty path fails with just ": " followed by the ENOENT text.
    EXPECT_EQ(error, std::string(": ") + std::strerror(ENOENT));
    // None of the failed saves left a file behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DIR.RIP", "FILE"}));
    EXPECT_EQ(ReadFile(dir / "FILE"), "a file");
}

TEST(RipFileWrite, PermissionsAreRespected) {
    // Root ignores permission bits, so the checks below would not hold.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempDir dir;
    Scene scene;
    Build(scene, {"!|c0F"});
    std::string error;

    WriteFile(dir / "RO.RIP", "old");
    ASSERT_EQ(chmod((dir / "RO.RIP").c_str(), 0444), 0);
    // The file is read-only while its directory is writable. The save still refuses with EACCES
    // and leaves "old".
    EXPECT_FALSE(SaveScene(scene, dir / "RO.RIP", 0, 79, &error));
    EXPECT_EQ(error, dir / "RO.RIP" + ": " + std::strerror(EACCES));
    EXPECT_EQ(ReadFile(dir / "RO.RIP"), "old");

    fs::create_directory(dir / "locked");
    WriteFile(dir / "locked/OLD.RIP", "old");
    // A directory without write permission also fails. Its permission is restored before listing,
    // and the listing must show only OLD.RIP.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
    EXPECT_FALSE(SaveScene(scene, dir / "locked/OLD.RIP", 0, 79, &error));
    EXPECT_EQ(error, dir / "locked/OLD.RIP" + ": " + std::strerror(EACCES));
    EXPECT_EQ(ReadFile(dir / "locked/OLD.RIP"), "old");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0755), 0);
    EXPECT_EQ(fs::directory_iterator(dir / "locked")->path().filename(), "OLD.RIP");
}

// A write that fails half-way (the file-size limit standing in for a full disk): the old
// file stays as it was and the temporary file is removed.
TEST(RipFileWrite, WriteFailureKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir / "BIG.RIP";
    const std::string old(64 * 1024, 'o');
    WriteFile(path, old);
    Scene scene;
    Build(scene, Sample(100 * 1024));

    // The limit is set in a child process, so it does not bind the test runner.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes writes past the limit fail with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // The 4096-byte limit is far below the size of the roughly 100 KiB save.
        limit.rlim_cur = limit.rlim_max = 4096;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        std::string error;
        const bool ok = SaveScene(scene, path, 0, 79, &error);
        if (ok) _exit(11);
        if (error != path + ": " + std::strerror(EFBIG)) _exit(12);
        // _exit skips the parent's exit handlers and gtest's teardown in the child, leaving the
        // exit code as the only result.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit failed, 11: the save succeeded, 12: wrong reason";
    // The 64 KiB old file survives, and no temporary file remains.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"BIG.RIP"});

    // Without the limit the same save goes through.
    std::string error;
    ASSERT_TRUE(SaveScene(scene, path, 0, 79, &error)) << error;
    EXPECT_EQ(ReadFile(path), SceneFileBytes(scene, 0, 79));
}

}  // namespace
}  // namespace qm
