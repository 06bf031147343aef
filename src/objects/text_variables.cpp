#include "objects/text_variables.h"

#include <cstdio>
#include <string_view>

#include "context.h"
#include "playback/text_window.h"
#include "scene/scene.h"
#include "sound/adlib.h"

namespace qm {

namespace {

constexpr size_t kMaxText = 255;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Days the months before it add to the day of the year (February with 28).
constexpr int kMonthDays[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};

// A clock value that is out of its range (which DOS never gives) picks the first name
// rather than reading outside the list.
int Index(int value, int count) { return value >= 0 && value < count ? value : 0; }

std::string Format(const char* format, int value) {
    char out[16];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

// Two digits, with a leading zero below 10.
std::string Two(int value) { return Format("%02d", value); }
// Right-aligned in two characters, padded with a space (wider numbers keep every digit).
std::string Width2(int value) { return Format("%2d", value); }

struct Clock {
    int year = 0, month = 1, day = 1, dayOfWeek = 0;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

Clock ReadClock(Machine& machine) {
    Clock c;
    machine.GetDate(c.year, c.month, c.day, c.dayOfWeek);
    machine.GetTime(c.hour, c.minute, c.second, c.hundredths);
    return c;
}

std::string FourDigitYear(int year) { return Format("%04d", year); }

// Only 1996 and 2000 are counted as leap years (the two-digit year "96" or "00").
int DayOfYear(const Clock& c) {
    int days = 0;
    for (int m = 1; m <= 11; ++m)
        if (c.month > m) days += kMonthDays[m - 1];
    const int shortYear = c.year % 100;
    if (c.month > 2 && (shortYear == 96 || shortYear == 0)) ++days;
    return days + c.day;
}

// The value of a value variable (name upper-cased, dollars included); false when the
// name is not one.
bool ValueOf(Context& ctx, std::string_view name, std::string& value) {
    const TextWindow& w = ctx.text.window;
    auto clock = [&ctx] { return ReadClock(ctx.machine); };

    if (name == "$RIPVER$") {
        value = "RIPSCRIP015400";
    } else if (name == "$DATE$") {
        const Clock c = clock();
        value = Two(c.month) + "/" + Two(c.day) + "/" + Two(c.year % 100);
    } else if (name == "$MONTH$") {
        value = kMonthNames[Index(clock().month - 1, 12)];
    } else if (name == "$MONTHNUM$") {
        value = Two(clock().month);
    } else if (name == "$DAY$") {
        value = Two(clock().day);
    } else if (name == "$DOY$") {
        value = Two(DayOfYear(clock()));
    } else if (name == "$YEAR$") {
        value = FourDigitYear(clock().year).substr(2, 2);
    } else if (name == "$FYEAR$") {
        value = FourDigitYear(clock().year);
    } else if (name == "$TIME$") {
        const Clock c = clock();
        value = Two(c.hour) + ":" + Two(c.minute) + ":" + Two(c.second);
    } else if (name == "$HOUR$") {
        const int hour = clock().hour;
        value = Two(hour > 12 ? hour - 12 : hour);
    } else if (name == "$MHOUR$") {
        value = Two(clock().hour);
    } else if (name == "$MINUTE$") {
        value = Two(clock().minute);
    } else if (name == "$SEC$") {
        value = Two(clock().second);
    } else if (name == "$AMPM$") {
        value = clock().hour > 12 ? "PM" : "AM";
    } else if (name == "$DATETIME$") {
        const Clock c = clock();
        value = std::string(kShortDayNames[Index(c.dayOfWeek, 7)]) + " " + kShortMonthNames[Index(c.month - 1, 12)] +
                " " + Two(c.day) + " " + Two(c.hour) + ":" + Two(c.minute) + ":" + Two(c.second) + " " +
                FourDigitYear(c.year);
    } else if (name == "$TIMEZONE$") {
        value = "NONE";
    } else if (name == "$DOW$") {
        value = kDayNames[Index(clock().dayOfWeek, 7)];
    } else if (name == "$ADOW$") {
        value = kShortDayNames[Index(clock().dayOfWeek, 7)];
    } else if (name == "$WDAY$") {
        value = Format("%d", clock().dayOfWeek);
    } else if (name == "$TWIN$") {
        value = w.right > 0 ? "YES" : "NO";
    } else if (name == "$TWFONT$") {
        value = w.right > 0 ? Format("%d", w.fontSize + 1) : "0";
    } else if (name == "$TWH$") {
        // The window's fields are 16-bit unsigned, and so is their difference.
        value = Width2(static_cast<uint16_t>(w.bottom - w.top));
    } else if (name == "$TWW$") {
        value = Width2(static_cast<uint16_t>(w.right - w.left));
    } else if (name == "$TWX0$") {
        value = Width2(w.left);
    } else if (name == "$TWY0$") {
        value = Width2(w.top);
    } else if (name == "$TWX1$") {
        value = Width2(w.right);
    } else if (name == "$TWY1$") {
        value = Width2(w.bottom);
    } else if (name == "$CURX$") {
        value = Width2(w.cursorCol);
    } else if (name == "$CURY$") {
        value = Width2(w.cursorRow);
    } else if (name == "$CURSOR$" || name == "$STATBAR$") {
        value = "NO";
    } else {
        return false;
    }
    return true;
}

// Performs a sound or action variable; unknown names and the recognised ones without an
// action do nothing.
void PerformAction(Context& ctx, std::string_view name) {
    struct NamedSound {
        std::string_view name;
        SceneSound sound;
    };
    static constexpr NamedSound kSounds[] = {
        {"$BEEP$", SceneSound::Beep},     {"$BLIP$", SceneSound::Blip},     {"$MUSIC$", SceneSound::Music},
        {"$ALARM$", SceneSound::Alarm},   {"$PHASER$", SceneSound::Phaser}, {"$REVPHASER$", SceneSound::ReversePhaser},
    };
    for (const NamedSound& s : kSounds) {
        if (name != s.name) continue;
        // A render to an image plays nothing.
        if (!ctx.renderOnly) PlaySceneSound(ctx.machine, ctx.settings.adlibInUse, s.sound);
        return;
    }
    if (name == "$RESET$") {
        ResetWindowsCommand(ctx);
    } else if (name == "$EGW$") {
        EraseViewportCommand(ctx);
    } else if (name == "$ETW$") {
        EraseTextWindowCommand(ctx);
    } else if (name == "$MKILL$") {
        if (ctx.playbackMode) ctx.regions.regionCount = 0;
    } else if (name == "$DTW$") {
        ctx.text.window.right = 0;
    }
    // "$SAVEALL$", "$RESTOREALL$", "$STW$", "$RTW$" and every other name: nothing.
}

struct Found {
    size_t start = 0, length = 0;  // the variable, dollars included
};

// The first text variable of the text, scanning from the left: a "$", any characters
// other than space and "$", and a closing "$". A "$" whose run ends at a space or at the
// end of the text is not a variable, and the scan goes on after that run.
bool FindVariable(std::string_view text, Found& found) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && text[j] != '$' && text[j] != ' ') ++j;
        if (j < text.size() && text[j] == '$') {
            found = {i, j + 1 - i};
            return true;
        }
        i = j + 1;  // past the space (or the end)
    }
    return false;
}

}  // namespace

