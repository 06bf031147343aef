// The DOS file services over the host file system: wildcards, find first / find next,
// attributes, case-insensitive lookups, path splitting and expansion, the current and
// program directories, text files and raw bytes. Every test builds its own files in a
// fresh temporary directory and puts the current directory back if it moved it.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qm::dos {
namespace {

namespace fs = std::filesystem;

// A fresh directory of its own, removed with everything in it at the end.
class TempDir {
public:
    // Builds the directory name from the process id, a steady-clock stamp and a counter shared by
    // every instance. The counter rises on each attempt, so a name that already exists
    // (create_directory returns false with no error) is skipped and the loop tries the next one.
    TempDir() {
        static unsigned counter = 0;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (;;) {
            std::string name = "quillmap-dos-test-";
            name += std::to_string(getpid());
            name += '-';
            name += std::to_string(stamp);
            name += '-';
            name += std::to_string(counter++);
            const fs::path candidate = fs::temp_directory_path() / name;
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) {
                // Canonical form resolves any symlink in the temporary directory's path, so Root()
                // can be compared directly with directories the DOS layer reports, such as
                // GetDir() after ChDir.
                root_ = fs::canonical(candidate).string();
                break;
            }
            // On a real error the test is marked failed but the loop still ends, and root_ is
            // still set; later file steps then fail on their own instead of the loop spinning
            // forever.
            if (ec) {
                ADD_FAILURE() << "cannot create " << candidate << ": " << ec.message();
                root_ = candidate.string();
                break;
            }
        }
    }
    // The error_code overload keeps a removal problem from throwing out of a destructor; whatever
    // cannot be removed is left behind silently.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Copies are deleted because two copies would both remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Root() const { return root_; }
    // Joins as plain text with no normalising, so tmp / "SCENES/" keeps the case and the trailing
    // slash as given; the tests rely on this to hand the DOS layer other spellings of real paths.
    std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

private:
    std::string root_;
};

// Puts the current directory back where it was.
class CurrentDirGuard {
public:
    // The directory is captured at construction, so a guard must be declared before the first
    // ChDir of a test, and after its TempDir so that it is destroyed first and the old directory
    // is back before the temporary one is removed.
    CurrentDirGuard() : saved_(fs::current_path()) {}
    ~CurrentDirGuard() {
        std::error_code ec;
        // Restoring uses the error_code overload, so a failure leaves the current directory
        // wherever it is without throwing.
        fs::current_path(saved_, ec);
    }
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    fs::path saved_;
};

