// The DOS file services over the host file system. Every lookup of an existing name goes
// through ResolvePath, which matches each component without regard to case; nothing here
// throws (std::filesystem is used only through its error_code overloads).
//
// Choices made here:
// - Read-only: a file is kReadOnly when it has no write permission bit at all (owner, group
//   and others), whoever we are: a file of another user that its owner may write is not
//   read-only, though we cannot write it (a write then fails and says why). ACLs and
//   read-only mounts are not consulted. Directories never get kReadOnly (on DOS that bit
//   does not guard a directory).
// - Hidden: a name starting with "." other than "." and ".." themselves.
// - Archive: set on everything that is not a directory.
// - FSplit takes a colon as the drive separator only in the "X:" form at the very start
//   (one ASCII letter), as HostPath does; ".hidden" splits into name "" and ext ".hidden".
// - ResolvePath keeps a trailing "/" when one was typed, and then requires a directory.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace qm::dos {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrivePrefix(std::string_view path) { return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':'; }

// base "" stands for the current directory, so a relative path stays relative.
std::string Join(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    std::string out = base;
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

bool StatPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// The names in a directory (without "." and ".."), sorted byte-wise; empty when it
// cannot be read.
std::vector<std::string> ListNames(const std::string& base) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(base.empty() ? std::string(".") : base, ec);
    if (ec) return names;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    if (ec) names.clear();
    std::sort(names.begin(), names.end());
    return names;
}

// The host spelling of an existing entry of base: the name itself when it exists, else
// the first entry in sorted order equal to it without regard to case. Entries that do not
// lead anywhere (dangling links) are passed over.
std::optional<std::string> FindEntry(const std::string& base, std::string_view name) {
    struct stat st {};
    if (StatPath(Join(base, name), st)) return std::string(name);
    for (const std::string& candidate : ListNames(base)) {
        if (EqualsIgnoreCase(candidate, name) && StatPath(Join(base, candidate), st)) return candidate;
    }
    return std::nullopt;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

// Read-only as the file's owner meant it: no one may write it (no write permission bit at
// all). A file that is only closed to us (another user's, an installed one) is not
// read-only: what DOS called read-only is a property of the file, not of who looks at it.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

uint8_t AttributesOf(const struct stat& st, std::string_view name) {
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kDirectory;
    } else {
        attributes |= kArchive;
        if (IsReadOnly(st)) attributes |= kReadOnly;
    }
    if (IsHiddenName(name)) attributes |= kHidden;
    return attributes;
}

// Splits a host path at its last "/" that is followed by a name: the directory part
// keeps its separator ("" when there is none). The name part is empty for a path made
// only of separators.
void SplitHost(const std::string& host, std::string& dir, std::string& name) {
    const size_t end = host.find_last_not_of('/');
    if (end == std::string::npos) {
        dir = host;
        name.clear();
        return;
    }
    const size_t slash = host.rfind('/', end);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    dir = host.substr(0, start);
    name = host.substr(start, end + 1 - start);
}

// Where a file written under a user's path goes: the directory part resolved without
// regard to case, then an existing entry in any case, else the name as typed.
std::optional<std::string> WriteTarget(std::string_view path) {
    const std::string host = HostPath(path);
    if (host.empty() || host.back() == '/') return std::nullopt;
    const size_t slash = host.rfind('/');
    const std::string dirPart = slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    std::string base;
    if (!dirPart.empty()) {
        const auto resolved = ResolvePath(dirPart);
        if (!resolved) return std::nullopt;
        base = *resolved;
    }
    const auto existing = FindEntry(base, name);
    return Join(base, existing ? *existing : name);
}

