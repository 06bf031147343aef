// The status-line dialogs driven by input scripts: PromptLine's editing keys and its
// Escape that keeps the text, AskYesNo's geometry and answers, FieldInput's upper case and
// scrolling, the choice bars and the spinner.
#include "editor/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;

TEST(PromptLine, EditingKeys) {
    struct Case {
        const char* script;
        std::string result;
    };
    const Case cases[] = {
        {"type abc\nkey Escape\n", "abc"},  // Escape keeps the text: there is no cancel
        {"key Escape\n", ""},
        {"type abc\nkey Enter\n", "abc"},
        {"type abcd\nkey Backspace\nkey Enter\n", "abc"},
        {"key Backspace\ntype x\nkey Enter\n", "x"},
        {"key Up\nkey F1\nkey Tab\ntype a\nkey Enter\n", "a"},  // extended keys and Tab add nothing
        {"type Hello World\nkey Enter\n", "Hello World"},
    };
    for (const Case& c : cases) {
        Editor e(std::string(c.script) + "wait 100\n");
        e.g.SetFillStyle(SolidFill, 0);
        EXPECT_EQ(PromptLine(e.ctx, "Enter text:"), c.result) << c.script;
        // The prompt and the text stand in the status line, white on black.
        EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Enter text:" + c.result, 15, 0)) << c.script;
    }
}

TEST(PromptLine, KeepsAtMost255Characters) {
    Editor e("type " + std::string(300, 'x') + "\nkey Enter\nwait 1000\n");
    e.g.SetFillStyle(SolidFill, 0);
    EXPECT_EQ(PromptLine(e.ctx, "Enter text:"), std::string(255, 'x'));
}

TEST(AskYesNo, GeometryOfClearRipScene) {
    // "Y" stands at x 152; the pointer is confined to 152-176 in rows 0-8. A click left of
    // 160 is yes, right of 168 no, in between nothing (a key decides then).
    struct Case {
        int x;
        const char* after;
        bool answer;
    };
    const Case cases[] = {
        {159, "", true}, {152, "", true}, {169, "", false}, {176, "", false},
        {160, "key y\n", true}, {168, "key N\n", false},
        {20, "", true},    // confined to 152: yes
        {600, "", false},  // confined to 176: no
    };
    for (const Case& c : cases) {
        Editor e("move " + std::to_string(c.x) + " 4\nwait 20\nclick left\nwait 20\n" + c.after + "wait 100\n");
        e.g.SetFillStyle(SolidFill, 0);
        EXPECT_EQ(AskYesNo(e.ctx, "Clear RIP scene?"), c.answer) << c.x;
        EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Clear RIP scene?  [Y/N]", 15, 0));
        EXPECT_GE(e.ctx.machine.mouse.X(), 152);
        EXPECT_LE(e.ctx.machine.mouse.X(), 176);
        EXPECT_LE(e.ctx.machine.mouse.Y(), 8);
        EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    }
}

TEST(AskYesNo, KeysAnswerAndOthersAreIgnored) {
    for (auto [script, answer] : {std::pair{"key x\nkey y\n", true}, std::pair{"key Enter\nkey n\n", false}}) {
        Editor e(std::string(script) + "wait 100\n");
        EXPECT_EQ(AskYesNo(e.ctx, "Quit Quillmap?"), answer) << script;
    }
}

TEST(FieldInput, UpperCaseAndScrolling) {
    struct Case {
        const char* script;
        std::string result;
        std::string shown;
    };
    const Case cases[] = {
        {"type scene\nkey Enter\n", "SCENE", "SCENE"},
        {"type abcdefghijklmn\nkey Enter\n", "ABCDEFGHIJKLMN", "BCDEFGHIJKLMN"},  // the last 13
        {"type abcdefghijklmn\nkey Backspace\nkey Escape\n", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        {"key Backspace\ntype a\nkey Left\nkey Enter\n", "A", "A"},
    };
    for (const Case& c : cases) {
        Editor e(std::string(c.script) + "wait 100\n");
        e.g.SetColor(0);
        e.g.SetFillStyle(SolidFill, 7);
        EXPECT_EQ(FieldInput(e.ctx, 170, 0), c.result) << c.script;
        EXPECT_TRUE(test::ShowsText(e.g, 1, 335, 172, c.shown, 0, 7)) << c.script;
        // The cursor cell is erased at the end.
        for (int x = 335 + 8 * static_cast<int>(c.shown.size()); x <= 449; ++x)
            for (int y = 171; y <= 178; ++y) ASSERT_EQ(e.g.PixelAt(1, x, y), 7) << c.script << " " << x << "," << y;
        EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    }
}

TEST(FieldInput, FirstKeyStartsTheText) {
    Editor e("type ew\nkey Enter\nwait 100\n");
    e.g.SetColor(0);
    e.g.SetFillStyle(SolidFill, 7);
    EXPECT_EQ(FieldInput(e.ctx, 170, 'n'), "NEW");
}

TEST(FieldInput, SpinnerSitsInTheLastCellAfter13Characters) {
    // The script ends while the field waits: the cursor shows at x 442.
    Editor e("type abcdefghijklmn\nwait 300\n");
    e.g.SetColor(0);
    e.g.SetFillStyle(SolidFill, 7);
    try {
        FieldInput(e.ctx, 170, 0);
    } catch (const ProgramExit&) {
    }
    int lit = 0;
    for (int x = 442; x <= 449; ++x)
        for (int y = 172; y <= 179; ++y) lit += e.g.PixelAt(1, x, y) == 0;
    EXPECT_GT(lit, 0);
    EXPECT_TRUE(test::ShowsText(e.g, 1, 335, 172, "BCDEFGHIJKLMN", 0, 7));
}

TEST(ChoiceBar, IgnoresClicksBetweenChoices) {
    // The sound bar: a click at x 170 (between BEEP and BLIP) decides nothing; a press
    // that slides onto PHASER takes it.
    Editor e("wait 20\nmove 170 9\nclick left\nwait 20\nmove 175 9\npress left\nwait 20\nmove 380 9\nwait 20\n"
             "release left\n");
    e.g.SetFillStyle(SolidFill, 0);
    EXPECT_EQ(ChoiceBar(e.ctx, kSoundBar, 128, 512, 260, kSoundChoices, true), 4);
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, kSoundBar, 15, 0));
}

TEST(Spinner, FacesByHundredths) {
    const char expected[20] = {'-', '-', '-', '-', '-', '\\', '\\', '\\', '\\', '\\',
                               '|', '|', '|', '|', '|', '/',  '/',  '/',  '/',  '/'};
    for (int h = 0; h < 100; ++h) EXPECT_EQ(SpinnerChar(h), expected[h % 20]) << h;
}

}  // namespace
}  // namespace qm
