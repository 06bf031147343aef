// Text variables: the values on a fixed clock, the text-window facts, the actions (resets,
// erasing, the mouse-region table, sounds), the expansion loop on any text; and the host
// commands: the query "1" ESC and the define "1D".
#include "objects/text_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"
#include "commands/shapes.h"
#include "platform/headless_backend.h"
#include "scene/meganum.h"
#include "scene/scene.h"
#include "sound/adlib.h"

namespace qm {
namespace {

// Tuesday 7 March 1995, 14:05:09.
constexpr DateTime kTuesday{1995, 3, 7, 2, 14, 5, 9, 0};

// Every test builds its context here: a headless backend with an empty script and the given fixed
// clock, graphics initialised and a fresh scene. Playback mode starts on because $MKILL$ and the
// query command act only in playback.
std::unique_ptr<Context> MakeContext(DateTime clock = kTuesday) {
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, clock)));
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    ctx->playbackMode = true;
    return ctx;
}

// Takes the text by value and expands the copy in place, so a caller's literal or shared string
// stays as it was.
std::string Expand(Context& ctx, std::string text) {
    ExpandTextVariables(ctx, text);
    return text;
}

// Loads a command into the current node with the cursor on its level-1 letter (for
// "1" ESC, the escape byte), as replay hands it over.
void Load(Context& ctx, std::string_view text) {
    // The cursor counts from 1. For "!|1" ESC the escape is the fourth byte, so 4 lands on it.
    // Level-0 tests such as "!|T" set the cursor to 3 themselves afterwards.
    StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ctx.scene.buffer.cursor = 4;
}

// After the escape, the first character is the mode and the next three are reserved, so
// "0000$BEEP$" is mode 0, reserved "000" and text "$BEEP$".
std::string Query(std::string_view modeAndText) { return std::string("!|1\x1b") + std::string(modeAndText); }

// Machine time is kept in microseconds. Integer division truncates, so sound lengths are compared
// in whole milliseconds.
uint64_t Millis(Context& ctx) { return ctx.machine.Micros() / 1000; }

// --- values --------------------------------------------------------------------------------

TEST(TextVariableValues, OnAFixedClock) {
    // All cases share one context because reading these values changes nothing in it. $DOY$ is 31
    // + 28 + 7 = 66, and $HOUR$ turns 14 into "02".
    auto ctx = MakeContext();
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"$RIPVER$", "RIPSCRIP015400"},
        {"$DATE$", "03/07/95"},
        {"$MONTH$", "March"},
        {"$MONTHNUM$", "03"},
        {"$DAY$", "07"},
        {"$DOY$", "66"},
        {"$YEAR$", "95"},
        {"$FYEAR$", "1995"},
        {"$TIME$", "14:05:09"},
        {"$HOUR$", "02"},
        {"$MHOUR$", "14"},
        {"$MINUTE$", "05"},
        {"$SEC$", "09"},
        {"$AMPM$", "PM"},
        {"$DATETIME$", "Tue Mar 07 14:05:09 1995"},
        {"$TIMEZONE$", "NONE"},
        {"$DOW$", "Tuesday"},
        {"$ADOW$", "Tue"},
        {"$WDAY$", "2"},
        {"$CURSOR$", "NO"},
        {"$STATBAR$", "NO"},
        {"$SAVEALL$", ""},
        {"$RESTOREALL$", ""},
        {"$STW$", ""},
        {"$RTW$", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(*ctx, c.text), c.expected) << c.text;
}

// The fourth DateTime field is the weekday, and the names follow it with Sunday as 0. For example,
// 3 gives "Wed", "Wednesday" and "3". Each case needs its own context because the clock is fixed
// when the backend is built.
TEST(TextVariableValues, NamesAndListsAcrossTheYear) {
    struct Case {
        DateTime clock;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {{1996, 12, 25, 3, 9, 0, 0, 0}, "$MONTH$ $ADOW$ $DOW$ $WDAY$", "December Wed Wednesday 3"},
        {{1996, 9, 1, 0, 9, 0, 0, 0}, "$MONTH$ $ADOW$ $DOW$ $WDAY$", "September Sun Sunday 0"},
        {{1996, 2, 3, 6, 9, 0, 0, 0}, "$DATETIME$", "Sat Feb 03 09:00:00 1996"},
        {{2001, 1, 9, 2, 0, 0, 0, 0}, "$DATE$ $YEAR$ $FYEAR$", "01/09/01 01 2001"},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext(c.clock);
        EXPECT_EQ(Expand(*ctx, c.text), c.expected) << c.text;
    }
}