bool WriteAll(std::string_view path, const uint8_t* data, size_t size) {
    const auto target = WriteTarget(path);
    if (!target) return false;
    const int fd = ::open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

std::optional<std::vector<uint8_t>> ReadAll(std::string_view path, size_t maxBytes) {
    const auto resolved = ResolvePath(path);
    if (!resolved) return std::nullopt;
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
    }
    bool ok = true;
    uint8_t chunk[65536];
    while (bytes.size() < maxBytes) {
        const size_t want = std::min(sizeof chunk, maxBytes - bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

// Glob match of the whole name: "*" any run, "?" exactly one character, case folded.
bool GlobMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::string HostPath(std::string_view path) {
    if (HasDrivePrefix(path)) path.remove_prefix(2);
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::optional<std::string> ResolvePath(std::string_view path) {
    const std::string host = HostPath(path);
    if (host.empty()) return std::nullopt;
    const bool wantDirectory = host.back() == '/';
    std::string current = host.front() == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < host.size()) {
        size_t slash = host.find('/', pos);
        if (slash == std::string::npos) slash = host.size();
        const std::string_view component(host.data() + pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        if (component == "." || component == "..") {
            std::string next = Join(current, component);
            if (!IsDirectory(next)) return std::nullopt;
            current = std::move(next);
            continue;
        }
        const auto found = FindEntry(current, component);
        if (!found) return std::nullopt;
        current = Join(current, *found);
    }
    if (wantDirectory) {
        if (!IsDirectory(current)) return std::nullopt;
        if (current.back() != '/') current += '/';
    }
    return current;
}

int GetFAttr(std::string_view path, uint8_t& attributes) {
    attributes = 0;
    const std::string host = HostPath(path);
    if (host.empty()) return kPathNotFound;
    std::string dir, name;
    SplitHost(host, dir, name);
    if (name.empty()) {  // only separators: the root
        attributes = kDirectory;
        return kOk;
    }
    if (!dir.empty() && !ResolvePath(dir)) return kPathNotFound;
    const auto resolved = ResolvePath(host);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st)) return kFileNotFound;
    attributes = AttributesOf(st, name);
    return kOk;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (GlobMatch(pattern, name)) return true;
    // "NAME.*" also finds "NAME" with no extension at all.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

int FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRec& rec) {
    static_cast<DirEntry&>(rec) = DirEntry{};
    rec.pending.clear();
    rec.next = 0;
    const PathParts parts = FSplit(pattern);
    const std::string wildcard = parts.name + parts.ext;
    const std::string dirHost = HostPath(parts.dir);
    std::string dir;
    if (!dirHost.empty()) {
        const auto resolved = ResolvePath(dirHost);
        if (!resolved) return kPathNotFound;
        dir = *resolved;
    }
    if (!IsDirectory(dir.empty() ? std::string(".") : dir)) return kPathNotFound;
    if (wildcard.empty()) return kNoMoreFiles;

    const uint8_t special = kHidden | kSysFile | kDirectory;
    for (const std::string& name : ListNames(dir)) {
        if (!WildcardMatch(wildcard, name)) continue;
        struct stat st {};
        if (!StatPath(Join(dir, name), st)) continue;  // dangling link
        const uint8_t attributes = AttributesOf(st, name);
        if ((attributes & special & ~attributeMask) != 0) continue;
        DirEntry entry;
        entry.name = name;
        entry.attributes = attributes;
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        rec.pending.push_back(std::move(entry));
    }
    return FindNext(rec);
}

int FindNext(SearchRec& rec) {
    if (rec.next >= rec.pending.size()) return kNoMoreFiles;
    static_cast<DirEntry&>(rec) = rec.pending[rec.next++];
    return kOk;
}

PathParts FSplit(std::string_view path) {
    size_t dirLength = HasDrivePrefix(path) ? 2 : 0;
    const size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos && lastSeparator + 1 > dirLength) dirLength = lastSeparator + 1;
    PathParts parts;
    parts.dir = std::string(path.substr(0, dirLength));
    const std::string_view rest = path.substr(dirLength);
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) {
        parts.name = std::string(rest);
    } else {
        parts.name = std::string(rest.substr(0, dot));
        parts.ext = std::string(rest.substr(dot));
    }
    return parts;
}

std::string FExpand(std::string_view path) {
    const std::string host = HostPath(path);
    const std::string full = (!host.empty() && host.front() == '/') ? host : GetDir() + "/" + host;
    std::vector<std::string_view> components;
    size_t pos = 0;
    while (pos < full.size()) {
        size_t slash = full.find('/', pos);
        if (slash == std::string::npos) slash = full.size();
        const std::string_view component(full.data() + pos, slash - pos);
        pos = slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (!components.empty()) components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    if (components.empty()) return "/";
    std::string out;
    for (const std::string_view component : components) {
        out += '/';
        out += component;
    }
    return out;
}

std::string GetDir() {
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec) return {};
    return current.string();
}

bool ChDir(std::string_view path) {
    const auto resolved = ResolvePath(path);
    if (!resolved) return false;
    return ::chdir(resolved->c_str()) == 0;
}

namespace {

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

std::string ChooseProgramDir(const std::string& binaryDir, const char* quilmapHome, const char* xdgDataHome,
                             const char* home) {
    if (quilmapHome != nullptr && *quilmapHome != '\0') return WithSlash(quilmapHome);
    const std::string binary = WithSlash(binaryDir);
    std::error_code ec;
    if (std::filesystem::is_regular_file(binary + "CMakeCache.txt", ec)) return binary;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return WithSlash(xdgDataHome) + "quilmap/";
    if (home != nullptr && home[0] == '/') return WithSlash(home) + ".local/share/quilmap/";
    return binary;
}

std::string ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string binaryDir = ec ? std::string("./") : exe.parent_path().string();
    const char* quilmapHome = std::getenv("QUILMAP_HOME");
    std::string dir = ChooseProgramDir(binaryDir, quilmapHome, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // The user's own data directory is made the first time it is needed; a failure shows
    // later, where the program tries to write there and says so.
    if ((quilmapHome == nullptr || *quilmapHome == '\0') && dir != WithSlash(binaryDir))
        std::filesystem::create_directories(dir, ec);
    return dir;
}

bool TextReader::Open(std::string_view path) {
    data_.clear();
    pos_ = 0;
    open_ = false;
    auto bytes = ReadAll(path, SIZE_MAX);
    if (!bytes) return false;
    data_ = std::move(*bytes);
    open_ = true;
    return true;
}

bool TextReader::AtEnd() const { return !open_ || pos_ >= data_.size() || data_[pos_] == kCtrlZ; }

bool TextReader::ReadLine(std::string& line, size_t maxLength) {
    line.clear();
    if (AtEnd()) return false;
    while (pos_ < data_.size()) {
        const uint8_t byte = data_[pos_];
        if (byte == kCtrlZ) break;  // left in place: it ends the file
        ++pos_;
        if (byte == '\n') break;
        if (byte == '\r') {
            if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
            break;
        }
        if (line.size() < maxLength) line += static_cast<char>(byte);
    }
    return true;
}

bool WriteTextFile(std::string_view path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return WriteAll(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, size_t maxBytes) { return ReadAll(path, maxBytes); }

std::optional<uint64_t> FileLength(std::string_view path) {
    const auto resolved = ResolvePath(path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool WriteFileBytes(std::string_view path, std::span<const uint8_t> bytes) {
    return WriteAll(path, bytes.data(), bytes.size());
}

}  // namespace qm::dos
