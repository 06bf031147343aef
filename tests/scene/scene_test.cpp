// The scene list and its command buffer: building, moving, inserting, deleting, undo,
// the buffer's limits, commands longer than the buffer, and the one-block node layout.
// Every test checks that the links still agree in both directions after it is done.
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// Views the characters of s as unsigned bytes without copying, which is the span type StoreCurrent
// takes, so the view is only usable while s's storage lives.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The texts of the nodes after the head, in order.
std::vector<std::string> Texts(const Scene& scene) {
    std::vector<std::string> out;
    // Starts after the head, so "-TOP-" never appears, but the open command's node does, which is
    // why most expected lists end in an empty string.
    for (const SceneNode* n = scene.head->next; n; n = n->next) out.emplace_back(n->View());
    return out;
}

// Every next has the matching prev, the head has no prev, and the scene's pointers
// name nodes of the list.
void ExpectConsistent(const Scene& scene) {
    ASSERT_NE(scene.head, nullptr);
    EXPECT_EQ(scene.head->prev, nullptr);
    // A null mark or stop node counts as found, because both may be unset, while current must
    // always name a node, the head included.
    bool currentFound = false, markFound = scene.undoMark == nullptr, stopFound = scene.stopNode == nullptr;
    // The walk starts at the head itself, so a current, mark or stop node sitting on the head
    // passes.
    for (const SceneNode* n = scene.head; n; n = n->next) {
        if (n->next) {
            EXPECT_EQ(n->next->prev, n);
        }
        currentFound |= n == scene.current;
        markFound |= n == scene.undoMark;
        stopFound |= n == scene.stopNode;
    }
    EXPECT_TRUE(currentFound);
    EXPECT_TRUE(markFound);
    EXPECT_TRUE(stopFound);
}

// Captures a command the way the editor does: text into the open command, then a new
// open command after it.
void Add(Scene& scene, std::string_view text) {
    // The text lands in the buffer only; OpenCommand then commits it into the current node before
    // inserting the new empty node after it and making that current, so the order of the two calls
    // matters.
    AppendText(scene.buffer, text);
    OpenCommand(scene);
}

// A scene of "A", "BB", "CCC" and the empty open command, current.
class SceneListTest : public ::testing::Test {
protected:
    // Afterwards the list is head, "A", "BB", "CCC", empty, with current on the empty last node
    // and the buffer empty.
    void SetUp() override {
        CreateScene(scene);
        Add(scene, "A");
        Add(scene, "BB");
        Add(scene, "CCC");
    }
    // Runs after every fixture test, so those tests need not check the links themselves.
    void TearDown() override { ExpectConsistent(scene); }

    // Counts from the first node after the head, so Nth(0) is "A" in a fresh fixture; there is no
    // bounds check, and an index past the end follows a null next.
    SceneNode* Nth(size_t i) {
        SceneNode* n = scene.head->next;
        while (i-- > 0) n = n->next;
        return n;
    }

    Scene scene;
};

// NodeCount and TextBytes leave the head out, so the open command alone gives a count of 1 and 0
// bytes.
TEST(SceneCreate, NewSceneIsHeadAndOneEmptyOpenCommand) {
    Scene scene;
    CreateScene(scene);
    ASSERT_NE(scene.head, nullptr);
    EXPECT_EQ(scene.head->View(), "-TOP-");
    EXPECT_EQ(scene.NodeCount(), 1u);
    EXPECT_EQ(scene.TextBytes(), 0u);
    EXPECT_EQ(scene.current, scene.head->next);
    EXPECT_EQ(scene.current->prev, scene.head);
    EXPECT_EQ(scene.current->next, nullptr);
    EXPECT_EQ(scene.current->length, 0u);
    EXPECT_EQ(scene.Last(), scene.current);
    EXPECT_EQ(scene.buffer.length, 0u);
    EXPECT_FALSE(scene.buffer.overlong);
    EXPECT_EQ(scene.undoMark, nullptr);
    EXPECT_EQ(scene.stopNode, nullptr);
    ExpectConsistent(scene);
}