// Binary mode writes CR, LF, NUL and Ctrl-Z bytes unchanged. The ASSERT only returns from this
// helper, so the calling test goes on after a failure.
void MakeFile(const std::string& path, const std::string& content = "") {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// create_directories returns false when the directory already exists, so making the same directory
// twice fails the assertion.
void MakeDir(const std::string& path) { ASSERT_TRUE(fs::create_directories(path)) << path; }

// Reads through the host file system, not the DOS layer, to check which host file actually got the
// bytes; a missing file gives an empty string.
std::string HostContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DOS spelling of a host path: a drive letter and backslashes.
std::string AsDos(std::string host) {
    // For example "/tmp/d/art" becomes "C:\tmp\d\art".
    std::replace(host.begin(), host.end(), '/', '\\');
    return "C:" + host;
}

// Sorting makes the comparison independent of directory iteration order; listing every name also
// shows any extra file created under another spelling.
std::vector<std::string> SortedNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// --- wildcards ----------------------------------------------------------------------------

TEST(DosWildcard, MatchesLikeDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Expected rules: '*' matches any run of characters, dots and the empty run included, so "*.*"
    // also matches "README"; '?' matches exactly one character; case is ignored. "*a*b" fails on
    // "xaxbx" because the name must end in b.
    const Case cases[] = {
        {"*", "anything.at.all", true},
        {"*", "x", true},
        {"*.*", "README", true},  // no dot at all
        {"*.*", "a.b", true},
        {"*.*", ".hidden", true},
        {"*.RIP", "x.rip", true},
        {"*.rip", "X.RIP", true},
        {"*.RIP", "x.rip.bak", false},
        {"*.RIP", "xrip", false},
        {"*.ICN", "star", false},
        {"STAR.*", "star", true},
        {"STAR.*", "star.icn", true},
        {"STAR.*", "stars", false},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"a?", "a", false},
        {"st?r.icn", "STAR.ICN", true},
        {"STAR.?CN", "star.icn", true},
        {"STAR.?CN", "star.cn", false},
        {"S*N", "star.icn", true},
        {"*a*b", "xaxb", true},
        {"*a*b", "xaxbx", false},
        {"**", "abc", true},
        {"icon", "ICON", true},
        {"icon", "icons", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << '"' << c.pattern << "\" vs \"" << c.name << '"';
    }
}

// --- path forms ---------------------------------------------------------------------------

TEST(DosPaths, HostPathTurnsSeparatorsAndDropsTheDrive) {
    struct Case {
        const char* user;
        const char* host;
    };
    // A drive prefix counts only as one letter and a colon at the start; it is dropped, and every
    // backslash becomes a slash. "1:x" and "ab:c" keep their colons because neither starts with a
    // letter then a colon.
    const Case cases[] = {
        {"C:\\ART\\STAR.ICN", "/ART/STAR.ICN"},
        {"c:star.icn", "star.icn"},
        {"art\\icons/x", "art/icons/x"},
        {"\\", "/"},
        {"C:", ""},
        {"", ""},
        {"1:x", "1:x"},    // not a drive letter
        {"ab:c", "ab:c"},  // a colon later on is part of the name
        {"/already/host", "/already/host"},
    };
    for (const Case& c : cases) EXPECT_EQ(HostPath(c.user), c.host) << c.user;
}

TEST(DosPaths, FSplitKeepsThePartsAsTyped) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The directory part runs up to and including the last separator of either kind, and the
    // extension starts at the last dot after it. For "a.b.c" that gives name "a.b" and extension
    // ".c"; for ".hidden" the whole name is the extension.
    const Case cases[] = {
        {"C:\\ART\\STAR.ICN", "C:\\ART\\", "STAR", ".ICN"},
        {"C:STAR.ICN", "C:", "STAR", ".ICN"},
        {"foo", "", "foo", ""},
        {"dir/", "dir/", "", ""},
        {".hidden", "", "", ".hidden"},  // as DOS: the extension starts at the last dot
        {"a.b.c", "", "a.b", ".c"},
        {"/home/u/x.rip", "/home/u/", "x", ".rip"},
        {"art.d/star", "art.d/", "star", ""},
        {"..\\up.txt", "..\\", "up", ".txt"},
        {"mixed\\dir/name.e", "mixed\\dir/", "name", ".e"},
        {"trail.", "", "trail", "."},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const PathParts parts = FSplit(c.path);
        EXPECT_EQ(parts.dir, c.dir) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.ext, c.ext) << c.path;
    }
}

TEST(DosPaths, FExpandIsLexical) {
    TempDir tmp;
    MakeDir(tmp / "work/mixed");
    // Declared after tmp, so the old directory is restored before tmp's destructor removes the
    // work directory.
    CurrentDirGuard guard;
    ASSERT_TRUE(ChDir(tmp / "work"));
    const std::string cwd = tmp / "work";
    struct Case {
        std::string path;
        std::string expanded;
    };
    // Expansion is purely textual: "." and ".." fold away without looking at the disk, so
    // "/nowhere/../at/all" gives "/at/all" though none of it exists, "/.." stays at "/", and only
    // the root keeps a trailing slash. "C:x" is relative to the current directory, while
    // "C:\ART\..." becomes host-absolute.
    const Case cases[] = {
        {"x.rip", cwd + "/x.rip"},
        {".", cwd},
        {"..", tmp.Root()},
        {"", cwd},
        {"sub/", cwd + "/sub"},
        {"a/./b/../c", cwd + "/a/c"},
        {"..\\work\\x", cwd + "/x"},
        {"MIXED/Name.Txt", cwd + "/MIXED/Name.Txt"},  // case kept as typed, even where a lookup would match
        {"C:\\ART\\STAR.ICN", "/ART/STAR.ICN"},
        {"C:x", cwd + "/x"},
        {"/a/b/", "/a/b"},
        {"/a//b/.", "/a/b"},
        {"/..", "/"},
        {"/", "/"},
        {"/nowhere/../at/all", "/at/all"},
    };
    for (const Case& c : cases) EXPECT_EQ(FExpand(c.path), c.expanded) << c.path;
}

