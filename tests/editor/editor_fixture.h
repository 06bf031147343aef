// A fresh editor on the headless back end: the screen open, the drawing state reset, the
// menu screen drawn on page 1, the mouse set up and the menu screen shown, as start-up
// leaves them. The user's input comes from a script, which starts half a second (of the
// virtual clock) later, once the set-up's waits are over.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/draw_state.h"
#include "context.h"
#include "editor/main_loop.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "scene/scene.h"

namespace qm::test {

inline std::unique_ptr<Machine> ScriptedMachine(const std::string& script) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_TRUE(ParseInputScript(script, actions, &error)) << error;
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
}

struct EditorOptions {
    bool floodFill = false;
    bool compatibility = false;  // /M: the own cursor
    bool leftHanded = false;
};

struct Editor {
    Context ctx;
    GraphicsDevice& g;

    explicit Editor(const std::string& script = "", EditorOptions o = {})
        : ctx(ScriptedMachine("wait 500\n" + script)), g(ctx.machine.gfx) {
        ctx.settings.floodFillOption = o.floodFill;
        ctx.settings.mouseCompatibility = o.compatibility;
        ctx.settings.leftHanded = o.leftHanded;
        // The set-up reads no input; the script is the test's.
        ctx.machine.onQuitRequest = [] {};
        g.InitGraph();
        ResetDrawState(ctx, kInEffect);
        ResetDrawState(ctx, kChosen);
        g.SetColor(15);
        g.SetFillStyle(SolidFill, 7);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
        DrawMenuScreen(ctx);
        InitMouse(ctx);
        ShowPointer(ctx);
        HidePointer(ctx);
        SwitchScreens(ctx);
        ShowPointer(ctx);
        CreateScene(ctx.scene);
        ctx.machine.onQuitRequest = [] { throw ProgramExit{0}; };
    }

    // Runs the main loop until the script is used up.
    void Run() {
        try {
            RunMainLoop(ctx);
        } catch (const ProgramExit&) {
        }
    }
};

// The scene's commands as recorded, one a line (the open command last, empty).
inline std::string SceneText(const Scene& scene) {
    std::string text;
    for (SceneNode* n = scene.head ? scene.head->next : nullptr; n; n = n->next) text += std::string(n->View()) + "\n";
    return text;
}

// The scene's recorded commands, the open (empty) one left out.
inline std::vector<std::string> RecordedCommands(const Scene& scene) {
    std::vector<std::string> out;
    for (SceneNode* n = scene.head ? scene.head->next : nullptr; n; n = n->next)
        if (n->length > 0) out.emplace_back(n->View());
    return out;
}

}  // namespace qm::test