TEST(SceneCreate, CreatingAgainReplacesAUsedScene) {
    Scene scene;
    CreateScene(scene);
    Add(scene, "one");
    SetUndoMark(scene);
    scene.stopNode = scene.current;
    // 6000 bytes is more than kBufferSize, so storing it sets overlong, which CreateScene must
    // then clear along with the mark and stop node.
    std::string longText(6000, 'x');
    StoreCurrent(scene, Bytes(longText));
    ASSERT_TRUE(scene.buffer.overlong);

    CreateScene(scene);
    EXPECT_EQ(scene.head->View(), "-TOP-");
    EXPECT_EQ(scene.NodeCount(), 1u);
    EXPECT_EQ(scene.undoMark, nullptr);
    EXPECT_EQ(scene.stopNode, nullptr);
    EXPECT_FALSE(scene.buffer.overlong);
    EXPECT_EQ(scene.buffer.length, 0u);
    ExpectConsistent(scene);
}

// Without CreateScene the head is null, and the count, byte total and Last still answer without
// touching a node.
TEST(SceneCreate, EmptySceneObjectHasNoNodes) {
    Scene scene;
    EXPECT_EQ(scene.NodeCount(), 0u);
    EXPECT_EQ(scene.TextBytes(), 0u);
    EXPECT_EQ(scene.Last(), nullptr);
}

TEST_F(SceneListTest, CapturedCommandsAreCommittedInOrder) {
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
    EXPECT_EQ(scene.NodeCount(), 4u);
    // 1 + 2 + 3 = 6, so the head's five bytes of "-TOP-" are not counted.
    EXPECT_EQ(scene.TextBytes(), 6u);
    EXPECT_EQ(scene.current, scene.Last());
}

// Buffer positions start at 1, so a cursor of 1 is the first byte; Rewind loads the node after the
// head, not the head.
TEST_F(SceneListTest, RewindLoadsTheFirstCommand) {
    Rewind(scene);
    EXPECT_EQ(scene.current, Nth(0));
    EXPECT_EQ(scene.buffer.View(), "A");
    EXPECT_EQ(scene.buffer.cursor, 1u);
    EXPECT_FALSE(scene.buffer.overlong);
}

TEST_F(SceneListTest, MovePreviousOnTheFirstCommandStaysAndReloads) {
    Rewind(scene);
    SceneNode* first = scene.current;
    // Moves the cursor from 1 to 3 so that the reload's reset back to 1 is visible.
    AdvanceCursor(scene.buffer);
    AdvanceCursor(scene.buffer);
    scene.buffer.overflowed = true;
    // On the first command there is no earlier command to move to, so the head is never reached;
    // the node is reloaded, resetting the cursor and clearing overflowed.
    MovePrevious(scene);
    EXPECT_EQ(scene.current, first);
    EXPECT_NE(scene.current, scene.head);
    EXPECT_EQ(scene.buffer.View(), "A");
    EXPECT_EQ(scene.buffer.cursor, 1u);
    EXPECT_FALSE(scene.buffer.overflowed);
}

TEST_F(SceneListTest, MoveNextOnTheLastCommandStaysAndReloads) {
    // Replaces the empty open command's text, so the last node holds "DDDD" and the buffer is
    // loaded from it.
    StoreCurrent(scene, Bytes("DDDD"));
    SceneNode* last = scene.current;
    AdvanceCursor(scene.buffer);
    AdvanceCursor(scene.buffer);
    MoveNext(scene);
    EXPECT_EQ(scene.current, last);
    EXPECT_EQ(scene.current->next, nullptr);
    EXPECT_EQ(scene.buffer.View(), "DDDD");
    EXPECT_EQ(scene.buffer.cursor, 1u);
}