TEST(DosPaths, ResolvePathCorrectsTheCaseOfEachComponent) {
    TempDir tmp;
    MakeDir(tmp / "icons");
    MakeDir(tmp / "Art");
    MakeFile(tmp / "icons/star.icn", "star");
    MakeFile(tmp / "Art/Scene.RIP", "scene");
    CurrentDirGuard guard;
    ASSERT_TRUE(ChDir(tmp.Root()));
    struct Case {
        std::string path;
        std::optional<std::string> resolved;
    };
    // Each component is looked up ignoring case and returned in its host spelling, while the form
    // of the request is kept: relative stays relative, "./" and a trailing slash stay, doubled
    // slashes collapse. Any missing component gives nullopt, even one later undone by "..", and so
    // does a file used as a directory or an empty path.
    const Case cases[] = {
        {tmp / "ICONS/STAR.ICN", tmp / "icons/star.icn"},
        {AsDos(tmp / "art\\scene.rip"), tmp / "Art/Scene.RIP"},
        {"ICONS\\Star.icn", "icons/star.icn"},
        {"C:art\\SCENE.rip", "Art/Scene.RIP"},
        {"./icons//star.icn", "./icons/star.icn"},
        {"icons/../ART", "icons/../Art"},
        {"ICONS/", "icons/"},
        {"icons", "icons"},
        {".", "."},
        {"/", "/"},
        {"icons/star.icn/", std::nullopt},  // a file is not a directory
        {"icons/star.icn/x", std::nullopt},
        {"missing", std::nullopt},
        {"icons/missing.icn", std::nullopt},
        {"missing/../icons", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.path), c.resolved) << c.path;
}

// When several spellings exist, an exact one is taken; otherwise the first in byte order.
// Upper-case letters sort before lower-case, so "STAR.ICN" comes before "Star.icn" and "star.icn"
// and is chosen for "Star.Icn". ReadFileBytes and TextReader are expected to pick the same file.
TEST(DosPaths, ExactSpellingWinsOverOtherCases) {
    TempDir tmp;
    MakeFile(tmp / "star.icn", "lower");
    MakeFile(tmp / "STAR.ICN", "upper");
    MakeFile(tmp / "Star.icn", "mixed");
    struct Case {
        const char* asked;
        const char* found;  // host spelling
        const char* content;
    };
    const Case cases[] = {
        {"star.icn", "star.icn", "lower"},
        {"STAR.ICN", "STAR.ICN", "upper"},
        {"Star.icn", "Star.icn", "mixed"},
        {"Star.Icn", "STAR.ICN", "upper"},  // no exact spelling: the first in byte order
        {"sTaR.iCn", "STAR.ICN", "upper"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePath(tmp / c.asked), tmp / c.found) << c.asked;
        const auto bytes = ReadFileBytes(tmp / c.asked);
        ASSERT_TRUE(bytes.has_value()) << c.asked;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.content) << c.asked;
        TextReader reader;
        ASSERT_TRUE(reader.Open(tmp / c.asked)) << c.asked;
        std::string line;
        ASSERT_TRUE(reader.ReadLine(line)) << c.asked;
        EXPECT_EQ(line, c.content) << c.asked;
    }
}

// --- attributes ---------------------------------------------------------------------------

TEST(DosAttributes, GetFAttrCodesAndBits) {
    TempDir tmp;
    MakeFile(tmp / "file.txt", "abc");
    MakeFile(tmp / ".hidden", "h");
    MakeFile(tmp / "ro.txt", "r");
    ASSERT_EQ(chmod((tmp / "ro.txt").c_str(), 0444), 0);
    // Set explicitly so the umask cannot decide whether file.txt reads as read-only.
    ASSERT_EQ(chmod((tmp / "file.txt").c_str(), 0644), 0);
    // Read-only is "no write bit at all", whoever we are: a file only its group or others
    // may write is not read-only, even for a user who cannot write it.
    for (const auto& [name, mode] : {std::pair{"w-group.txt", 0464}, std::pair{"w-other.txt", 0446},
                                      std::pair{"w-owner.txt", 0200}, std::pair{"x-only.txt", 0555}}) {
        MakeFile(tmp / name, "x");
        ASSERT_EQ(chmod((tmp / name).c_str(), static_cast<mode_t>(mode)), 0);
    }
    MakeDir(tmp / "Sub");
    MakeDir(tmp / ".hdir");
    // A live link reports its target's attributes; a dangling one reports not found.
    fs::create_symlink(tmp / "file.txt", tmp / "link.txt");
    fs::create_symlink(tmp / "nothing", tmp / "dead.txt");
    struct Case {
        std::string path;
        int code;
        uint8_t attributes;
    };
    // Plain files get kArchive, directories kDirectory alone, and a leading dot adds kHidden to
    // either. A missing last component gives kFileNotFound; a missing or non-directory earlier
    // component, or an empty path, gives kPathNotFound.
    const Case cases[] = {
        {tmp / "file.txt", kOk, kArchive},
        {tmp / "FILE.TXT", kOk, kArchive},
        {tmp / "link.txt", kOk, kArchive},
        {tmp / "Sub", kOk, kDirectory},
        {tmp / "sub/", kOk, kDirectory},
        {AsDos(tmp / "SUB"), kOk, kDirectory},
        {tmp / ".hidden", kOk, kHidden | kArchive},
        {tmp / ".hdir", kOk, kHidden | kDirectory},
        {tmp / "ro.txt", kOk, kReadOnly | kArchive},
        {tmp / "w-group.txt", kOk, kArchive},
        {tmp / "w-other.txt", kOk, kArchive},
        {tmp / "w-owner.txt", kOk, kArchive},
        {tmp / "x-only.txt", kOk, kReadOnly | kArchive},
        {tmp / "Sub/..", kOk, kDirectory},
        {"/", kOk, kDirectory},
        {tmp / "missing.txt", kFileNotFound, 0},
        {tmp / "dead.txt", kFileNotFound, 0},
        {tmp / "sub/missing", kFileNotFound, 0},
        {tmp / "nodir/file.txt", kPathNotFound, 0},
        {tmp / "file.txt/x", kPathNotFound, 0},  // the directory part is a file
        {"", kPathNotFound, 0},
    };
    for (const Case& c : cases) {
        // Preset to all bits so that a successful call which did not fill the value shows up; the
        // value is checked only when kOk is expected.
        uint8_t attributes = 0xFF;
        EXPECT_EQ(GetFAttr(c.path, attributes), c.code) << c.path;
        if (c.code == kOk) {
            EXPECT_EQ(attributes, c.attributes) << c.path;
        }
    }
}

