#include "scene/scene.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qm {

namespace {

// A node and its text are one block. The raw operator new goes through the
// new-handler when memory runs out, as every other allocation of the program does.
SceneNode* AllocateNode(const uint8_t* text, uint32_t length) {
    void* block = ::operator new(sizeof(SceneNode) + length);
    auto* node = new (block) SceneNode{};
    node->length = length;
    if (length > 0) std::memcpy(node->Data(), text, length);
    return node;
}

void FreeNode(SceneNode* node) {
    node->~SceneNode();
    ::operator delete(node);
}

void FreeAll(Scene& scene) {
    SceneNode* node = scene.head;
    while (node) {
        SceneNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    scene.head = scene.current = scene.undoMark = scene.stopNode = nullptr;
}

// Gives a node new text of a different length: a new block takes its place in the list
// and in every pointer of the scene that named the old one.
SceneNode* ReplaceText(Scene& scene, SceneNode* old, const uint8_t* text, uint32_t length) {
    SceneNode* node = AllocateNode(text, length);
    node->next = old->next;
    node->prev = old->prev;
    if (node->prev) node->prev->next = node;
    if (node->next) node->next->prev = node;
    if (scene.head == old) scene.head = node;
    if (scene.current == old) scene.current = node;
    if (scene.undoMark == old) scene.undoMark = node;
    if (scene.stopNode == old) scene.stopNode = node;
    FreeNode(old);
    return node;
}

void MoveToLast(Scene& scene) {
    while (scene.current && scene.current->next) scene.current = scene.current->next;
}

void EmptyBuffer(CommandBuffer& buffer) {
    buffer.length = 0;
    buffer.overlong = false;
    buffer.overflowed = false;
}

}  // namespace

Scene::~Scene() { FreeAll(*this); }

size_t Scene::NodeCount() const {
    size_t count = 0;
    for (const SceneNode* n = head ? head->next : nullptr; n; n = n->next) ++count;
    return count;
}

size_t Scene::TextBytes() const {
    size_t bytes = 0;
    for (const SceneNode* n = head ? head->next : nullptr; n; n = n->next) bytes += n->length;
    return bytes;
}

SceneNode* Scene::Last() const {
    SceneNode* n = head;
    while (n && n->next) n = n->next;
    return n;
}

// --- buffer operations ----------------------------------------------------------------------

void AppendByte(CommandBuffer& buffer, uint8_t b) {
    if (buffer.overlong) return;
    if (buffer.length >= CommandBuffer::kBufferSize) {
        buffer.overflowed = true;
        return;
    }
    ++buffer.length;
    buffer.bytes[buffer.length] = b;
    buffer.cursor = buffer.length;
}

void AppendText(CommandBuffer& buffer, std::string_view text) {
    for (char c : text) AppendByte(buffer, static_cast<uint8_t>(c));
}

void AdvanceCursor(CommandBuffer& buffer) {
    // One past the end of the array is as far as it goes; reads there give 0.
    if (buffer.cursor <= CommandBuffer::kBufferSize) ++buffer.cursor;
}

uint8_t CurrentByte(const CommandBuffer& buffer) {
    if (buffer.cursor == 0 || buffer.cursor > CommandBuffer::kBufferSize) return 0;
    return buffer.bytes[buffer.cursor];
}

bool HasMore(const CommandBuffer& buffer) { return buffer.cursor <= buffer.length; }

// --- list operations ------------------------------------------------------------------------

void CommitBuffer(Scene& scene) {
    if (scene.buffer.overlong || !scene.current) return;
    SceneNode* node = scene.current;
    if (node->length == scene.buffer.length) {
        // Normalising can change bytes without changing the length ("!|cF " becoming
        // "!|c0F"): copy them over in place, no allocation needed.
        if (node->length > 0 && std::memcmp(node->Data(), scene.buffer.bytes + 1, node->length) != 0)
            std::memcpy(node->Data(), scene.buffer.bytes + 1, node->length);
        return;
    }
    ReplaceText(scene, node, scene.buffer.bytes + 1, scene.buffer.length);
}

void LoadBuffer(Scene& scene) {
    CommandBuffer& buffer = scene.buffer;
    const uint32_t nodeLength = scene.current ? scene.current->length : 0;
    const uint32_t copied = std::min(nodeLength, CommandBuffer::kBufferSize);
    if (copied > 0) std::memcpy(buffer.bytes + 1, scene.current->Data(), copied);
    buffer.overlong = nodeLength > CommandBuffer::kBufferSize;
    buffer.length = copied;
    if (copied > 0) buffer.cursor = 1;
    buffer.overflowed = false;
}

void OpenCommand(Scene& scene) {
    CommitBuffer(scene);
    SceneNode* c = scene.current;
    if (!c) return;
    SceneNode* n = AllocateNode(nullptr, 0);
    n->next = c->next;
    n->prev = c;
    if (c->next) c->next->prev = n;
    c->next = n;
    scene.buffer.length = 0;
    scene.buffer.overlong = false;
    scene.current = n;
}

void DeleteCurrent(Scene& scene) {
    SceneNode* gone = scene.current;
    if (!gone || gone == scene.head) return;
    SceneNode* before = gone->prev;
    SceneNode* after = gone->next;
    if (before) before->next = after;
    if (after) after->prev = before;
    scene.current = before;
    // The marks never point at freed memory: the undo mark moves on to what followed,
    // and the stop node is forgotten.
    if (scene.undoMark == gone) scene.undoMark = after;
    if (scene.stopNode == gone) scene.stopNode = nullptr;
    FreeNode(gone);
}

void MoveNext(Scene& scene) {
    CommitBuffer(scene);
    if (scene.current && scene.current->next) scene.current = scene.current->next;
    LoadBuffer(scene);
}

void MovePrevious(Scene& scene) {
    CommitBuffer(scene);
    if (scene.current && scene.current->prev && scene.current->prev != scene.head)
        scene.current = scene.current->prev;
    LoadBuffer(scene);
}

void Rewind(Scene& scene) {
    if (!scene.head) return;
    if (scene.head->next) {
        scene.current = scene.head->next;
        LoadBuffer(scene);
    } else {
        scene.current = scene.head;
        EmptyBuffer(scene.buffer);
    }
}

void CreateScene(Scene& scene) {
    FreeAll(scene);
    scene.head = AllocateNode(nullptr, 0);
    scene.current = scene.head;
    EmptyBuffer(scene.buffer);
    AppendText(scene.buffer, "-TOP-");
    OpenCommand(scene);
}

void ClearScene(Scene& scene) {
    MoveToLast(scene);
    while (scene.current && scene.current != scene.head) DeleteCurrent(scene);
    scene.undoMark = nullptr;
    scene.stopNode = nullptr;
}

void SetUndoMark(Scene& scene) { scene.undoMark = scene.current; }

void UndoToMark(Scene& scene) {
    if (!scene.undoMark || !scene.undoMark->prev) return;
    SceneNode* target = scene.undoMark->prev;
    MoveToLast(scene);
    while (scene.current && scene.current != target && scene.current != scene.head) DeleteCurrent(scene);
    scene.undoMark = target;
}

void StoreCurrent(Scene& scene, std::span<const uint8_t> text) {
    if (!scene.current) return;
    // A node's length is 32 bits; nothing loaded comes near that.
    const auto length = static_cast<uint32_t>(std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max()));
    ReplaceText(scene, scene.current, text.data(), length);
    LoadBuffer(scene);
}

}  // namespace qm