// The forward loop stops on the node whose next is null; three MovePrevious calls from the empty
// node then give "CCC", "BB" and "A", and walking leaves the texts unchanged.
TEST_F(SceneListTest, WalkingForwardAndBackVisitsEveryCommand) {
    Rewind(scene);
    std::vector<std::string> forward{std::string(scene.buffer.View())};
    while (scene.current->next) {
        MoveNext(scene);
        forward.emplace_back(scene.buffer.View());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"A", "BB", "CCC", ""}));
    std::vector<std::string> back;
    for (int i = 0; i < 3; ++i) {
        MovePrevious(scene);
        back.emplace_back(scene.buffer.View());
    }
    EXPECT_EQ(back, (std::vector<std::string>{"CCC", "BB", "A"}));
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, LoadingAnEmptyNodeKeepsTheCursor) {
    Rewind(scene);
    MoveNext(scene);
    MoveNext(scene);
    AdvanceCursor(scene.buffer);
    AdvanceCursor(scene.buffer);
    // Loading "CCC" set the cursor to 1, and two advances make 3.
    ASSERT_EQ(scene.buffer.cursor, 3u);
    MoveNext(scene);  // onto the empty open command
    // Loading an empty node empties the buffer but, unlike a non-empty load, does not reset the
    // cursor, so HasMore is false at 3 > 0.
    EXPECT_EQ(scene.buffer.length, 0u);
    EXPECT_EQ(scene.buffer.cursor, 3u);
    EXPECT_FALSE(HasMore(scene.buffer));
}

TEST_F(SceneListTest, OpenCommandInTheMiddleInsertsAfterCurrent) {
    Rewind(scene);
    MoveNext(scene);  // "BB"
    SceneNode* bb = scene.current;
    // Commits "BB" unchanged, then links a new empty node between "BB" and "CCC".
    OpenCommand(scene);
    SceneNode* inserted = scene.current;
    EXPECT_EQ(inserted->prev, bb);
    EXPECT_EQ(bb->next, inserted);
    EXPECT_EQ(scene.buffer.length, 0u);
    AppendText(scene.buffer, "XY");
    // Moving commits the buffer into the current node before loading the next one, which is how
    // "XY" reaches the inserted node.
    MoveNext(scene);
    EXPECT_EQ(scene.buffer.View(), "CCC");
    EXPECT_EQ(scene.current->prev->View(), "XY");
    MovePrevious(scene);
    EXPECT_EQ(scene.buffer.View(), "XY");
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "XY", "CCC", ""}));
}

TEST_F(SceneListTest, OpenCommandLeavesTheCursorAlone) {
    Rewind(scene);
    MoveNext(scene);
    AdvanceCursor(scene.buffer);
    OpenCommand(scene);
    // One advance from 1 gave 2, and opening a command empties the buffer but keeps that cursor.
    EXPECT_EQ(scene.buffer.cursor, 2u);
    EXPECT_EQ(scene.buffer.length, 0u);
}

TEST_F(SceneListTest, DeletingTheLastNodeLeavesItsPredecessorLast) {
    SceneNode* ccc = Nth(2);
    // The open command is current and last; deleting it makes "CCC" both current and last.
    DeleteCurrent(scene);
    EXPECT_EQ(scene.current, ccc);
    EXPECT_EQ(ccc->next, nullptr);
    EXPECT_EQ(scene.Last(), ccc);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC"}));
}

TEST_F(SceneListTest, DeletingInTheMiddleRelinksBothSides) {
    Rewind(scene);
    MoveNext(scene);  // "BB"
    const std::string before(scene.buffer.View());
    DeleteCurrent(scene);
    // The predecessor "A" becomes current, and after the deletion Nth(1) is "CCC".
    EXPECT_EQ(scene.current, Nth(0));
    EXPECT_EQ(Nth(0)->next, Nth(1));
    EXPECT_EQ(Nth(1)->prev, Nth(0));
    EXPECT_EQ(scene.buffer.View(), before);  // the buffer is not touched
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "CCC", ""}));
}

