// The command buffer and its MegaNum readers driven by the input: a command of any
// length stored in the current node, then a sequence of reads, cursor moves, appends and
// normalisations, with the buffer's invariants checked after each step.
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm::fuzz {

namespace {

constexpr uint32_t kSize = CommandBuffer::kBufferSize;

void CheckBuffer(const Scene& scene, bool overlong, uint32_t nodeLength) {
    const CommandBuffer& b = scene.buffer;
    QM_FUZZ_CHECK(b.length <= kSize);
    QM_FUZZ_CHECK(b.overlong == overlong);
    // A command longer than the buffer is never cut: nothing written to the buffer while
    // it shows one reaches the node.
    if (overlong) QM_FUZZ_CHECK(scene.current->length == nodeLength);
}

}  // namespace

int FuzzMeganum(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // The layout: the length of the operation list, the operations, then the command,
    // repeated a number of times (so that commands longer than the buffer need no long
    // input).
    const size_t opBytes = in.U8();
    const std::string ops = in.Take(opBytes);
    const unsigned repeat = 1u + in.U8() % 16;
    const std::string once = in.Rest();
    std::string command;
    for (unsigned i = 0; i < repeat; ++i) command += once;

    Scene scene;
    CreateScene(scene);
    StoreCurrent(scene, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(command.data()), command.size()));
    const bool overlong = command.size() > kSize;
    const auto nodeLength = static_cast<uint32_t>(command.size());
    QM_FUZZ_CHECK(scene.buffer.length == (overlong ? kSize : nodeLength));
    QM_FUZZ_CHECK(scene.buffer.View() == std::string_view(command).substr(0, scene.buffer.length));
    scene.buffer.cursor = 0;
    CheckBuffer(scene, overlong, nodeLength);

    Bytes op(reinterpret_cast<const uint8_t*>(ops.data()), ops.size());
    CommandBuffer& b = scene.buffer;
    while (!op.Empty()) {
        const uint32_t before = b.cursor;
        switch (op.U8() % 14) {
            case 0: {
                const uint16_t v = ReadMega2(b);
                QM_FUZZ_CHECK(v <= 1295);
                break;
            }
            case 1:
                ReadMega4(b);
                break;
            case 2:
                AdvanceCursor(b);
                QM_FUZZ_CHECK(b.cursor == (before <= kSize ? before + 1 : before));
                break;
            case 3: {
                const uint8_t c = CurrentByte(b);
                if (b.cursor >= 1 && b.cursor <= kSize) QM_FUZZ_CHECK(c == b.bytes[b.cursor]);
                else QM_FUZZ_CHECK(c == 0);
                break;
            }
            case 4:
                QM_FUZZ_CHECK(HasMore(b) == (b.cursor <= b.length));
                break;
            case 5:
                b.cursor = op.U32();  // anywhere at all
                break;
            case 6:
                b.cursor = op.U16() % (kSize + 3);  // anywhere near the buffer
                break;
            case 7:
                NormaliseLastParam(scene, op.U16(), true);
                break;
            case 8:
                NormaliseLastParam(scene, op.U16(), false);
                break;
            case 9:
                AppendMega2(b, op.U16());
                break;
            case 10:
                AppendMega4(b, op.U16());
                break;
            case 11: {
                const uint8_t v = op.U8();
                AppendLastMega(b, v, (v & 1) != 0);
                break;
            }
            case 12:
                AppendByte(b, op.U8());
                break;
            default:
                // Written back and read again: the node shows what the buffer held.
                CommitBuffer(scene);
                LoadBuffer(scene);
                if (!overlong) QM_FUZZ_CHECK(scene.current->View() == b.View());
                b.cursor = 0;
                break;
        }
        CheckBuffer(scene, overlong, nodeLength);
    }

    // The encodings read back as written.
    const uint16_t v = static_cast<uint16_t>(size * 2654435761u);
    QM_FUZZ_CHECK(DecodeMega4(EncodeMega4(v)) == v);
    QM_FUZZ_CHECK(DecodeMega2(EncodeMega2(v % 1296u)) == v % 1296u);
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzMeganum)