// 1996 and 2000 get a 29-day February, so 1 March is day 61, while 2004 gives 60. 9 April 1996 is
// 31 + 29 + 31 + 9 = 100, which shows the value grows past two digits, while small days are
// zero-padded, as in "01" and "09".
TEST(TextVariableValues, DayOfYearCountsOnlyTwoLeapYears) {
    struct Case {
        int year, month, day;
        const char* expected;
    };
    const Case cases[] = {
        {1996, 1, 1, "01"},   {1996, 3, 1, "61"},   {1995, 12, 31, "365"}, {1995, 3, 1, "60"},
        {2000, 3, 1, "61"},   {2004, 3, 1, "60"},   {1996, 2, 29, "60"},   {1996, 4, 8, "99"},
        {1996, 4, 9, "100"},  {1996, 12, 31, "366"}, {1995, 1, 9, "09"},
    };
    for (const Case& c : cases) {
        // The weekday field is the same for every case, so only the year, month and day can change
        // the count.
        auto ctx = MakeContext({c.year, c.month, c.day, 1, 10, 0, 0, 0});
        EXPECT_EQ(Expand(*ctx, "$DOY$"), c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
}

// Hour 12 reads "12" with AM, hour 0 stays "00" with AM, and PM starts at 13, which maps to "01".
TEST(TextVariableValues, TwelveHourDial) {
    struct Case {
        int hour, minute;
        const char* hour12;
        const char* ampm;
    };
    const Case cases[] = {
        {12, 30, "12", "AM"}, {13, 5, "01", "PM"}, {0, 10, "00", "AM"}, {23, 59, "11", "PM"}, {9, 0, "09", "AM"},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext({1995, 3, 7, 2, c.hour, c.minute, 0, 0});
        EXPECT_EQ(Expand(*ctx, "$HOUR$"), c.hour12) << c.hour;
        EXPECT_EQ(Expand(*ctx, "$AMPM$"), c.ampm) << c.hour;
    }
}

// The window width and height are right minus left (41 - 2 = 39) and bottom minus top (20 - 3 =
// 17). The corners and cursor are padded to two characters with a space, and $TWFONT$ is the font
// size plus one.
TEST(TextVariableValues, TextWindowFacts) {
    auto ctx = MakeContext();
    TextWindow& w = ctx->text.window;
    w.left = 2;
    w.right = 41;
    w.top = 3;
    w.bottom = 20;
    w.fontSize = 2;
    w.cursorCol = 5;
    w.cursorRow = 17;
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"$TWW$", "39"},  {"$TWH$", "17"},  {"$TWX0$", " 2"}, {"$TWY0$", " 3"},  {"$TWX1$", "41"},
        {"$TWY1$", "20"}, {"$CURX$", " 5"}, {"$CURY$", "17"}, {"$TWIN$", "YES"}, {"$TWFONT$", "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(*ctx, c.text), c.expected) << c.text;

    // A right edge of 0 reads as no text window at all: $TWIN$ turns NO and $TWFONT$ drops to 0
    // whatever the font size.
    w.right = 0;
    EXPECT_EQ(Expand(*ctx, "$TWIN$"), "NO");
    EXPECT_EQ(Expand(*ctx, "$TWFONT$"), "0");
    w.right = 100;
    w.left = 0;
    EXPECT_EQ(Expand(*ctx, "$TWW$"), "100");  // wider than two characters: every digit
}

// --- the scan and the loop ---------------------------------------------------------------------

TEST(TextVariableExpansion, Texts) {
    // Names match in any case, and unknown names, including the empty "$$", expand to nothing.
    // Text between two "$" that holds a space is kept, and the scan goes on, so "$5 at $" survives
    // while "$TIME$" expands.
    auto ctx = MakeContext();
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Today is $date$", "Today is 03/07/95"},
        {"$FOO$", ""},
        {"a$FOO$b", "ab"},
        {"$$", ""},
        {"a$$b", "ab"},
        {"Pay $5 at $TIME$", "Pay $5 at 14:05:09"},
        {"$DATE$ is today", "03/07/95 is today"},
        {"$time$ $Date$ $dOy$", "14:05:09 03/07/95 66"},
        {"no variables here", "no variables here"},
        {"$ DATE$", "$ DATE$"},
        {"$DATE", "$DATE"},
        {"100$ and $5", "100$ and $5"},
        {"$$DATE$$", "DATE"},
        {"$DA$TE$", "TE$"},
        {"$DAY$$MONTHNUM$", "0703"},
        {"$", "$"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(*ctx, c.text), c.expected) << c.text;
}

// Each pass replaces only the leftmost variable and reports whether it changed anything. The false
// return after the last one is what ends the expansion loop.
TEST(TextVariableExpansion, OnePassReplacesOnlyTheFirstVariable) {
    auto ctx = MakeContext();
    std::string text = "x $DAY$-$DAY$";
    EXPECT_TRUE(ExpandOneVariable(*ctx, text));
    EXPECT_EQ(text, "x 07-$DAY$");
    EXPECT_TRUE(ExpandOneVariable(*ctx, text));
    EXPECT_EQ(text, "x 07-07");
    EXPECT_FALSE(ExpandOneVariable(*ctx, text));
    EXPECT_EQ(text, "x 07-07");
}

// The result is cut to 255 characters. "03/07/95" is 8 of them, which leaves 247 of the tail.
// After 250 y's, only "Tue M" of the date string fits.
TEST(TextVariableExpansion, ResultHoldsAtMost255Characters) {
    auto ctx = MakeContext();
    const std::string tail(300, 'x');
    EXPECT_EQ(Expand(*ctx, "$DATE$" + tail), "03/07/95" + std::string(247, 'x'));
    EXPECT_EQ(Expand(*ctx, std::string(250, 'y') + "$DATETIME$"), std::string(250, 'y') + "Tue M");
}

// These texts would take tens of thousands of passes without the 255-character cut. The two-second
// bound covers all four expansions together.
TEST(TextVariableExpansion, ManyVariablesEndQuickly) {
    auto ctx = MakeContext();
    std::string adjacent;
    for (int i = 0; i < 10000; ++i) adjacent += "$$";
    std::string dated;
    for (int i = 0; i < 10000; ++i) dated += "$DATE$";
    std::string nested;
    for (int i = 0; i < 10000; ++i) nested += "$$";
    nested = "$" + nested + "$";

    const auto start = std::chrono::steady_clock::now();
    // The first pass cuts the text to 255 characters, the last "$" left without a partner.
    EXPECT_EQ(Expand(*ctx, adjacent), "$");
    // 254 characters are 127 empty pairs with no "$" left over, so everything goes.
    EXPECT_EQ(Expand(*ctx, adjacent.substr(0, 254)), "");
    // The 60,000-character text is first cut to 255 characters, and each date replaces a name of
    // the same length (6 to 8 characters), so the result still reaches the cap.
    const std::string d = Expand(*ctx, dated);
    EXPECT_EQ(d.size(), 255u);
    EXPECT_EQ(d.substr(0, 16), "03/07/9503/07/95");
    EXPECT_LE(Expand(*ctx, nested).size(), 255u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TextVariableExpansion, RandomTextsEndWithNoVariableLeft) {
    auto ctx = MakeContext();
    ctx->renderOnly = true;  // a random name could be a sound
    // The fixed seed makes every run draw the same 5000 texts, so a failing original can be
    // replayed. Four "$" among 18 characters make pairs frequent, and the lengths up to 300 cross
    // the cap.
    std::mt19937 random(1996);
    const std::string alphabet = "$$$$  ABDEYTIMWabz";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 300);
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        const int len = length(random);
        for (int i = 0; i < len; ++i) text.push_back(alphabet[pick(random)]);
        const std::string original = text;
        ExpandTextVariables(*ctx, text);
        // Every pass leaves at most 255 characters; a text without a variable is kept.
        EXPECT_TRUE(text.size() <= 255 || text == original) << original;
        // Once expansion has finished, one more pass must find nothing left to replace.
        EXPECT_FALSE(ExpandOneVariable(*ctx, text)) << original;
    }
}

// --- actions ----------------------------------------------------------------------------------

TEST(TextVariableActions, ResetClearsWindowsRegionsAndScreen) {
    // The window, viewport, region count and a bar of colour 4 are all set away from their
    // defaults so that each reset shows up. The device's own viewport is set as well, because
    // reset has to change both copies.
    auto ctx = MakeContext();
    GraphicsDevice& g = ctx->machine.gfx;
    ctx->text.window = TextWindow{};
    ctx->text.window.right = 40;
    ctx->text.window.bottom = 20;
    ctx->text.viewport = {10, 10, 100, 100};
    g.SetViewPort(10, 10, 100, 100, true);
    ctx->regions.regionCount = 3;
    g.SetFillStyle(SolidFill, 4);
    g.Bar(0, 0, 50, 50);

    EXPECT_EQ(Expand(*ctx, "a$RESET$b"), "ab");
    EXPECT_EQ(ctx->text.window.right, 0);
    EXPECT_EQ(ctx->text.window.bottom, 0);
    EXPECT_EQ(ctx->text.viewport.right, 639);
    EXPECT_EQ(g.GetViewSettings().x1, 0);
    EXPECT_EQ(ctx->regions.regionCount, 0);
    // The pixel inside the earlier bar reads 0 again, so the screen was cleared and not only the
    // state reset.
    EXPECT_EQ(g.GetPixel(20, 20), 0);
}

TEST(TextVariableActions, EraseGraphicsAndTextWindow) {
    auto ctx = MakeContext();
    GraphicsDevice& g = ctx->machine.gfx;
    g.SetFillStyle(SolidFill, 4);
    g.Bar(0, 0, 100, 100);
    EXPECT_EQ(Expand(*ctx, "$EGW$"), "");
    // $EGW$ clears the drawn bar back to 0.
    EXPECT_EQ(g.GetPixel(50, 50), 0);

    ctx->text.window.right = 10;
    ctx->text.window.bottom = 5;
    ctx->text.window.cursorCol = 3;
    ctx->text.window.cursorRow = 2;
    g.SetFillStyle(SolidFill, 4);  // erasing put the scene's fill back
    g.Bar(0, 0, 100, 100);
    // $ETW$ clears only the text window's cells and sends its cursor home, so a pixel below the
    // window keeps the bar's colour.
    EXPECT_EQ(Expand(*ctx, "$etw$"), "");
    EXPECT_EQ(ctx->text.window.cursorCol, 0);
    EXPECT_EQ(ctx->text.window.cursorRow, 0);
    EXPECT_EQ(g.GetPixel(8, 8), 0);      // inside the window's cells
    EXPECT_EQ(g.GetPixel(95, 95), 4);    // below the window
}

TEST(TextVariableActions, DeleteTextWindowKeepsTheOtherFields) {
    auto ctx = MakeContext();
    TextWindow& w = ctx->text.window;
    w.left = 2;
    w.top = 3;
    w.right = 41;
    w.bottom = 20;
    // Expansion runs left to right, so $TWIN$ already sees the window deleted by $DTW$ in the same
    // text. Deleting zeroes only the right edge.
    EXPECT_EQ(Expand(*ctx, "$DTW$$TWIN$"), "NO");
    EXPECT_EQ(w.right, 0);
    EXPECT_EQ(w.left, 2);
    EXPECT_EQ(w.bottom, 20);
}

// Outside playback, $MKILL$ is still removed from the text but leaves the region table alone.
TEST(TextVariableActions, MouseKillOnlyInPlayback) {
    auto ctx = MakeContext();
    ctx->regions.regionCount = 5;
    ctx->playbackMode = false;
    EXPECT_EQ(Expand(*ctx, "$MKILL$"), "");
    EXPECT_EQ(ctx->regions.regionCount, 5);
    ctx->playbackMode = true;
    EXPECT_EQ(Expand(*ctx, "$MKILL$"), "");
    EXPECT_EQ(ctx->regions.regionCount, 0);
}

// Each case takes a fresh context so the times don't add up across cases. With the card off, the
// effects use the speaker, and the elapsed machine time must equal each effect's length. Two
// effects in one text add up: 150 + 35 = 185, and the "x" between them stays.
TEST(TextVariableSounds, SpeakerEffectsTakeTheirTime) {
    struct Case {
        const char* text;
        uint64_t milliseconds;
    };
    const Case cases[] = {
        {"$BEEP$", 150},     {"$BLIP$", 35},        {"$MUSIC$", 360},
        {"$ALARM$", 2500},   {"$PHASER$", 246},     {"$REVPHASER$", 246},
        {"$beep$x$blip$", 185},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        ctx->settings.adlibInUse = false;
        const uint64_t before = Millis(*ctx);
        const std::string result = Expand(*ctx, c.text);
        EXPECT_EQ(Millis(*ctx) - before, c.milliseconds) << c.text;
        EXPECT_TRUE(result.empty() || result == "x") << c.text;
    }
}

// In render-only mode, the sound names still vanish from the text, but the clock doesn't move and,
// with the card on, nothing is written to it.
TEST(TextVariableSounds, RenderOnlyPlaysNothing) {
    auto ctx = MakeContext();
    ctx->renderOnly = true;
    ctx->settings.adlibInUse = false;
    const uint64_t before = ctx->machine.Micros();
    EXPECT_EQ(Expand(*ctx, "a$ALARM$b$BEEP$c$PHASER$"), "abc");
    EXPECT_EQ(ctx->machine.Micros(), before);

    ctx->settings.adlibInUse = true;
    ctx->machine.sound.SetLogging(true);
    EXPECT_EQ(Expand(*ctx, "$MUSIC$$BLIP$"), "");
    EXPECT_TRUE(ctx->machine.sound.Log().empty());
    EXPECT_EQ(ctx->machine.Micros(), before);
}

// A level-0 text command expands its text when drawing, and that runs the beep's 150 ms.
TEST(TextVariableSounds, TextCommandPlaysItsSound) {
    auto ctx = MakeContext();
    ctx->settings.adlibInUse = false;
    Load(*ctx, "!|T$BEEP$");
    ctx->scene.buffer.cursor = 3;  // on the "T"
    const uint64_t before = Millis(*ctx);
    TextCommand(*ctx);
    EXPECT_EQ(Millis(*ctx) - before, 150u);
}

TEST(TextVariableExpansion, TextCommandsDrawTheValue) {
    auto ctx = MakeContext();
    // The coordinates 20 and 30 are encoded as "0K" and "0U", as the stored buffer below shows.
    Load(*ctx, "!|@" + EncodeMega2(20) + EncodeMega2(30) + "On $date$");
    ctx->scene.buffer.cursor = 3;  // on the "@"
    TextXYCommand(*ctx);

    // A separate device draws the already-expanded string at the same spot, and page 0 must match
    // it byte for byte.
    GraphicsDevice reference;
    reference.InitGraph();
    reference.OutTextXY(20, 30, "On 03/07/95");
    EXPECT_TRUE(std::equal(reference.PageData(0), reference.PageData(0) + kPageBytes, ctx->machine.gfx.PageData(0)));
    EXPECT_EQ(ctx->scene.buffer.View(), "!|@0K0UOn $date$");  // the command keeps its text
}

// --- the host commands -------------------------------------------------------------------------

TEST(QueryCommand, PlaysItsSoundsInOrder) {
    auto ctx = MakeContext();
    ctx->settings.adlibInUse = false;
    // Mode 0 with reserved "000" makes the beep and then the blip play.
    Load(*ctx, Query("0000$BEEP$ $BLIP$"));
    const uint64_t before = Millis(*ctx);
    QueryCommand(*ctx);
    EXPECT_EQ(Millis(*ctx) - before, 185u);  // 150 ms of beep, 35 ms of blip
}

TEST(QueryCommand, PlaysItsSoundsInOrderOnTheCard) {
    auto ctx = MakeContext();
    // These writes exist only with an emulated card, so without one the test is skipped rather
    // than failed.
    if (!ctx->machine.sound.HasCard()) GTEST_SKIP() << "no emulated card";
    ctx->settings.adlibInUse = true;
    ctx->machine.sound.SetLogging(true);
    Load(*ctx, Query("0000$BEEP$ $BLIP$"));
    QueryCommand(*ctx);

    // The carrier's attack of the first channel tells the patches apart: F6 for the beep,
    // FC for the click.
    std::vector<uint8_t> attacks;
    for (const auto& w : ctx->machine.sound.Log())
        if (w.reg == 0x63 && w.value != 0) attacks.push_back(w.value);
    EXPECT_EQ(attacks, (std::vector<uint8_t>{0xF6, 0xFC}));
}

TEST(QueryCommand, DropsSpacesAndFFBytes) {
    auto ctx = MakeContext();
    ctx->settings.adlibInUse = false;
    // The reserved "xyz" are ignored, and spaces and 0xFF bytes are dropped before expansion, so
    // "$BE EP$" and "$BL" 0xFF "IP$" still play as a beep and a blip.
    Load(*ctx, Query("0xyz$BE EP$\xff$BL\xffIP$"));
    const uint64_t before = Millis(*ctx);
    QueryCommand(*ctx);
    EXPECT_EQ(Millis(*ctx) - before, 185u);
}

TEST(QueryCommand, ActionsTakeEffect) {
    auto ctx = MakeContext();
    ctx->regions.regionCount = 4;
    ctx->text.window.right = 30;
    // Both actions run in the same query. The region table empties and the text window's right
    // edge is zeroed.
    Load(*ctx, Query("0000$MKILL$$DTW$"));
    QueryCommand(*ctx);
    EXPECT_EQ(ctx->regions.regionCount, 0);
    EXPECT_EQ(ctx->text.window.right, 0);
}

TEST(QueryCommand, OtherModesDoNothing) {
    // Only mode 0 acts. Modes 1, 2 and "x" must leave the clock, the regions and the window
    // untouched.
    for (const char* mode : {"1", "2", "x"}) {
        auto ctx = MakeContext();
        ctx->settings.adlibInUse = false;
        ctx->regions.regionCount = 4;
        ctx->text.window.right = 30;
        Load(*ctx, Query(std::string(mode) + "000$BEEP$$MKILL$$DTW$"));
        const uint64_t before = ctx->machine.Micros();
        QueryCommand(*ctx);
        EXPECT_EQ(ctx->machine.Micros(), before) << mode;
        EXPECT_EQ(ctx->regions.regionCount, 4) << mode;
        EXPECT_EQ(ctx->text.window.right, 30) << mode;
    }
}

TEST(QueryCommand, NothingOutsidePlaybackOrWhenCutShort) {
    auto ctx = MakeContext();
    ctx->settings.adlibInUse = false;
    ctx->regions.regionCount = 4;
    const uint64_t before = ctx->machine.Micros();
    ctx->playbackMode = false;
    // Outside playback, the whole query is ignored, so the region count stays at 4.
    Load(*ctx, Query("0000$BEEP$$MKILL$"));
    QueryCommand(*ctx);
    EXPECT_EQ(ctx->regions.regionCount, 4);

    ctx->playbackMode = true;
    Load(*ctx, Query("0"));  // no reserved characters, no text
    QueryCommand(*ctx);
    Load(*ctx, Query(""));   // no mode
    QueryCommand(*ctx);
    EXPECT_EQ(ctx->regions.regionCount, 4);
    // The clock check covers all three queries: none of them played a sound.
    EXPECT_EQ(ctx->machine.Micros(), before);
}

TEST(QueryCommand, DefineDoesNothing) {
    auto ctx = MakeContext();
    ctx->settings.adlibInUse = false;
    ctx->regions.regionCount = 4;
    const uint64_t before = ctx->machine.Micros();
    // The "1D" define command leaves the text unexpanded, so neither the beep nor the region reset
    // happens.
    Load(*ctx, "!|1D$BEEP$$MKILL$");
    DefineCommand(*ctx);
    EXPECT_EQ(ctx->regions.regionCount, 4);
    EXPECT_EQ(ctx->machine.Micros(), before);
}

}  // namespace
}  // namespace qm