TEST_F(SceneListTest, DeletingAtTheHeadDoesNothing) {
    scene.current = scene.head;
    // The head can never be deleted, so DeleteCurrent on it changes nothing.
    DeleteCurrent(scene);
    EXPECT_EQ(scene.current, scene.head);
    EXPECT_EQ(scene.head->View(), "-TOP-");
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, UndoToAMarkOnTheFirstCommandRemovesEverything) {
    scene.undoMark = Nth(0);
    // Everything from the mark to the end is removed; with the mark on the first command that is
    // every node, and both current and the mark fall back to the head.
    UndoToMark(scene);
    EXPECT_EQ(scene.NodeCount(), 0u);
    EXPECT_EQ(scene.current, scene.head);
    EXPECT_EQ(scene.undoMark, scene.head);
    EXPECT_EQ(scene.head->next, nullptr);
    EXPECT_EQ(scene.head->View(), "-TOP-");
}

TEST(SceneUndo, UndoRemovesTheMarkedCommandAndWhatFollows) {
    Scene fresh;
    CreateScene(fresh);
    Add(fresh, "A");
    // The mark is set on the node that is current now; the next Add commits "B" into that same
    // node.
    SetUndoMark(fresh);  // on the open command that becomes "B"
    Add(fresh, "B");
    Add(fresh, "C");
    // Removes "B", "C" and the open command; current and the mark both move to "A", the node
    // before the old mark.
    UndoToMark(fresh);
    EXPECT_EQ(Texts(fresh), (std::vector<std::string>{"A"}));
    EXPECT_EQ(fresh.current, fresh.head->next);
    EXPECT_EQ(fresh.undoMark, fresh.head->next);
    ExpectConsistent(fresh);
}

TEST_F(SceneListTest, UndoWithoutAMarkChangesNothing) {
    ASSERT_EQ(scene.undoMark, nullptr);
    SceneNode* current = scene.current;
    UndoToMark(scene);
    EXPECT_EQ(scene.current, current);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, UndoWithTheMarkOnTheHeadChangesNothing) {
    scene.undoMark = scene.head;
    // A mark on the head removes nothing and stays where it is.
    UndoToMark(scene);
    EXPECT_EQ(scene.undoMark, scene.head);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, DeletingTheMarkedNodeMovesTheMarkToItsSuccessor) {
    Rewind(scene);
    MoveNext(scene);  // "BB"
    SetUndoMark(scene);
    SceneNode* ccc = Nth(2);
    // Deleting the marked node moves the mark to its successor "CCC" rather than clearing it.
    DeleteCurrent(scene);
    EXPECT_EQ(scene.undoMark, ccc);
    // Undo now removes "CCC" and the empty node, then sets current and the mark to "A".
    UndoToMark(scene);  // back to before "CCC"
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A"}));
    EXPECT_EQ(scene.undoMark, Nth(0));
    EXPECT_EQ(scene.current, Nth(0));
}

TEST_F(SceneListTest, DeletingTheMarkedLastNodeClearsTheMark) {
    SetUndoMark(scene);  // the open command, last
    // The marked node has no successor, so the mark is cleared and the following undo does
    // nothing.
    DeleteCurrent(scene);
    EXPECT_EQ(scene.undoMark, nullptr);
    UndoToMark(scene);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC"}));
}

TEST_F(SceneListTest, DeletingTheStopNodeClearsIt) {
    Rewind(scene);
    MoveNext(scene);
    scene.stopNode = scene.current;
    MoveNext(scene);
    // Current is "CCC"; deleting it makes "BB" current again, and "BB" is now Nth(1).
    DeleteCurrent(scene);  // not the stop node
    EXPECT_EQ(scene.stopNode, Nth(1));
    // Unlike the undo mark, a deleted stop node is cleared, not moved to its successor.
    DeleteCurrent(scene);
    EXPECT_EQ(scene.stopNode, nullptr);
}

