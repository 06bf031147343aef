// Reading and writing .RIP files.
//
// Reading. A file is a run of lines, each ending at a CR, at a CR LF or at an LF alone (files
// converted on Unix systems). A Ctrl-Z ends the file where it stands. A line that begins
// "!|" (or Ctrl-A or Ctrl-B before the bar) holds RIP commands, each ending at the next "|"
// or "!", which starts the next command; any other line is one plain-text node. Inside a
// command a backslash escapes a backslash, "!" or "|" (the pair is kept as it stands),
// continues the command on the next line when it ends the line, and before any other byte
// throws away the rest of its line, the command going on on the next one. Every command is
// stored with a leading "!|".
//
// A "|" or "!" that is the last byte of its line (or a Ctrl-A "|" ending a text line) starts
// a command that is carried on to the next line: "!|c0E|" then "L0000AAAA" is a colour and
// a line. At the very end of the file no command is made of it.
//
// A line end never enters a node: a command is closed before its line end is read, and a
// Ctrl-A or Ctrl-B that ends a text line stays in it alone. An empty file (or one starting
// with Ctrl-Z) gives the new-scene list: the open command alone.
//
// Writing packs commands onto lines of at most the configured length, each after the first
// on a line without its "!", breaks longer commands with a backslash at the end of each
// piece, writes plain text on lines of its own, and ends with the "|#|#|#" end mark. It
// walks the list with Rewind and MoveNext, so the open command is current afterwards.
// Our choices here:
// - After a text line (or the empty line of an empty node) the line counts as full beyond
//   any command's reach, so nothing is appended to it.
// - An empty command ("!|" alone) is written as "|" after the command before it, but never
//   as the last byte of a line, where it would carry the command on to the next line when
//   read: a line that would end so ends before it, and the empty command takes a line of
//   its own ("!|" alone on a line reads back as one empty command).
// - A break keeps a backslash with the byte it escapes; escape pairs are told from the
//   start of the command, so a run of backslashes is never cut inside a pair. Such a line
//   may be one byte longer than the others.
// - A command longer than the 2102 bytes the DOS program's save could hold is written
//   whole, by the same rules.
// - When nothing at all was written before it, the end mark gets its "!".

#include "scene/rip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qm {

namespace {

constexpr uint8_t kCtrlA = 0x01;
constexpr uint8_t kCtrlB = 0x02;
constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;

// --- reading -------------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) {
        if (bytes.empty()) return;
        pos_ = bytes.data();
        end_ = pos_ + bytes.size();
        if (const void* z = std::memchr(pos_, kCtrlZ, bytes.size())) end_ = static_cast<const uint8_t*>(z);
    }

    bool AtFileEnd() const { return pos_ == end_; }
    bool AtLineEnd() const { return pos_ == end_ || IsLineEnd(*pos_); }
    static bool IsLineEnd(uint8_t c) { return c == kCR || c == kLF; }

    // The next byte; Ctrl-Z, without moving, at the end.
    uint8_t ReadChar() { return pos_ == end_ ? kCtrlZ : *pos_++; }

    // Past the next line end (CR, CR LF or LF), or to the end.
    void SkipLine() {
        while (pos_ != end_ && !IsLineEnd(*pos_)) ++pos_;
        if (pos_ == end_) return;
        const uint8_t first = *pos_++;
        if (first == kCR && pos_ != end_ && *pos_ == kLF) ++pos_;
    }

    // The bytes from here up to (not including) the first of the given stop bytes or the end,
    // consumed. The stop bytes always include CR and LF, so a run never crosses a line end.
    template <typename IsStop>
    void TakeRun(std::vector<uint8_t>& out, IsStop isStop) {
        const uint8_t* p = pos_;
        while (p != end_ && !isStop(*p)) ++p;
        out.insert(out.end(), pos_, p);
        pos_ = p;
    }

private:
    const uint8_t* pos_ = nullptr;
    const uint8_t* end_ = nullptr;
};

bool IsCommandEnd(uint8_t c) { return c == '|' || c == '!'; }
bool IsEscapable(uint8_t c) { return c == '\\' || c == '|' || c == '!'; }