TEST(DosAttributes, GetFAttrRelativeToTheCurrentDirectory) {
    TempDir tmp;
    MakeFile(tmp / "here.rip");
    CurrentDirGuard guard;
    ASSERT_TRUE(ChDir(tmp.Root()));
    struct Case {
        const char* path;
        int code;
    };
    // Relative names, with or without a bare "C:" prefix, resolve against the current directory; a
    // missing directory part gives kPathNotFound, a missing file kFileNotFound.
    const Case cases[] = {{"HERE.RIP", kOk}, {"C:here.rip", kOk}, {"gone.rip", kFileNotFound}, {"gone\\here.rip", kPathNotFound}};
    for (const Case& c : cases) {
        uint8_t attributes = 0;
        EXPECT_EQ(GetFAttr(c.path, attributes), c.code) << c.path;
    }
}

// --- find first / find next ---------------------------------------------------------------

// Runs a search to its end: the names found, and whether it ended as it should.
std::vector<std::string> FindAll(const std::string& pattern, uint8_t mask, int& firstCode) {
    // On a failed FindFirst the list is empty and firstCode carries the error. After the loop a
    // further FindNext must still give kNoMoreFiles, so a finished search stays finished.
    std::vector<std::string> names;
    SearchRec rec;
    firstCode = FindFirst(pattern, mask, rec);
    if (firstCode != kOk) return names;
    names.push_back(rec.name);
    while (FindNext(rec) == kOk) names.push_back(rec.name);
    EXPECT_EQ(FindNext(rec), kNoMoreFiles) << pattern;  // and stays at the end
    return names;
}

// The members are constructed before SetUp runs, so each test gets its own fresh tree: two files
// of 7 and 5 bytes, a hidden file, plain and hidden directories, and a live and a dangling link.
class DosFind : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_ / "Scenes";
        MakeDir(dir_);
        MakeFile(dir_ + "/b.rip", "bbbbbbb");
        MakeFile(dir_ + "/A.RIP", "aaaaa");
        MakeFile(dir_ + "/c.txt", "c");
        MakeFile(dir_ + "/.secret.rip", "s");
        MakeDir(dir_ + "/sub.rip");
        MakeDir(dir_ + "/Sub2");
        MakeDir(dir_ + "/.hdir");
        fs::create_symlink(dir_ + "/b.rip", dir_ + "/link.rip");
        fs::create_symlink(dir_ + "/nowhere", dir_ + "/dead.rip");
    }

    TempDir tmp_;
    std::string dir_;
};