TEST_F(SceneListTest, ClearSceneKeepsOnlyTheHead) {
    Rewind(scene);
    SetUndoMark(scene);
    scene.stopNode = Nth(1);
    // Removes every node after the head and clears the mark and stop node, leaving current on the
    // head.
    ClearScene(scene);
    EXPECT_EQ(scene.NodeCount(), 0u);
    EXPECT_EQ(scene.current, scene.head);
    EXPECT_EQ(scene.head->next, nullptr);
    EXPECT_EQ(scene.head->View(), "-TOP-");
    EXPECT_EQ(scene.undoMark, nullptr);
    EXPECT_EQ(scene.stopNode, nullptr);
}

TEST_F(SceneListTest, CommitReallocationKeepsEveryPointerOnTheNewBlock) {
    Rewind(scene);
    MoveNext(scene);  // "BB"
    SetUndoMark(scene);
    scene.stopNode = scene.current;
    SceneNode* a = Nth(0);
    SceneNode* ccc = Nth(2);
    // "BB" plus these 18 characters gives 20 bytes, longer than the committed node, so the commit
    // must give it a new block.
    AppendText(scene.buffer, "-and-a-longer-tail");
    CommitBuffer(scene);
    SceneNode* grown = scene.current;
    EXPECT_EQ(grown->View(), "BB-and-a-longer-tail");
    // Current, the mark, the stop node and both neighbours' links must all follow the new block;
    // the neighbours themselves keep their addresses.
    EXPECT_EQ(scene.undoMark, grown);
    EXPECT_EQ(scene.stopNode, grown);
    EXPECT_EQ(a->next, grown);
    EXPECT_EQ(ccc->prev, grown);
    EXPECT_EQ(grown->prev, a);
    EXPECT_EQ(grown->next, ccc);
}

TEST_F(SceneListTest, CommitOfAnUnchangedLengthLeavesTheNode) {
    Rewind(scene);
    MoveNext(scene);
    SceneNode* bb = scene.current;
    // The length is unchanged at 2, so the node keeps its address.
    CommitBuffer(scene);
    EXPECT_EQ(scene.current, bb);
    EXPECT_EQ(bb->View(), "BB");
}

TEST_F(SceneListTest, StoringIntoTheHeadMovesTheHeadPointer) {
    scene.current = scene.head;
    // A longer text gives the head a new block, so scene.head itself has to be updated along with
    // the next node's prev link.
    StoreCurrent(scene, Bytes("-TOP-AGAIN-"));
    EXPECT_EQ(scene.head, scene.current);
    EXPECT_EQ(scene.head->View(), "-TOP-AGAIN-");
    EXPECT_EQ(scene.head->next->prev, scene.head);
    EXPECT_EQ(scene.buffer.View(), "-TOP-AGAIN-");
}

