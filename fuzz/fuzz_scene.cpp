// A .RIP file from the input, loaded and replayed headlessly as `quilmap --render`
// replays it, then saved (to memory) with the writer.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "context.h"
#include "fuzz/targets.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace qm::fuzz {

int FuzzScene(const uint8_t* data, size_t size) {
    ScopedEnvironment environment;
    Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx.settings.viewMode = true;
    ctx.settings.adlibInUse = false;
    ctx.renderOnly = true;
    // As a configuration naming an icon directory would: icons come from there (or the
    // empty program directory), never from wherever the fuzzer was started.
    ctx.settings.iconPath = IconDir().string() + "/";
    ctx.machine.gfx.InitGraph();
    CreateScene(ctx.scene);

    LoadSceneFromBytes(ctx.scene, std::span<const uint8_t>(data, size));
    try {
        Replay(ctx);
    } catch (const ProgramExit&) {
        // The program would end here; what was drawn so far stands.
    }
    QM_FUZZ_CHECK(ctx.scene.buffer.length <= CommandBuffer::kBufferSize);

    // The writer, at a line length and clearing flags the input's size picks.
    const int lineLength = 39 + static_cast<int>(size % 162);
    const auto flags = static_cast<uint8_t>(size % 8);
    const std::string saved = SceneFileBytes(ctx.scene, flags, lineLength);
    // Nothing is dropped: every saved command (all but the open one at the end, unless it
    // is the only one) is in the file, less the "!" of a command packed after another on
    // its line; only the clearing commands ("*", "E", "e", "1K") may be left to the
    // file's prefix, which does their work.
    size_t commandBytes = 0;
    for (const SceneNode* n = ctx.scene.head->next; n; n = n->next) {
        if (!n->next && n != ctx.scene.head->next) break;
        const std::string_view c = n->View();
        const bool rip = c.size() >= 2 && c[0] == '!' && c[1] == '|';
        const bool clearing = rip && ((c.size() >= 3 && (c[2] == '*' || c[2] == 'E' || c[2] == 'e')) ||
                                      (c.size() >= 4 && c[2] == '1' && c[3] == 'K'));
        if (!clearing) commandBytes += rip ? c.size() - 1 : c.size();
    }
    QM_FUZZ_CHECK(saved.size() >= commandBytes);
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzScene)