// Mask 0 returns plain files and live links only; kReadOnly|kArchive returns the same. kHidden
// adds dot names, kDirectory adds non-hidden directories, and kAnyFile adds both. Results come in
// byte order, so ".hdir" precedes "A.RIP", which precedes "b.rip". No match gives kNoMoreFiles; an
// unusable directory gives kPathNotFound.
TEST_F(DosFind, AttributeMasksAndOrder) {
    using Names = std::vector<std::string>;
    struct Case {
        std::string pattern;
        uint8_t mask;
        int code;
        Names names;
    };
    const std::string in = tmp_ / "SCENES/";  // the directory in another case
    const Case cases[] = {
        {in + "*.*", 0, kOk, {"A.RIP", "b.rip", "c.txt", "link.rip"}},
        {in + "*", kReadOnly | kArchive, kOk, {"A.RIP", "b.rip", "c.txt", "link.rip"}},
        {in + "*.*", kHidden, kOk, {".secret.rip", "A.RIP", "b.rip", "c.txt", "link.rip"}},
        {in + "*.*", kDirectory, kOk, {"A.RIP", "Sub2", "b.rip", "c.txt", "link.rip", "sub.rip"}},
        {in + "*.*",
         kAnyFile,
         kOk,
         {".hdir", ".secret.rip", "A.RIP", "Sub2", "b.rip", "c.txt", "link.rip", "sub.rip"}},
        {in + "*.RIP", kAnyFile, kOk, {".secret.rip", "A.RIP", "b.rip", "link.rip", "sub.rip"}},
        {in + "?.rip", 0, kOk, {"A.RIP", "b.rip"}},
        {in + "C.TXT", 0, kOk, {"c.txt"}},
        {AsDos(in) + "*.rip", 0, kOk, {"A.RIP", "b.rip", "link.rip"}},
        {in + "SUB2", 0, kNoMoreFiles, {}},  // a directory, not asked for
        {in + "SUB2", kDirectory, kOk, {"Sub2"}},
        {in + "dead.rip", kAnyFile, kNoMoreFiles, {}},  // a dangling link is skipped
        {in + "*.zzz", kAnyFile, kNoMoreFiles, {}},
        {in, kAnyFile, kNoMoreFiles, {}},  // no name to match
        {tmp_ / "missing/*.*", kAnyFile, kPathNotFound, {}},
        {in + "c.txt/*.*", kAnyFile, kPathNotFound, {}},  // a file as the directory
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(FindAll(c.pattern, c.mask, code), c.names) << c.pattern << " mask " << int(c.mask);
        EXPECT_EQ(code, c.code) << c.pattern << " mask " << int(c.mask);
    }
}

// The name found is the host spelling, and a link reports the size of its target, 7 bytes from
// b.rip; a directory reports size 0.
TEST_F(DosFind, EntriesCarryAttributesAndSize) {
    struct Case {
        const char* name;
        uint8_t attributes;
        uint64_t size;
    };
    const Case cases[] = {
        {"A.RIP", kArchive, 5},
        {"link.rip", kArchive, 7},  // what the link points to
        {"Sub2", kDirectory, 0},
        {".secret.rip", kHidden | kArchive, 1},
    };
    for (const Case& c : cases) {
        SearchRec rec;
        ASSERT_EQ(FindFirst(dir_ + "/" + c.name, kAnyFile, rec), kOk) << c.name;
        EXPECT_EQ(rec.name, c.name);
        EXPECT_EQ(rec.attributes, c.attributes) << c.name;
        EXPECT_EQ(rec.size, c.size) << c.name;
        EXPECT_EQ(FindNext(rec), kNoMoreFiles) << c.name;
    }
}

TEST_F(DosFind, PatternWithoutDirectorySearchesTheCurrentOne) {
    CurrentDirGuard guard;
    // Changing into dir_ lets patterns without a directory part, or with only "C:", search the
    // current directory.
    ASSERT_TRUE(ChDir(dir_));
    for (const char* pattern : {"*.TXT", "C:*.txt", "c.*"}) {
        int code = -1;
        EXPECT_EQ(FindAll(pattern, 0, code), std::vector<std::string>{"c.txt"}) << pattern;
        EXPECT_EQ(code, kOk) << pattern;
    }
}

// A failed FindFirst on a record still holding an open search must reset it, so FindNext cannot go
// on listing the earlier directory.
TEST_F(DosFind, ANewSearchForgetsTheOldOne) {
    SearchRec rec;
    ASSERT_EQ(FindFirst(dir_ + "/*.*", 0, rec), kOk);
    EXPECT_EQ(FindFirst(tmp_ / "missing/*.*", 0, rec), kPathNotFound);
    EXPECT_EQ(FindNext(rec), kNoMoreFiles);
}

// --- current and program directories ------------------------------------------------------

