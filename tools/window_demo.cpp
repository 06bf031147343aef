// qm-window-demo: opens the machine's window (or the headless back end, as chosen by
// QUILMAP_BACKEND), draws a test picture, shows the mouse cursor and waits for a key.
// Exit code 0 once a key was read or the window was closed. Used by the window tests.
#include <cstdio>
#include <cstring>

#include "platform/machine.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs("usage: qm-window-demo\n", help ? stdout : stderr);
        if (help) std::fputs("Opens the window, draws a test picture and waits for a key.\n", stdout);
        return help ? 0 : 2;
    }
    return qm::RunProgram([] {
        auto machine = qm::CreateMachine("qm-window-demo", "Quillmap window test");
        qm::GraphicsDevice& g = machine->gfx;
        g.InitGraph();
        // Left half red, right half yellow, a white frame and a line of text.
        g.SetFillStyle(qm::SolidFill, 4);
        g.Bar(0, 0, 319, 349);
        g.SetFillStyle(qm::SolidFill, 14);
        g.Bar(320, 0, 639, 349);
        g.SetColor(15);
        g.Rectangle(0, 0, 639, 349);
        g.SetColor(1);
        g.SetTextJustify(qm::CenterText, qm::CenterText);
        g.SetTextStyle(qm::TriplexFont, qm::HorizDir, 4);
        g.OutTextXY(320, 175, "Press a key");
        int buttons = 0;
        if (machine->MouseReset(buttons) == -1) machine->MouseShow();
        const int key = machine->ReadKey();
        std::printf("key %d\n", key);
        return 0;
    });
}