TEST_F(SceneListTest, StoreCurrentReplacesTextAndReloads) {
    Rewind(scene);
    StoreCurrent(scene, Bytes("replaced"));
    EXPECT_EQ(scene.current->View(), "replaced");
    EXPECT_EQ(scene.buffer.View(), "replaced");
    EXPECT_EQ(scene.buffer.cursor, 1u);
    // An empty span leaves a zero-length node and an empty buffer, which is why the first text is
    // now "".
    StoreCurrent(scene, {});
    EXPECT_EQ(scene.current->length, 0u);
    EXPECT_EQ(scene.buffer.length, 0u);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, OverlongCommandIsKeptWhole) {
    Rewind(scene);
    MoveNext(scene);  // "BB"
    std::string longText(6000, 'L');
    // Distinct bytes placed inside the text and at its very end make any lost or cut tail show up
    // in the whole-text comparisons below.
    longText.replace(4998, 4, "0F  ");
    longText.back() = 'E';
    StoreCurrent(scene, Bytes(longText));
    EXPECT_TRUE(scene.buffer.overlong);
    // Only the first kBufferSize bytes are loaded, and overlong marks that the node holds more.
    EXPECT_EQ(scene.buffer.length, CommandBuffer::kBufferSize);
    EXPECT_EQ(scene.buffer.View(), std::string_view(longText).substr(0, CommandBuffer::kBufferSize));

    // While overlong is set an appended byte is dropped without setting overflowed.
    AppendByte(scene.buffer, 'Z');
    EXPECT_EQ(scene.buffer.length, CommandBuffer::kBufferSize);
    EXPECT_FALSE(scene.buffer.overflowed);
    scene.buffer.length = 10;  // even a shortened buffer does not reach the node
    CommitBuffer(scene);
    EXPECT_EQ(scene.current->View(), longText);

    // Loading a node that fits clears overlong, and coming back to the long node sets it again.
    MoveNext(scene);
    EXPECT_FALSE(scene.buffer.overlong);
    EXPECT_EQ(scene.buffer.View(), "CCC");
    MovePrevious(scene);
    EXPECT_TRUE(scene.buffer.overlong);
    MovePrevious(scene);
    EXPECT_EQ(scene.buffer.View(), "A");
    MoveNext(scene);
    EXPECT_EQ(scene.current->View(), longText);
    // "A", the 6000-byte text and "CCC" give 6004, with the empty open command adding nothing.
    EXPECT_EQ(scene.TextBytes(), 1u + 6000u + 3u);
}

TEST_F(SceneListTest, RewindDropsUncommittedBytes) {
    AppendText(scene.buffer, "never kept");
    // Rewind loads without committing first, so the open command stays empty and the appended text
    // is lost.
    Rewind(scene);
    EXPECT_EQ(scene.buffer.View(), "A");
    EXPECT_EQ(scene.Last()->length, 0u);
    EXPECT_EQ(Texts(scene), (std::vector<std::string>{"A", "BB", "CCC", ""}));
}

TEST_F(SceneListTest, RewindOfAnEmptySceneEmptiesTheBufferOnTheHead) {
    scene.undoMark = Nth(0);
    UndoToMark(scene);
    ASSERT_EQ(scene.NodeCount(), 0u);
    AppendText(scene.buffer, "left over");
    scene.buffer.overlong = true;
    // With no node after the head there is nothing to load, so current stays on the head, the
    // buffer is emptied, overlong is cleared and "-TOP-" is not loaded.
    Rewind(scene);
    EXPECT_EQ(scene.current, scene.head);
    EXPECT_EQ(scene.buffer.length, 0u);
    EXPECT_FALSE(scene.buffer.overlong);
    EXPECT_EQ(scene.head->View(), "-TOP-");
}