TEST(DosDirs, ChDirIgnoresCaseAndChangesNothingWhenItFails) {
    TempDir tmp;
    MakeDir(tmp / "Scenes/Deep");
    MakeFile(tmp / "Scenes/plain.txt");
    CurrentDirGuard guard;
    ASSERT_TRUE(ChDir(tmp.Root()));
    ASSERT_EQ(GetDir(), tmp.Root());
    // Each step runs from the directory the previous one left. A failed ChDir leaves the directory
    // unchanged, and GetDir reports the host spelling, not the spelling typed, as in "deep\"
    // giving ".../Scenes/Deep".
    struct Step {
        std::string path;
        bool ok;
        std::string dirAfter;
    };
    const Step steps[] = {
        {"SCENES", true, tmp / "Scenes"},
        {"deep\\", true, tmp / "Scenes/Deep"},
        {"..", true, tmp / "Scenes"},
        {"missing", false, tmp / "Scenes"},
        {"plain.txt", false, tmp / "Scenes"},  // a file
        {"", false, tmp / "Scenes"},
        {AsDos(tmp / "scenes/DEEP"), true, tmp / "Scenes/Deep"},
        {tmp.Root(), true, tmp.Root()},
        {"/", true, "/"},
        {tmp / "nowhere", false, "/"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ChDir(s.path), s.ok) << s.path;
        EXPECT_EQ(GetDir(), s.dirAfter) << s.path;
    }
}

TEST(DosDirs, ProgramDirFromTheEnvironmentOrTheBinary) {
    const char* old = std::getenv("QUILMAP_HOME");
    // The variable is saved first and put back at the end, so later tests in the same process see
    // the environment unchanged.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    std::string binaryDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    // parent_path has no trailing slash, while ProgramDir ends its result with one.
    if (binaryDir.back() != '/') binaryDir += '/';
    struct Case {
        std::optional<std::string> home;  // nullopt: unset
        std::string dir;
    };
    // A non-empty QUILMAP_HOME is used as given, relative values included, with exactly one
    // trailing slash; empty or unset falls back to the directory of the running binary.
    const Case cases[] = {
        {"/opt/quill", "/opt/quill/"},
        {"/opt/quill/", "/opt/quill/"},
        {"relative/home", "relative/home/"},
        {"", binaryDir},
        {std::nullopt, binaryDir},
    };
    for (const Case& c : cases) {
        if (c.home) {
            setenv("QUILMAP_HOME", c.home->c_str(), 1);
        } else {
            unsetenv("QUILMAP_HOME");
        }
        EXPECT_EQ(ProgramDir(), c.dir) << c.home.value_or("(unset)");
    }
    if (saved) {
        setenv("QUILMAP_HOME", saved->c_str(), 1);
    } else {
        unsetenv("QUILMAP_HOME");
    }
}

TEST(DosDirs, AnInstalledProgramKeepsItsFilesInTheUsersDataDirectory) {
    // Named by process id and removed at the end; EXPECT failures do not return early, so the
    // removal always runs once the cases have been checked.
    const fs::path tree = fs::temp_directory_path() / ("qm-tree-" + std::to_string(::getpid()));
    const fs::path bin = fs::temp_directory_path() / ("qm-bin-" + std::to_string(::getpid()));
    fs::create_directories(tree);
    fs::create_directories(bin);
    // The cache file is the only difference between the two directories, so the expected results
    // tie the build-tree case to its presence on disk.
    std::ofstream(tree / "CMakeCache.txt") << "# build tree\n";
    const std::string treeDir = tree.string() + "/", binDir = bin.string() + "/";
    struct Case {
        std::string binary;
        const char* quilmapHome;
        const char* xdg;
        const char* home;
        std::string dir;
    };
    // Expected order: a non-empty QUILMAP_HOME first; then a binary directory holding the cache
    // file; then an absolute XDG data directory plus "quilmap/"; then home plus
    // ".local/share/quilmap/"; then the binary directory. A relative or empty XDG value is
    // skipped, and a trailing slash on either is not doubled.
    const Case cases[] = {
        {binDir, "/opt/q", "/x", "/home/u", "/opt/q/"},               // QUILMAP_HOME wins
        {treeDir, nullptr, "/x", "/home/u", treeDir},                  // a build tree
        {treeDir, "", "/x", "/home/u", treeDir},                       // empty is unset
        {binDir, nullptr, "/x/data", "/home/u", "/x/data/quilmap/"},   // installed
        {binDir, nullptr, "/x/data/", "/home/u", "/x/data/quilmap/"},
        {binDir, nullptr, nullptr, "/home/u", "/home/u/.local/share/quilmap/"},
        {binDir, nullptr, "rel/data", "/home/u", "/home/u/.local/share/quilmap/"},  // not absolute
        {binDir, nullptr, "", "/home/u/", "/home/u/.local/share/quilmap/"},
        {binDir, nullptr, nullptr, nullptr, binDir},                   // nowhere else to go
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProgramDir(c.binary, c.quilmapHome, c.xdg, c.home), c.dir)
            << c.binary << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    fs::remove_all(tree);
    fs::remove_all(bin);
}

