/*
 * Runs programs without a host window by turning a text script into ScriptAction records and
 * feeding them to the machine's mouse and keyboard as a virtual clock reaches each one. The clock
 * is the microsecond counter now_, which only Poll (one millisecond per idle poll) and WaitUntil
 * (a jump to the next due action or the end of the wait) move on. due_ holds when the next action
 * may run; ConsumeWaits builds it from the wait lines ahead of that action. LocalTime adds now_ to
 * a starting date, taken from QUILMAP_CLOCK or the host clock.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace qm {

namespace {

// Casts to unsigned char before std::isspace, because a negative char value is undefined there; an
// all-blank input comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts only a whole trimmed integer: from_chars must consume every character, so "12x" and "1
// 2" fail, and from_chars itself rejects a leading '+'. out is left unchanged on failure.
bool ParseInt(std::string_view s, int64_t& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int ButtonBit(std::string_view name) {
    if (name == "left") return kMouseLeft;
    if (name == "right") return kMouseRight;
    if (name == "middle") return kMouseMiddle;
    return 0;
}

// A civil date's day of the week, 0 = Sunday.
int DayOfWeek(int y, int m, int d) {
    static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Days from 1970-01-01 to a civil date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counts the year as starting in March, so a leap day is the last day of its year: January and
    // February move to the previous year, and the month index below runs from March = 0 to
    // February = 11.
    y -= m <= 2;
    // era is a 400-year cycle of 146097 days; subtracting 399 first makes the division round down
    // for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: splits the March-based count into eras, then the year and day within
// one, and maps the month back to 1-12, moving January and February to the next year. z = 0 gives
// 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

// Accepts \n or \r\n line endings and appends to actions without clearing it, so when parsing
// fails the actions from earlier lines remain. Error line numbers start at 1 and include skipped
// lines. Empty text returns true and adds nothing.
bool ParseInputScript(std::string_view text, std::vector<ScriptAction>& actions, std::string* error) {
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t pos = 0;
    // The <= lets a last line without a newline be read; the loop ends through the breaks taken
    // when a line reaches the end of the text.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        const size_t sp = line.find_first_of(" \t");
        const std::string_view verb = line.substr(0, sp);
        const std::string_view rest = sp == std::string_view::npos ? std::string_view{} : Trim(line.substr(sp));
        ScriptAction a;
        a.line = lineNo;
        if (verb == "move") {
            const size_t sep = rest.find_first_of(" \t");
            int64_t x = 0, y = 0;
            // rest.substr(sep) keeps its leading blanks, which ParseInt trims. A third number
            // makes the second field fail, as in "move 1 2 3".
            if (sep == std::string_view::npos || !ParseInt(rest.substr(0, sep), x) || !ParseInt(rest.substr(sep), y))
                return fail("move needs two numbers: move X Y");
            a.kind = ScriptAction::Kind::Move;
            // Clamped to a 16-bit range: "move 99999 -5" gives x = 32767 and y = -5.
            a.x = static_cast<int>(std::clamp<int64_t>(x, -32768, 32767));
            a.y = static_cast<int>(std::clamp<int64_t>(y, -32768, 32767));
            actions.push_back(a);
        } else if (verb == "press" || verb == "release" || verb == "click") {
            a.button = ButtonBit(rest);
            if (!a.button) return fail("unknown button \"" + std::string(rest) + "\" (left, right or middle)");
            // click yields a Press and then a Release with the same button and line number.
            if (verb != "release") {
                a.kind = ScriptAction::Kind::Press;
                actions.push_back(a);
            }
            if (verb != "press") {
                a.kind = ScriptAction::Kind::Release;
                actions.push_back(a);
            }
        } else if (verb == "key") {
            // "key" and two spaces names the space bar.
            std::string_view name = rest;
            // rest is trimmed, so only raw still holds the spaces. With "key" and two spaces,
            // after holds those spaces and name becomes " "; a single space leaves name empty, and
            // the lookup fails.
            const std::string_view after = raw.substr(raw.find(verb) + verb.size());
            if (name.empty() && after.size() >= 2 && after[0] == ' ' && after[1] == ' ') name = " ";
            const auto codes = KeyCodesForName(name);
            if (!codes) return fail("unknown key \"" + std::string(name) + "\"");
            a.kind = ScriptAction::Kind::Keys;
            a.keys = *codes;
            actions.push_back(a);
        } else if (verb == "type") {
            // Everything after the single separator, spaces included.
            std::string_view typed = sp == std::string_view::npos ? std::string_view{} : raw.substr(raw.find(verb) + verb.size() + 1);
            // Skips exactly one separator after the verb, so the text's leading and trailing
            // spaces are typed; a bare "type" gives an empty Keys action.
            const std::string cp = Utf8ToCp437(typed);
            a.kind = ScriptAction::Kind::Keys;
            a.keys.assign(cp.begin(), cp.end());
            actions.push_back(a);
        } else if (verb == "wait") {
            int64_t ms = 0;
            if (!ParseInt(rest, ms) || ms < 0) return fail("wait needs a number of milliseconds");
            a.kind = ScriptAction::Kind::Wait;
            a.milliseconds = static_cast<uint64_t>(ms);
            actions.push_back(a);
        } else if (verb == "snap") {
            if (rest.empty()) return fail("snap needs a file name");
            a.kind = ScriptAction::Kind::Snap;
            a.path = std::string(rest);
            actions.push_back(a);
        } else {
            return fail("unknown action \"" + std::string(verb) + "\"");
        }
        if (end == text.size()) break;
    }
    return true;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptAction> script, DateTime start)
    : script_(script.begin(), script.end()), start_(start) {}

DateTime HeadlessBackend::LocalTime() {
    // The starting moment plus the virtual time elapsed.
    const int64_t startSeconds = DaysFromCivil(start_.year, start_.month, start_.day) * 86400 + start_.hour * 3600 +
                                 start_.minute * 60 + start_.second;
    // now_ is in microseconds, so dividing by 10000 gives hundredths. With now_ = 2,345,678 and
    // start hundredths 0 this is 234: two more seconds, hundredths 34.
    const int64_t centis = start_.hundredths + static_cast<int64_t>(now_ / 10000);
    const int64_t seconds = startSeconds + centis / 100;
    DateTime t;
    int64_t days = seconds / 86400, rem = seconds % 86400;
    // A negative remainder, from a moment before 1970, is moved into the previous day, so the time
    // of day stays in 0..86399.
    if (rem < 0) rem += 86400, --days;
    CivilFromDays(days, t.year, t.month, t.day);
    t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    t.hundredths = static_cast<int>(centis % 100);
    return t;
}

void HeadlessBackend::WarpPointer(int x, int y) {
    hostX_ = x;
    hostY_ = y;
}

// Press and Release keep hostButtons_ as a mask of held buttons and pass the whole mask, so
// pressing right while left is held reports both bits.
void HeadlessBackend::Perform(Machine& machine, const ScriptAction& a) {
    switch (a.kind) {
        case ScriptAction::Kind::Move:
            hostX_ = a.x;
            hostY_ = a.y;
            machine.mouse.HostMoved(a.x, a.y);
            break;
        case ScriptAction::Kind::Press:
            hostButtons_ |= a.button;
            machine.mouse.HostButtons(hostButtons_);
            break;
        case ScriptAction::Kind::Release:
            hostButtons_ &= ~a.button;
            machine.mouse.HostButtons(hostButtons_);
            break;
        case ScriptAction::Kind::Keys:
            for (size_t i = 0; i < a.keys.size(); ++i) {
                // A 0 followed by another byte goes in as one extended key, which lets
                // PushExtended keep the pair together or drop both; a trailing lone 0 is pushed as
                // a character.
                if (a.keys[i] == 0 && i + 1 < a.keys.size())
                    machine.keys.PushExtended(a.keys[++i]);
                else
                    machine.keys.PushChar(a.keys[i]);
            }
            break;
        case ScriptAction::Kind::Snap: {
            std::string error;
            // A failed snapshot is recorded in failures_ and printed, but the script goes on.
            if (!WriteScreenPng(machine.gfx, machine.mouse, a.path, 1, &error)) {
                failures_.push_back("snap: " + error);
                std::fprintf(stderr, "snap: %s\n", error.c_str());
            }
            break;
        }
        case ScriptAction::Kind::Wait:
            break;
    }
}

void HeadlessBackend::ConsumeWaits() {
    while (!script_.empty() && script_.front().kind == ScriptAction::Kind::Wait) {
        // Consecutive waits add up from the later of due_ and now_: "wait 100" then "wait 50" at
        // now_ = 0 gives due_ = 150000.
        due_ = std::max(due_, now_) + script_.front().milliseconds * 1000;
        script_.pop_front();
    }
}

bool HeadlessBackend::DeliverOne(Machine& machine) {
    ConsumeWaits();
    if (script_.empty() || now_ < due_) return false;
    const ScriptAction a = script_.front();
    script_.pop_front();
    // Resetting due_ to now_ before folding the following waits makes a wait count from this
    // delivery: an action delivered at now_ = 5000 and followed by "wait 20" makes the next one
    // due at 25000.
    due_ = now_;
    ConsumeWaits();  // a wait counts from the action before it
    Perform(machine, a);
    return true;
}

// A non-idle poll only delivers and never moves the clock.
void HeadlessBackend::Poll(Machine& machine, bool idle) {
    const bool delivered = DeliverOne(machine);
    if (!idle) return;
    // Quits only once the script is empty and any trailing wait has elapsed, so a final "wait"
    // still lets that much virtual time pass. RequestQuit throws by default, so the return is
    // reached only when it does not.
    if (!delivered && script_.empty() && now_ >= due_) {
        machine.RequestQuit();
        return;
    }
    now_ += 1000;
}

void HeadlessBackend::WaitUntil(Machine& machine, uint64_t micros) {
    while (now_ < micros) {
        DeliverOne(machine);
        // On to the next due action (at least a millisecond on, one action each), or to
        // the end of the wait.
        uint64_t next = micros;
        // With actions left, the clock jumps to the next due time but at least 1000 µs on, so
        // actions that are already due come one per millisecond. Example: now_ = 0, micros =
        // 10000, due_ = 0 and three actions: they are delivered at 0, 1000 and 2000, then the
        // clock goes to 10000.
        if (!script_.empty()) next = std::min(next, std::max(due_, now_ + 1000));
        now_ = next;
    }
}

// An unset or empty QUILMAP_SCRIPT gives an empty script, so the first idle poll quits. On error
// returns nullptr, with a message in *error when error is given.
std::unique_ptr<Backend> CreateHeadlessBackend(std::string* error) {
    std::vector<ScriptAction> script;
    if (const char* path = std::getenv("QUILMAP_SCRIPT"); path && *path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            if (error) *error = std::string("cannot read the input script ") + path;
            return nullptr;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string why;
        if (!ParseInputScript(ss.str(), script, &why)) {
            if (error) *error = std::string("input script ") + path + ", " + why;
            return nullptr;
        }
    }
    DateTime start;
    if (const char* clock = std::getenv("QUILMAP_CLOCK"); clock && *clock) {
        int y, mo, d, h, mi, s;
        // Exactly six fields must be read and each must lie in its range; the weekday is computed,
        // not read.
        if (std::sscanf(clock, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6 || mo < 1 || mo > 12 || d < 1 ||
            d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
            if (error) *error = "QUILMAP_CLOCK must look like 1994-05-17 13:45:00";
            return nullptr;
        }
        start = {y, mo, d, DayOfWeek(y, mo, d), h, mi, s, 0};
    } else {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        // tm_year counts from 1900 and tm_mon from 0, hence the adjustments below.
        localtime_r(&t, &tm);
        start = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    }
    return std::make_unique<HeadlessBackend>(std::move(script), start);
}

}  // namespace qm