bool ExpandOneVariable(Context& ctx, std::string& text) {
    Found found;
    if (!FindVariable(text, found)) return false;

    std::string name = text.substr(found.start, found.length);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

    std::string value;
    if (!ValueOf(ctx, name, value)) PerformAction(ctx, name);

    std::string result;
    result.reserve(kMaxText);
    result.append(text, 0, found.start);
    result += value;
    result.append(text, found.start + found.length);
    if (result.size() > kMaxText) result.resize(kMaxText);
    text = std::move(result);
    return true;
}

// Each pass looks directly for a text variable (the same scan ExpandOneVariable makes),
// so every variable is expanded, also one followed by a space and no later "$". No value
// contains a "$", so every pass removes two dollar signs and the loop ends; and since a
// pass leaves at most 255 characters, a long text costs one long pass and then short ones.
void ExpandTextVariables(Context& ctx, std::string& text) {
    while (ExpandOneVariable(ctx, text)) {
    }
}

void QueryCommand(Context& ctx) {
    if (!ctx.playbackMode) return;
    CommandBuffer& b = ctx.scene.buffer;
    // The mode character: only mode "0" (query now) does anything.
    AdvanceCursor(b);
    if (!HasMore(b) || CurrentByte(b) != '0') return;
    // The mode and three reserved characters, then the query text to the end.
    for (int i = 0; i < 4; ++i) AdvanceCursor(b);
    std::string text;
    for (; HasMore(b); AdvanceCursor(b)) {
        const uint8_t c = CurrentByte(b);
        if (c == ' ' || c == 0xFF) continue;
        if (text.size() < kMaxText) text.push_back(static_cast<char>(c));
    }
    // The query's effect is what its variables do; the expanded text is not shown.
    ExpandTextVariables(ctx, text);
}

void DefineCommand(Context& /*ctx*/) {}

}  // namespace qm