// --- text files ---------------------------------------------------------------------------

std::vector<std::string> ReadAllLines(TextReader& reader, size_t maxLength = 255) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line, maxLength)) lines.push_back(line);
    return lines;
}

TEST(DosTextFiles, LineEndsAndCtrlZ) {
    TempDir tmp;
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // CR, LF and CRLF each end a line, so "\n\r" is two ends and "\r\r\n" is a CR then a CRLF.
    // Ctrl-Z ends the file even mid-line, keeping the text before it. A NUL byte stays in the
    // line, and a final line end adds no empty line.
    const Case cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},  // the last line has no end
        {"mixed\r\nends\nhere\rnow", {"mixed", "ends", "here", "now"}},
        {"\r\n\r\nthree", {"", "", "three"}},
        {"a\n\rb", {"a", "", "b"}},  // LF, then a lone CR
        {"a\r\r\nb", {"a", "", "b"}},
        {"one\r\n\x1Atwo\r\n", {"one"}},
        {"one\x1A", {"one"}},
        {"on\x1A" "e\r\n", {"on"}},
        {"\x1A", {}},
        {"", {}},
        {"\n", {""}},
        {std::string("nul\0byte", 8), {std::string("nul\0byte", 8)}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes its own file, t0.txt, t1.txt and so on, so no case reads another's
        // bytes.
        std::string name = "t";
        name += std::to_string(n++);
        name += ".txt";
        const std::string path = tmp / name;
        MakeFile(path, c.bytes);
        TextReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_TRUE(reader.IsOpen());
        // Before any read, AtEnd is true exactly when no lines are expected: "\x1A" is already at
        // its end, while "\n" still holds one empty line.
        EXPECT_EQ(reader.AtEnd(), c.lines.empty()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ReadAllLines(reader), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(DosTextFiles, LongLinesAreCut) {
    TempDir tmp;
    const std::string path = tmp / "long.txt";
    MakeFile(path, std::string(300, 'x') + "\r\nnext\r\n" + std::string(20, 'y') + "\n");
    struct Case {
        size_t maxLength;
        std::vector<std::string> lines;
    };
    // The part of a line past the cap is dropped, not returned as the next line: with a cap of 10
    // the 300 x's come back as 10, then "next". A cap of 0 gives one empty string for each of the
    // three lines.
    const Case cases[] = {
        {255, {std::string(255, 'x'), "next", std::string(20, 'y')}},
        {10, {std::string(10, 'x'), "next", std::string(10, 'y')}},
        {300, {std::string(300, 'x'), "next", std::string(20, 'y')}},
        {0, {"", "", ""}},
    };
    for (const Case& c : cases) {
        TextReader reader;
        // A new reader for each case, because the previous one has been read to its end.
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(ReadAllLines(reader, c.maxLength), c.lines) << c.maxLength;
    }
}

TEST(DosTextFiles, WhatCannotBeOpened) {
    TempDir tmp;
    MakeDir(tmp / "adir");
    // A missing file, a missing directory, a directory and an empty path each leave the reader
    // closed; a closed reader reports AtEnd and ReadLine returns false.
    for (const std::string& path : {tmp / "missing.txt", tmp / "nodir/x.txt", tmp / "adir", std::string()}) {
        TextReader reader;
        EXPECT_FALSE(reader.Open(path)) << path;
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_TRUE(reader.AtEnd());
        std::string line = "stale";
        EXPECT_FALSE(reader.ReadLine(line));
    }
}

TEST(DosTextFiles, WriteTextFileEndsLinesWithCrLf) {
    TempDir tmp;
    MakeDir(tmp / "Out");
    struct Case {
        std::vector<std::string> lines;
        std::string bytes;
    };
    // Each line gets CRLF, the last included, so an empty list writes an empty file and a single
    // empty line writes only CRLF.
    const Case cases[] = {
        {{"a", "", "b c"}, "a\r\n\r\nb c\r\n"},
        {{}, ""},
        {{""}, "\r\n"},
    };
    for (const Case& c : cases) {
        // The directory part is matched ignoring case to the existing "Out", and each case
        // overwrites the file written by the one before.
        ASSERT_TRUE(WriteTextFile(tmp / "OUT/lines.txt", c.lines));  // the directory in another case
        EXPECT_EQ(HostContent(tmp / "Out/lines.txt"), c.bytes);
        TextReader reader;
        ASSERT_TRUE(reader.Open(tmp / "out/LINES.TXT"));
        EXPECT_EQ(ReadAllLines(reader), c.lines);
    }
    // Only one file may exist afterwards, so no second directory or file was made under the other
    // spellings.
    EXPECT_EQ(SortedNames(tmp / "Out"), std::vector<std::string>{"lines.txt"});
}

TEST(DosTextFiles, WriteTextFileReportsFailure) {
    TempDir tmp;
    MakeDir(tmp / "adir");
    // Neither a missing directory nor a directory as the target succeeds, and the failure must not
    // create the missing directory.
    for (const std::string& path : {tmp / "missing/x.txt", tmp / "adir", tmp / "adir/", std::string()}) {
        EXPECT_FALSE(WriteTextFile(path, {"line"})) << path;
    }
    EXPECT_FALSE(fs::exists(tmp / "missing"));
}

// --- raw bytes ----------------------------------------------------------------------------

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Values cycle through 0 to 250, so a copy taken from the wrong offset differs from the
    // expected prefix.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

TEST(DosBytes, ReadFileBytesWithACap) {
    TempDir tmp;
    const std::vector<uint8_t> all = Pattern(70000);
    MakeFile(tmp / "big.bin", std::string(all.begin(), all.end()));
    struct Case {
        size_t cap;
        size_t got;
    };
    // The result is the first min(cap, size) bytes; a cap of 0 still returns a present, empty
    // vector.
    const Case cases[] = {{SIZE_MAX, 70000}, {65519, 65519}, {70000, 70000}, {100000, 70000}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        const auto bytes = ReadFileBytes(tmp / "BIG.BIN", c.cap);
        ASSERT_TRUE(bytes.has_value()) << c.cap;
        EXPECT_EQ(*bytes, std::vector<uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.got))) << c.cap;
    }
    MakeDir(tmp / "adir");
    // A missing file, a directory and an empty path all give nullopt.
    for (const std::string& path : {tmp / "missing.bin", tmp / "adir", std::string()}) {
        EXPECT_FALSE(ReadFileBytes(path).has_value()) << path;
    }
}