// A RIP command up to its terminating "|" or "!" (pending then set: the next command
// follows directly) or its line end.
void ReadRipCommand(Reader& in, bool& pending, std::vector<uint8_t>& out) {
    out.push_back('!');
    out.push_back('|');
    pending = false;
    for (;;) {
        if (in.AtLineEnd()) {
            in.SkipLine();
            return;
        }
        in.TakeRun(out, [](uint8_t b) { return Reader::IsLineEnd(b) || b == '\\' || IsCommandEnd(b); });
        if (in.AtLineEnd()) continue;
        const uint8_t c = in.ReadChar();
        if (IsCommandEnd(c)) {
            // The next command follows; when this was the line's last byte, it starts on
            // the next line.
            pending = true;
            if (in.AtLineEnd()) in.SkipLine();
            return;
        }
        // A backslash.
        if (in.AtLineEnd()) {
            in.SkipLine();  // continued on the next line
            continue;
        }
        const uint8_t d = in.ReadChar();
        if (IsEscapable(d)) {
            out.push_back(c);
            out.push_back(d);
        } else {
            in.SkipLine();
        }
    }
}

// Ctrl-A or Ctrl-B: before a bar they start a RIP command in the middle of a text line.
bool IsRipLead(uint8_t c) { return c == kCtrlA || c == kCtrlB; }

// After a Ctrl-A or Ctrl-B of a text line: a bar starts a command (true); anything else
// stays in the text with it.
bool TakeAfterLead(Reader& in, uint8_t lead, std::vector<uint8_t>& out) {
    if (in.AtLineEnd()) {
        out.push_back(lead);
        return false;
    }
    const uint8_t next = in.ReadChar();
    if (next == '|') return true;
    out.push_back(lead);
    out.push_back(next);
    return false;
}

// A plain-text line whose first two bytes (a space for each that the line lacks) have been
// read; it ends at the line end or where a RIP command starts.
void ReadTextLine(Reader& in, uint8_t a, uint8_t b, bool& pending, std::vector<uint8_t>& out) {
    pending = false;
    out.push_back(a);
    if (IsRipLead(b))
        pending = TakeAfterLead(in, b, out);
    else
        out.push_back(b);
    while (!pending && !in.AtLineEnd()) {
        in.TakeRun(out, [](uint8_t x) { return Reader::IsLineEnd(x) || IsRipLead(x); });
        if (in.AtLineEnd()) break;
        pending = TakeAfterLead(in, in.ReadChar(), out);
    }
    // A command started by the line's last bytes begins on the next line.
    if (!pending || in.AtLineEnd()) in.SkipLine();
}

void ReadCommand(Reader& in, bool& pending, std::vector<uint8_t>& out) {
    uint8_t a = ' ';
    uint8_t b = ' ';
    if (!pending && !in.AtLineEnd()) {
        a = in.ReadChar();
        b = in.AtLineEnd() ? static_cast<uint8_t>(' ') : in.ReadChar();
    }
    if (pending || ((a == '!' || IsRipLead(a)) && b == '|'))
        ReadRipCommand(in, pending, out);
    else
        ReadTextLine(in, a, b, pending, out);
}

// --- writing -------------------------------------------------------------------------------

class Writer {
public:
    Writer(std::string& out, int maxLineLength)
        : out_(out), m_(std::clamp(maxLineLength, 39, 200) - 1) {}

    void Prefix(uint8_t clearFlags) {
        const unsigned flags = clearFlags & 7u;
        if (flags == 0) return;
        Put("!");
        if (flags == 7) {
            Put("|*");
            return;
        }
        if (flags & kClearTextWindow) Put("|e");
        if (flags & kClearGraphics) Put("|E");
        if (flags & kClearMouseFields) Put("|1K");
    }

    void Node(std::string_view c) {
        if (c.size() >= 2 && c[0] == '!' && c[1] == '|') ++ripCount_;
        if (c.empty()) {
            // An empty node: an empty line, on which, as on a text line, nothing follows.
            LineEnd();
            col_ = m_ + 1;
            contCount_ = 0;
            contFlag_ = 0;
        } else {
            Command(c);
        }
    }

