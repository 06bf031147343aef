// The DOS file services the programs rely on, over the host file system: file attributes
// with DOS error codes, find first / find next with attribute masks and wildcards, path
// splitting and expansion, the current directory, the program's own directory, text files
// read and written line by line, and files read and written as raw bytes.
//
// DOS names are case-insensitive, and users type them in any case: every lookup of an
// existing file ignores case, taking an exact match first. A "\" typed by a user is a path
// separator, as is the host's "/"; a leading drive letter ("C:") is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::dos {

// Attribute bits.
constexpr uint8_t kReadOnly = 0x01;   // no one may write the file (no write permission bit)
constexpr uint8_t kHidden = 0x02;     // the name starts with "."
constexpr uint8_t kSysFile = 0x04;    // never set on this host
constexpr uint8_t kVolumeId = 0x08;   // never set on this host
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;    // set on every ordinary file
constexpr uint8_t kAnyFile = 0x3F;

// DOS error codes.
constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNoMoreFiles = 18;

// The host form of a user's path: "\" becomes "/", a leading drive letter and colon are
// dropped. Nothing else changes.
std::string HostPath(std::string_view path);

// The existing file or directory a user's path names, matching each component without
// regard to case (an exact match first); nullopt when some component does not exist.
std::optional<std::string> ResolvePath(std::string_view path);

// DOS get-attributes: kOk and the attributes of an existing file or directory;
// kFileNotFound when the directory exists but not the name; kPathNotFound when the
// directory part does not exist (or the path is empty).
int GetFAttr(std::string_view path, uint8_t& attributes);

// DOS wildcard match of a name (no directory) against a pattern: "*" matches any run of
// characters, "?" any one character, case ignored; a pattern ending in ".*" also matches
// names without a dot ("*.*" matches every name).
bool WildcardMatch(std::string_view pattern, std::string_view name);

struct DirEntry {
    std::string name;  // the entry's name as the host spells it
    uint8_t attributes = 0;
    uint64_t size = 0;
};

struct SearchRec : DirEntry {
    // What the search still has to report, in order.
    std::vector<DirEntry> pending;
    size_t next = 0;
};

// DOS find first: the entries of the pattern's directory whose names match its name
// part, in ascending name order. Ordinary files are always found; hidden, system and
// directory entries only when their bit is in the attribute mask ("." and ".." never).
// Returns kOk with the first entry in rec, kPathNotFound when the directory does not
// exist, kNoMoreFiles when nothing matches.
int FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRec& rec);
// The next entry: kOk, or kNoMoreFiles at the end.
int FindNext(SearchRec& rec);

// DOS path splitting: dir is everything up to and including the last separator ("/" or
// "\") or drive colon; ext is the last "." and what follows it in the rest; name is what
// lies between. The parts are returned as typed.
struct PathParts {
    std::string dir, name, ext;
};
PathParts FSplit(std::string_view path);

// An absolute host path for a user's path, relative to the current directory, with "."
// and ".." components resolved and separators made "/"; a directory keeps no trailing
// separator unless it is the root.
std::string FExpand(std::string_view path);

// The current directory (absolute, host form) and changing it (a user's path; case is
// ignored as everywhere). ChDir returns false and changes nothing when it fails.
std::string GetDir();
bool ChDir(std::string_view path);

// The program's own directory, ending in "/", where quilmap.cfg lives and icons are
// written: the environment variable QUILMAP_HOME when it is set and not empty; the
// directory of the running binary when that is a build tree (CMakeCache.txt beside it);
// otherwise, for an installed program, which must not write beside its binary, a
// directory of the user's own, $XDG_DATA_HOME/quilmap/ ($HOME/.local/share/quilmap/ when
// XDG_DATA_HOME is unset or not absolute), created on first use.
std::string ProgramDir();

// The choice ProgramDir makes, from the binary's directory and the environment (null
// for an unset variable); it creates nothing. An installed program with neither
// XDG_DATA_HOME nor HOME usable falls back to the binary's directory.
std::string ChooseProgramDir(const std::string& binaryDir, const char* quilmapHome, const char* xdgDataHome,
                             const char* home);

// A text file read line by line. Lines end at CR LF, LF or a lone CR; a Ctrl-Z byte ends
// the file as if it were its physical end.
class TextReader {
public:
    bool Open(std::string_view path);  // false when the file cannot be opened
    bool IsOpen() const { return open_; }
    bool AtEnd() const;
    // The next line without its end. A line longer than maxLength is cut there and the
    // rest of it skipped, like a read into a string of that size. False at the end.
    bool ReadLine(std::string& line, size_t maxLength = 255);

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    bool open_ = false;
};

// Writes lines, each followed by CR LF. False when the file could not be written whole.
bool WriteTextFile(std::string_view path, const std::vector<std::string>& lines);

// The bytes of a file, at most maxBytes of them (the rest is not read); nullopt when it
// cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, size_t maxBytes = SIZE_MAX);

// The length of an existing file, or nullopt.
std::optional<uint64_t> FileLength(std::string_view path);

// Creates or truncates the file and writes the bytes. False when any step failed.
bool WriteFileBytes(std::string_view path, std::span<const uint8_t> bytes);

}  // namespace qm::dos