TEST(DosBytes, FileLength) {
    TempDir tmp;
    MakeFile(tmp / "Big.Bin", std::string(70000, 'z'));
    MakeFile(tmp / "empty", "");
    MakeDir(tmp / "adir");
    struct Case {
        std::string path;
        std::optional<uint64_t> length;
    };
    // The lookup ignores case and accepts the drive form; an empty file gives a present 0, and a
    // directory gives nullopt like a missing path.
    const Case cases[] = {
        {tmp / "big.bin", 70000},
        {AsDos(tmp / "BIG.BIN"), 70000},
        {tmp / "EMPTY", 0},
        {tmp / "missing", std::nullopt},
        {tmp / "adir", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FileLength(c.path), c.length) << c.path;
}

TEST(DosBytes, WriteFileBytesCreatesAndTruncates) {
    TempDir tmp;
    MakeDir(tmp / "Data");
    MakeFile(tmp / "Data/Old.Bin", "previous contents");
    struct Case {
        std::string path;
        std::string bytes;
        std::string hostName;  // where they land
    };
    // A new file takes the name as typed inside the existing directory. A later write to any
    // spelling of an existing file truncates it in place and keeps its host spelling, so "abc"
    // fully replaces "0123456789" and "xy" replaces Old.Bin's contents.
    const Case cases[] = {
        {tmp / "data/new.bin", "0123456789", "new.bin"},     // created as typed, in the existing directory
        {tmp / "DATA/NEW.BIN", "abc", "new.bin"},            // truncated, the existing spelling kept
        {AsDos(tmp / "data/old.bin"), "xy", "Old.Bin"},      // an existing file in another case
        {tmp / "Data/empty.bin", "", "empty.bin"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        ASSERT_TRUE(WriteFileBytes(c.path, bytes)) << c.path;
        EXPECT_EQ(HostContent(tmp / ("Data/" + c.hostName)), c.bytes) << c.path;
    }
    // Exactly three names, so no write created a second file under another spelling.
    EXPECT_EQ(SortedNames(tmp / "Data"), (std::vector<std::string>{"Old.Bin", "empty.bin", "new.bin"}));
    const std::vector<uint8_t> some{1, 2, 3};
    // A directory as the target, with or without a trailing slash, a missing directory and an
    // empty path all return false.
    for (const std::string& path : {tmp / "Data", tmp / "data/", tmp / "missing/x.bin", std::string()}) {
        EXPECT_FALSE(WriteFileBytes(path, some)) << path;
    }
}

}  // namespace
}  // namespace qm::dos