    void EndMark() {
        if (col_ == 0) {
            out_ += "!|#|#|#";  // nothing was written: the mark needs its "!"
        } else if (m_ - 6 > col_) {
            out_ += "|#|#|#";
        } else {
            LineEnd();
            out_ += "!|#|#|#";
        }
    }

private:
    void Put(std::string_view s) {
        out_ += s;
        col_ += static_cast<int64_t>(s.size());
    }
    void LineEnd() {
        // A line may not end in an empty command's "|": each empty command that ends it
        // goes on a line of its own.
        if (out_.size() == trailingEmptyEnd_) {
            out_.resize(out_.size() - trailingEmpties_);
            for (size_t i = 0; i < trailingEmpties_; ++i) out_ += "\r\n!|";
        }
        out_ += "\r\n";
    }
    void NewLine() {
        LineEnd();
        col_ = 0;
        contCount_ = 0;
        contFlag_ = 0;
    }

    static bool IsReset(std::string_view c) {
        if (c.size() >= 3 && (c[2] == '*' || c[2] == 'E' || c[2] == 'e')) return true;
        return c.size() >= 4 && c[2] == '1' && c[3] == 'K';
    }

    void Command(std::string_view c) {
        const int64_t n = static_cast<int64_t>(c.size());
        const int64_t m = m_;
        const bool rip = n >= 2 && c[0] == '!' && c[1] == '|';

        // The clearing commands of the first few: the prefix does their work.
        if (rip && ripCount_ < 10 && IsReset(c)) return;

        if (!rip) {
            // Text takes a line of its own. The line is marked full beyond any command's
            // reach, so that not even an empty command ("|") is appended to it.
            if (col_ > 0) LineEnd();
            out_ += c;
            col_ = m + 1;
            return;
        }

        if (col_ + n - 2 - contFlag_ > m &&
            ((n >= 2 + contFlag_ && n - 2 - contFlag_ < m / 5) ||
             (n <= m && (col_ > m || (n - 1) / 2 < m - col_)))) {
            NewLine();
        }
        if (col_ == 0 && n <= m) {
            out_ += c;
            col_ = n;
            contCount_ = 0;
            contFlag_ = 0;
            return;
        }
        if (col_ > 0 && col_ + n - 2 <= m) {
            out_ += c.substr(1);
            col_ += n - 1;
            if (n == 2) {
                trailingEmpties_ = out_.size() == trailingEmptyEnd_ + 1 ? trailingEmpties_ + 1 : 1;
                trailingEmptyEnd_ = out_.size();
            }
            return;
        }
        Split(c);
    }

    // A command broken over lines, each piece but the last ending in a backslash. A
    // backslash and the byte it escapes stay on one line.
    void Split(std::string_view c) {
        const int64_t n = static_cast<int64_t>(c.size());
        const int64_t m = m_;
        if (col_ > m - m / 5 - 2 || contCount_ > 0) NewLine();
        int64_t i = col_ == 0 ? 0 : 1;
        // Escape pairs are found from the start of the command: a backslash that is the
        // second byte of a pair is an ordinary byte.
        bool escaped = false;
        while (i < n) {
            const char b = c[i];
            out_ += b;
            ++col_;
            const bool startsPair = b == '\\' && !escaped;
            escaped = startsPair;
            if (col_ > m - 1 && i < n - 2) {
                if (startsPair) {
                    ++i;
                    out_ += c[i];
                    escaped = false;
                }
                out_ += "\\\r\n";
                ++contCount_;
                contFlag_ = 1;
                col_ = 0;
            }
            ++i;
        }
    }

    std::string& out_;
    const int64_t m_;
    int64_t col_ = 0;
    int64_t contFlag_ = 0;
    int64_t contCount_ = 0;
    int64_t ripCount_ = 0;
    // The output's length just after an empty command appended to a line ("|"), and how
    // many such commands end the output there, so that a line end written right after them
    // can move them to lines of their own.
    size_t trailingEmptyEnd_ = std::string::npos;
    size_t trailingEmpties_ = 0;
};

// --- files ---------------------------------------------------------------------------------

bool Fail(std::string* error, const std::string& path, int err) {
    if (error) *error = path + ": " + std::strerror(err);
    return false;
}

// The directory part and the name of a path ("." for a bare name).
struct PathParts {
    std::string dir;
    std::string name;
};

