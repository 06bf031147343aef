// The scene: the ordered list of RIPscrip commands whose replay draws the picture, and
// the command buffer through which every command is read and written.
//
// The list runs from a head sentinel ("-TOP-", never replayed, saved or deleted) through
// the commands in replay order to the open command, the last node, which the editor is
// building. The current node is copied into the command buffer; command functions read
// parameters from the buffer (replay) or append to it (capture); the buffer is written
// back into the node when the current node changes.
//
// A node holds its command text in the same allocation as its links, exactly as long as
// the text, so a scene costs the bytes of its commands plus a small fixed amount a node.
//
// Commands longer than the buffer (a very long line in a loaded file) are kept whole in
// their node: the buffer then shows the first kBufferSize bytes read-only, and nothing
// written to it while it does reaches the node, so such a command is never cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

struct SceneNode {
    SceneNode* next = nullptr;
    SceneNode* prev = nullptr;
    uint32_t length = 0;  // bytes of text, which follow the node in its allocation

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    std::span<const uint8_t> Text() const { return {Data(), length}; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data()), length}; }
};

struct CommandBuffer {
    static constexpr uint32_t kBufferSize = 5000;

    // Positions 1 to kBufferSize hold the text; bytes[0] is unused.
    uint8_t bytes[kBufferSize + 1] = {};
    uint32_t length = 0;  // bytes in use
    uint32_t cursor = 0;  // the position of the byte last consumed
    // The current node is longer than the buffer: the buffer shows its beginning and
    // nothing appended or changed is written back.
    bool overlong = false;
    // A byte was refused because the buffer was full.
    bool overflowed = false;

    std::string_view View() const { return {reinterpret_cast<const char*>(bytes + 1), length}; }
};

class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneNode* head = nullptr;
    SceneNode* current = nullptr;
    SceneNode* undoMark = nullptr;
    SceneNode* stopNode = nullptr;
    CommandBuffer buffer;

    // Number of nodes after the head, and the bytes of text they hold (for tests and
    // the memory figures).
    size_t NodeCount() const;
    size_t TextBytes() const;
    SceneNode* Last() const;
};

// --- buffer operations (no effect on the list) ------------------------------------------
// AppendByte refuses a byte when the buffer is full (and sets overflowed), and ignores
// every byte while the buffer shows an overlong node.
void AppendByte(CommandBuffer& buffer, uint8_t b);
void AppendText(CommandBuffer& buffer, std::string_view text);
void AdvanceCursor(CommandBuffer& buffer);
uint8_t CurrentByte(const CommandBuffer& buffer);
bool HasMore(const CommandBuffer& buffer);

// --- list operations ------------------------------------------------------------------------
void CommitBuffer(Scene& scene);
void LoadBuffer(Scene& scene);
void OpenCommand(Scene& scene);
void DeleteCurrent(Scene& scene);
void MoveNext(Scene& scene);
void MovePrevious(Scene& scene);
void Rewind(Scene& scene);
void CreateScene(Scene& scene);
void ClearScene(Scene& scene);
void SetUndoMark(Scene& scene);
void UndoToMark(Scene& scene);

// Stores text as the current node's contents directly, whatever its length (loading a
// file); the buffer is then reloaded from the node.
void StoreCurrent(Scene& scene, std::span<const uint8_t> text);

}  // namespace qm
