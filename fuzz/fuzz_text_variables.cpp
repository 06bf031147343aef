// Text variables expanded in arbitrary texts, on a clock and a text window (set by a
// replayed text window command) the input chooses. renderOnly is on, so the sound
// variables play nothing.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "context.h"
#include "fuzz/targets.h"
#include "objects/text_variables.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace qm::fuzz {

int FuzzTextVariables(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // The first bytes: the moment the virtual clock starts at, in the range the
    // QUILMAP_CLOCK setting accepts, and the state of the text window.
    DateTime start;
    start.year = 1980 + in.U8() % 120;
    start.month = 1 + in.U8() % 12;
    start.day = 1 + in.U8() % 31;
    start.hour = in.U8() % 24;
    start.minute = in.U8() % 60;
    start.second = in.U8() % 60;
    const uint8_t flags = in.U8();
    // A text window command's parameters, replayed first when flags asks for it.
    const std::string window = "!|w" + in.Take(10) + "\r\n";
    std::string text = in.Take(255);

    ScopedEnvironment environment;
    Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, start)));
    ctx.settings.adlibInUse = (flags & 1) != 0;
    ctx.settings.viewMode = true;
    ctx.renderOnly = true;
    ctx.machine.gfx.InitGraph();
    CreateScene(ctx.scene);
    try {
        if (flags & 4) {
            LoadSceneFromBytes(ctx.scene, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(window.data()),
                                                                   window.size()));
            Replay(ctx);
        }
        ctx.playbackMode = (flags & 2) != 0;
        ExpandTextVariables(ctx, text);
    } catch (const ProgramExit&) {
    }
    QM_FUZZ_CHECK(text.size() <= 255);
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzTextVariables)