TEST(SceneBuffer, TheLastPositionFillsAndTheNextByteIsRefused) {
    Scene scene;
    CommandBuffer& b = scene.buffer;
    // Fills positions 1 to kBufferSize, the byte at position i being 'a' + i % 26, so position 1
    // holds 'b' and position 26 holds 'a'.
    for (uint32_t i = 1; i <= CommandBuffer::kBufferSize; ++i) AppendByte(b, static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(b.length, CommandBuffer::kBufferSize);
    EXPECT_EQ(b.cursor, CommandBuffer::kBufferSize);
    EXPECT_FALSE(b.overflowed);
    // The byte array has a slot at index kBufferSize, which holds the last position.
    const uint8_t last = b.bytes[CommandBuffer::kBufferSize];
    EXPECT_EQ(last, static_cast<uint8_t>('a' + CommandBuffer::kBufferSize % 26));

    // One byte more than fits sets overflowed and is dropped, leaving length, cursor and the last
    // stored byte unchanged; overlong stays false.
    AppendByte(b, '!');
    EXPECT_TRUE(b.overflowed);
    EXPECT_EQ(b.length, CommandBuffer::kBufferSize);
    EXPECT_EQ(b.cursor, CommandBuffer::kBufferSize);
    EXPECT_EQ(b.bytes[CommandBuffer::kBufferSize], last);
    EXPECT_FALSE(b.overlong);
}

TEST(SceneBuffer, AFullBufferIsCommittedWhole) {
    Scene scene;
    CreateScene(scene);
    const std::string full(CommandBuffer::kBufferSize, 'q');
    AppendText(scene.buffer, full);
    AppendText(scene.buffer, "extra");
    EXPECT_TRUE(scene.buffer.overflowed);
    // Exactly kBufferSize bytes are committed and the refused "extra" never reaches the node.
    OpenCommand(scene);
    EXPECT_EQ(scene.head->next->View(), full);
    // Reloading a node of exactly kBufferSize bytes fills the buffer without setting overlong, and
    // the load clears overflowed.
    MovePrevious(scene);
    EXPECT_FALSE(scene.buffer.overlong);
    EXPECT_FALSE(scene.buffer.overflowed);
    EXPECT_EQ(scene.buffer.length, CommandBuffer::kBufferSize);
}

TEST(SceneBuffer, CursorReadsStayInsideTheArray) {
    CommandBuffer b;
    // Position 0 holds no text byte, so reading at cursor 0 gives 0.
    EXPECT_EQ(CurrentByte(b), 0);  // cursor 0
    AppendText(b, "XYZ");
    b.cursor = 2;
    EXPECT_EQ(CurrentByte(b), 'Y');
    EXPECT_TRUE(HasMore(b));
    // The cursor is past the three bytes of "XYZ", so HasMore is false.
    b.cursor = 4;
    EXPECT_FALSE(HasMore(b));
    EXPECT_EQ(CurrentByte(b), 0);  // past length: whatever the array holds there, here 0

    b.cursor = CommandBuffer::kBufferSize;
    AdvanceCursor(b);
    // From kBufferSize one advance reaches kBufferSize + 1, and later advances stop there.
    EXPECT_EQ(b.cursor, CommandBuffer::kBufferSize + 1);
    EXPECT_EQ(CurrentByte(b), 0);
    AdvanceCursor(b);
    EXPECT_EQ(b.cursor, CommandBuffer::kBufferSize + 1);
    EXPECT_EQ(CurrentByte(b), 0);
}

TEST(SceneBuffer, CurrentByteDoesNotLookAtLength) {
    CommandBuffer b;
    AppendText(b, "ABCD");
    // Shortening the length leaves the bytes after it in the array.
    b.length = 2;
    b.cursor = 4;
    // CurrentByte reads the array at the cursor whatever the length is, while HasMore compares the
    // two, here 4 against 2.
    EXPECT_EQ(CurrentByte(b), 'D');
    EXPECT_FALSE(HasMore(b));
}

TEST(SceneMemory, ANodeIsItsHeaderFollowedByItsText) {
    // The header is at most 24 bytes, and the text starts right after it in the same block, at
    // node + 1.
    EXPECT_LE(sizeof(SceneNode), 24u);
    Scene scene;
    CreateScene(scene);
    const std::string text = "!|L00001122";
    StoreCurrent(scene, Bytes(text));
    SceneNode* node = scene.current;
    EXPECT_EQ(node->Data(), reinterpret_cast<uint8_t*>(node + 1));
    EXPECT_EQ(node->length, text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(node + 1), text.size()), text);
    EXPECT_EQ(node->Text().size(), text.size());
    // The head uses the same layout, with "-TOP-" stored after its header.
    EXPECT_EQ(scene.head->Data(), reinterpret_cast<uint8_t*>(scene.head + 1));
    EXPECT_EQ(scene.head->View(), "-TOP-");
}

}  // namespace
}  // namespace qm