PathParts SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string("."), path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// The file a save replaces: the path itself, or the file a symbolic link (or a chain of
// them) finally names, which need not exist yet. 0 or an errno value.
int ResolveTarget(const std::string& path, std::string& target) {
    target = path;
    bool linked = false;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) return ELOOP;
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t got = readlink(target.c_str(), link.data(), link.size());
        if (got < 0) return errno;
        if (static_cast<size_t>(got) >= link.size()) return ENAMETOOLONG;
        const std::string to(link.data(), static_cast<size_t>(got));
        if (!to.empty() && to[0] == '/') {
            target = to;
        } else {
            target = SplitPath(target).dir + "/" + to;
        }
        linked = true;
    }
    if (!linked) return 0;
    const PathParts parts = SplitPath(target);
    char* real = realpath(parts.dir.c_str(), nullptr);
    if (!real) return errno;
    std::string realDir = real;
    std::free(real);
    if (realDir == "/") realDir.clear();
    target = realDir + "/" + parts.name;
    return 0;
}

int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = write(fd, p, std::min<size_t>(left, 1u << 30));
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return ENOSPC;
        p += put;
        left -= static_cast<size_t>(put);
    }
    return 0;
}

}  // namespace

bool LoadScene(Scene& scene, const std::string& path, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // Only an ordinary file holds a scene. Opened without waiting, so that a named pipe or a
    // device that matched a pattern is refused instead of waiting for a writer for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        close(fd);
        return fail(directory ? std::strerror(EISDIR) : "Not an ordinary file");
    }
    // Room for the whole file and one byte more, so that the read meeting the end does not
    // have to grow the buffer first.
    const bool sized = st.st_size > 0;
    std::vector<uint8_t> bytes(sized ? static_cast<size_t>(st.st_size) + 1 : 65536);
    size_t have = 0;
    int readError = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    close(fd);
    if (readError) return fail(std::strerror(readError));
    LoadSceneFromBytes(scene, std::span<const uint8_t>(bytes.data(), have));
    return true;
}

void LoadSceneFromBytes(Scene& scene, std::span<const uint8_t> bytes) {
    if (!scene.head) CreateScene(scene);
    ClearScene(scene);
    // The buffer may still hold the text of a node just deleted: show the head's, so that
    // opening a command commits nothing into it.
    LoadBuffer(scene);
    OpenCommand(scene);

    Reader in(bytes);
    bool pending = false;
    bool any = false;
    std::vector<uint8_t> command;
    while (!in.AtFileEnd()) {
        command.clear();
        ReadCommand(in, pending, command);
        StoreCurrent(scene, command);
        any = true;
        if (!in.AtFileEnd()) OpenCommand(scene);
    }
    // The empty open command that ends every scene (already there for an empty file).
    if (any) OpenCommand(scene);
}

std::string SceneFileBytes(Scene& scene, uint8_t clearFlags, int maxLineLength) {
    std::string out;
    Writer w(out, maxLineLength);
    w.Prefix(clearFlags);
    if (scene.head && scene.head->next) {
        // Every command with a successor: the open command at the end is not saved, unless
        // it is the only one. A command being edited is saved as it stands in the buffer.
        if (scene.current != scene.head) CommitBuffer(scene);
        Rewind(scene);
        for (;;) {
            w.Node(scene.current->View());
            if (!scene.current->next) break;
            MoveNext(scene);
            if (!scene.current->next) break;
        }
    }
    w.EndMark();
    return out;
}

bool SaveScene(Scene& scene, const std::string& path, uint8_t clearFlags, int maxLineLength,
               std::string* error) {
    const std::string bytes = SceneFileBytes(scene, clearFlags, maxLineLength);

    std::string target;
    if (path.empty()) return Fail(error, path, ENOENT);
    if (const int err = ResolveTarget(path, target)) return Fail(error, path, err);
    const auto [dir, name] = SplitPath(target);
    if (name.empty() || name == "." || name == "..") return Fail(error, path, EISDIR);

    mode_t mode;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        // A file we may not write is not replaced behind its owner's back.
        if (access(target.c_str(), W_OK) != 0) return Fail(error, path, errno);
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it; it is put straight back.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // Room for the suffix within the longest name a directory takes.
    std::string temp = dir + "/." + name.substr(0, 200) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, path, errno);

    int err = fchmod(fd, mode) != 0 ? errno : 0;
    if (!err) err = WriteAll(fd, bytes);
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        return Fail(error, path, err);
    }
    return true;
}

}  // namespace qm
