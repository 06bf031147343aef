// MegaNums: the digit table, two- and four-digit encoding and decoding with their
// wrap-arounds, reading parameters from the command buffer (a one-digit last parameter
// included), appending them, and putting a command's last parameter into the form the
// compactParams setting asks for.
#include "scene/meganum.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm {
namespace {

// Views the string's bytes as unsigned bytes without copying, so the span is only good while the
// string behind it lives.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A buffer holding text with the cursor on position `cursor` (the byte last read).
CommandBuffer BufferWith(std::string_view text, uint32_t cursor) {
    CommandBuffer b;
    AppendText(b, text);
    // Positions count from one, so with "!|c..." a cursor of 3 sits on the 'c', and reading starts
    // at the byte after it.
    b.cursor = cursor;
    return b;
}

// Checks all 256 byte values. '0'..'9' give 0..9 and 'A'..'Z' give 10..35 ('Z' is 35). Every other
// byte, lowercase letters included, gives 0 and is not a digit.
TEST(MegaDigits, ValuesOfEveryByte) {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<uint8_t>(c);
        int expected = 0;
        if (c >= '0' && c <= '9') expected = c - '0';
        if (c >= 'A' && c <= 'Z') expected = c - 'A' + 10;
        EXPECT_EQ(MegaDigitValue(b), expected) << c;
        EXPECT_EQ(IsMegaDigit(b), (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << c;
    }
}

// A value and its two-digit text, shared by the encoding and decoding tables.
struct Mega2Case {
    unsigned value;
    const char* text;
};

TEST(MegaEncode, TwoDigits) {
    // Encoding keeps the value modulo 1296 (36 × 36), so 1296 gives "00". 65535 is 50 × 1296 +
    // 735, and 735 = 20 × 36 + 15, which gives "KF".
    const Mega2Case cases[] = {{0, "00"},    {1, "01"},    {9, "09"},    {10, "0A"},
                               {35, "0Z"},   {36, "10"},   {71, "1Z"},   {1295, "ZZ"},
                               {1296, "00"}, {1297, "01"}, {65535, "KF"}};
    for (const auto& c : cases) EXPECT_EQ(EncodeMega2(c.value), c.text) << c.value;
}

TEST(MegaEncode, FourDigits) {
    const struct {
        uint16_t value;
        const char* text;
    } cases[] = {{0, "0000"}, {35, "000Z"}, {36, "0010"}, {1296, "0100"}, {46655, "0ZZZ"}, {65535, "1EKF"}};
    for (const auto& c : cases) EXPECT_EQ(EncodeMega4(c.value), c.text) << c.value;
}

TEST(MegaDecode, TwoDigits) {
    // A byte that is not a digit counts 0 wherever it stands, so "zz" and "0a" give 0 and "1!"
    // gives 1 × 36.
    const Mega2Case cases[] = {{0, "00"}, {0, "zz"}, {0, "0a"}, {71, "1Z"}, {1295, "ZZ"}, {35, "0Z"},
                               {36, "1!"}};
    for (const auto& c : cases) EXPECT_EQ(DecodeMega2(c.text), c.value) << c.text;
    // The view carries its own length, so the NUL is read as a byte counting 0 rather than as the
    // end of the text.
    EXPECT_EQ(DecodeMega2(std::string_view("\0A", 2)), 10u);
}

TEST(MegaDecode, FourDigitsWrapToSixteenBits) {
    EXPECT_EQ(DecodeMega4("0000"), 0u);
    EXPECT_EQ(DecodeMega4("1EKF"), 65535u);
    // "1EKG" is one past 65535 and wraps to 0. "ZZZZ" is 36^4 − 1 = 1679615, which keeps 1679615 −
    // 25 × 65536 = 41215.
    EXPECT_EQ(DecodeMega4("1EKG"), 0u);
    EXPECT_EQ(DecodeMega4("ZZZZ"), 41215u);
    EXPECT_EQ(DecodeMega4("zzzz"), 0u);
}

TEST(MegaDecode, ShortTextCountsMissingDigitsAsZero) {
    // Short text reads as if padded with zeros on the right. "1" is 1 × 36 as two digits and 1 ×
    // 46656 as four, and "01" is 1 × 1296.
    EXPECT_EQ(DecodeMega2(""), 0u);
    EXPECT_EQ(DecodeMega2("1"), 36u);
    EXPECT_EQ(DecodeMega4("1"), 46656u);
    EXPECT_EQ(DecodeMega4("01"), 1296u);
}

TEST(MegaDecode, RoundTripsEveryTwoDigitValue) {
    // ASSERT rather than EXPECT stops at the first mismatch instead of reporting up to 1296 of
    // them.
    for (unsigned v = 0; v <= 1295; ++v) {
        const std::string s = EncodeMega2(v);
        ASSERT_EQ(s.size(), 2u);
        ASSERT_EQ(DecodeMega2(s), v) << s;
    }
}

TEST(MegaDecode, RoundTripsEverySixteenBitValue) {
    // The counter is unsigned, not uint16_t, because a 16-bit counter would wrap from 65535 to 0
    // and the loop would never end.
    for (unsigned v = 0; v <= 65535; ++v) {
        const std::string s = EncodeMega4(static_cast<uint16_t>(v));
        ASSERT_EQ(s.size(), 4u);
        ASSERT_EQ(DecodeMega4(s), v) << s;
    }
}

TEST(MegaAppend, LastParameterCompactOrFull) {
    const struct {
        unsigned value;
        bool compact;
        const char* text;
    } cases[] = {{0, true, "0"},   {7, true, "7"},   {10, true, "A"},   {35, true, "Z"},  {36, true, "10"},
                 {1295, true, "ZZ"}, {0, false, "00"}, {7, false, "07"}, {35, false, "0Z"}, {36, false, "10"}};
    // Compact writes one digit for values below 36, while full always writes two. From 36 up, both
    // modes give the same two digits.
    for (const auto& c : cases) {
        CommandBuffer b;
        // The buffer already holds a command name, so each case checks only what is appended after
        // it.
        AppendText(b, "!|c");
        AppendLastMega(b, c.value, c.compact);
        EXPECT_EQ(b.View(), std::string("!|c") + c.text) << c.value << (c.compact ? " compact" : " full");
    }
}

TEST(MegaAppend, TwoAndFourDigits) {
    CommandBuffer b;
    // Each append moves the cursor to the end: 2 + 4 + 2 bytes leave it at 8. 1296 wraps to "00".
    AppendMega2(b, 71);
    AppendMega4(b, 65535);
    AppendMega2(b, 1296);
    EXPECT_EQ(b.View(), "1Z1EKF00");
    EXPECT_EQ(b.cursor, 8u);
}

TEST(MegaRead, OneDigitLastParameterAtTheEnd) {
    CommandBuffer b = BufferWith("!|cF", 3);  // the command letter read
    // No second digit follows, so the missing one counts 0. The cursor still moves two, to 5,
    // which is one past the length of 4.
    EXPECT_EQ(ReadMega2(b), 15u);
    EXPECT_EQ(b.cursor, 5u);
    EXPECT_FALSE(HasMore(b));
}

TEST(MegaRead, TwoDigitParameter) {
    CommandBuffer b = BufferWith("!|c0F", 3);
    EXPECT_EQ(ReadMega2(b), 15u);
    EXPECT_EQ(b.cursor, 5u);  // on the second digit, the last byte
    AdvanceCursor(b);
    EXPECT_FALSE(HasMore(b));
}

TEST(MegaRead, TrailingByteIsLeftUnread) {
    CommandBuffer b = BufferWith("!|c0F0", 3);
    // Only two bytes are taken, and the third '0' remains for the next read.
    EXPECT_EQ(ReadMega2(b), 15u);
    EXPECT_TRUE(HasMore(b));
    AdvanceCursor(b);
    EXPECT_EQ(CurrentByte(b), '0');
}

TEST(MegaRead, OneDigitBeforeANonDigitConsumesIt) {
    // If the '|' were read as a second digit counting 0, "F|" would give 15 × 36 = 540. Instead
    // 'F' alone is the value, and the bar is still consumed.
    CommandBuffer b = BufferWith("!|cF|x", 3);
    EXPECT_EQ(ReadMega2(b), 15u);
    EXPECT_EQ(b.cursor, 5u);  // on the '|', which counts as read
    AdvanceCursor(b);
    EXPECT_EQ(CurrentByte(b), 'x');
}

TEST(MegaRead, FirstDigitIsTakenWhateverItIs) {
    // A non-digit first byte does not end the parameter the way a non-digit second byte does. It
    // counts 0, so "z5" reads as 0 × 36 + 5.
    CommandBuffer b = BufferWith("!|cz5", 3);
    EXPECT_EQ(ReadMega2(b), 5u);  // 'z' counts 0
    EXPECT_EQ(b.cursor, 5u);
}

TEST(MegaRead, SeveralParametersInARow) {
    // "0A", "0B", "1Z" and "1E" are 10, 11, 36 + 35 = 71 and 36 + 14 = 50. After the last one, the
    // cursor is on byte 11, the length.
    CommandBuffer b = BufferWith("!|L0A0B1Z1E", 3);
    EXPECT_EQ(ReadMega2(b), 10u);
    EXPECT_EQ(ReadMega2(b), 11u);
    EXPECT_EQ(ReadMega2(b), 71u);
    EXPECT_EQ(ReadMega2(b), 50u);
    EXPECT_EQ(b.cursor, b.length);
}

TEST(MegaRead, FourDigitsIgnoreTheEndOfTheText) {
    CommandBuffer b = BufferWith("!|c1EKF", 3);
    // ReadMega4 always takes four bytes and moves the cursor four, from 3 to 7.
    EXPECT_EQ(ReadMega4(b), 65535u);
    EXPECT_EQ(b.cursor, 7u);

    CommandBuffer s = BufferWith("!|c1234", 3);
    s.length = 5;  // the stale bytes past the end are read all the same
    EXPECT_EQ(ReadMega4(s), DecodeMega4("1234"));
}

TEST(MegaRead, ReadingPastTheArrayGivesZeros) {
    CommandBuffer b;
    // Only the byte at index kBufferSize is inside the array, and the three after it read as zero.
    // The cursor stops at kBufferSize + 1 rather than moving four.
    b.cursor = CommandBuffer::kBufferSize - 1;
    b.bytes[CommandBuffer::kBufferSize] = '5';
    EXPECT_EQ(ReadMega4(b), DecodeMega4(std::string_view("5\0\0\0", 4)));
    EXPECT_EQ(b.cursor, CommandBuffer::kBufferSize + 1);
}

struct NormaliseCase;
// Declared ahead of the struct so gtest prints a failing case as its node text and settings
// instead of raw bytes.
void PrintTo(const NormaliseCase& c, std::ostream* os);

struct NormaliseCase {
    const char* node;          // the current node's text, loaded into the buffer
    // The length of the command when its last parameter has both digits, for example 5 for
    // "!|c0F".
    uint32_t fullLength;
    bool compact;
    const char* buffer;        // the buffer afterwards
    const char* nodeAfter;     // the node right afterwards
    const char* nodeCommitted; // the node after the next MoveNext
};

void PrintTo(const NormaliseCase& c, std::ostream* os) {
    *os << '"' << c.node << "\" with " << c.fullLength << (c.compact ? ", compact" : ", full");
}

class MegaNormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(MegaNormaliseTest, LastParameter) {
    // The scene already holds a committed "!|A" ahead of the node under test, and it must come
    // through unchanged.
    const NormaliseCase& c = GetParam();
    Scene scene;
    CreateScene(scene);
    AppendText(scene.buffer, "!|A");
    OpenCommand(scene);
    StoreCurrent(scene, Bytes(c.node));
    NormaliseLastParam(scene, c.fullLength, c.compact);
    EXPECT_EQ(scene.buffer.View(), c.buffer);
    EXPECT_EQ(scene.current->View(), c.nodeAfter);
    MoveNext(scene);  // the last node: it stays, commits and reloads
    EXPECT_EQ(scene.current->View(), c.nodeCommitted);
    EXPECT_EQ(scene.buffer.View(), c.nodeCommitted);
    EXPECT_EQ(scene.head->next->View(), "!|A");
}

// Trailing spaces are dropped first. A trimmed length equal to fullLength lets compact mode drop a
// leading '0', and fullLength − 1 lets full mode add one. "!|c1F", "!|c0F0", "!|c" and the
// fullLength 1 cases keep their digits. A rewrite reaches the node at once, but a plain trim such
// as "!|c0F   " in full mode shows only in the buffer until MoveNext commits it.
INSTANTIATE_TEST_SUITE_P(
    MegaNormalise, MegaNormaliseTest,
    ::testing::Values(NormaliseCase{"!|c0F   ", 5, true, "!|cF", "!|cF", "!|cF"},
                      NormaliseCase{"!|c0F   ", 5, false, "!|c0F", "!|c0F   ", "!|c0F"},
                      NormaliseCase{"!|c0F", 5, true, "!|cF", "!|cF", "!|cF"},
                      NormaliseCase{"!|c0F", 5, false, "!|c0F", "!|c0F", "!|c0F"},
                      NormaliseCase{"!|c1F", 5, true, "!|c1F", "!|c1F", "!|c1F"},
                      NormaliseCase{"!|cF", 5, true, "!|cF", "!|cF", "!|cF"},
                      NormaliseCase{"!|cF", 5, false, "!|c0F", "!|c0F", "!|c0F"},
                      NormaliseCase{"!|c0", 5, false, "!|c00", "!|c00", "!|c00"},
                      NormaliseCase{"!|c00", 5, true, "!|c0", "!|c0", "!|c0"},
                      NormaliseCase{"!|c0F0", 5, true, "!|c0F0", "!|c0F0", "!|c0F0"},
                      NormaliseCase{"!|c", 5, false, "!|c", "!|c", "!|c"},
                      NormaliseCase{"     ", 5, true, "", "     ", ""},
                      NormaliseCase{"!A ", 1, false, "!A", "!A ", "!A"},
                      NormaliseCase{"0A", 1, true, "0A", "0A", "0A"}),
    [](const ::testing::TestParamInfo<NormaliseCase>& param) {
        // Names use only the index and mode, because parameter names may hold only letters, digits
        // and underscores, and the node texts contain '|' and spaces.
        return "Case" + std::to_string(param.index) + (param.param.compact ? "Compact" : "Full");
    });

// Dropping a trailing space and widening the last digit leaves the length as it was:
// the new bytes must still reach the node.
TEST(MegaNormalise, RewriteOfTheNodesOwnLengthIsCommittedInPlace) {
    Scene scene;
    CreateScene(scene);
    StoreCurrent(scene, Bytes("!|cF "));
    // Kept to show that the node is rewritten in place, not replaced by a new one.
    const SceneNode* node = scene.current;
    NormaliseLastParam(scene, 5, false);
    EXPECT_EQ(scene.buffer.View(), "!|c0F");
    EXPECT_EQ(scene.current->View(), "!|c0F");
    EXPECT_EQ(scene.current, node);  // rewritten where it was
    MoveNext(scene);
    EXPECT_EQ(scene.current->View(), "!|c0F");
    EXPECT_EQ(scene.buffer.View(), "!|c0F");
}

TEST(MegaNormalise, OverlongCommandIsLeftAlone) {
    Scene scene;
    CreateScene(scene);
    // At 6000 bytes the command is longer than the buffer holds, so StoreCurrent marks it
    // overlong.
    std::string text(6000, ' ');
    text.replace(0, 5, "!|c0F");
    StoreCurrent(scene, Bytes(text));
    ASSERT_TRUE(scene.buffer.overlong);
    NormaliseLastParam(scene, 5, true);
    // The buffer stays cut at kBufferSize, and the node keeps all 6000 bytes, through MoveNext as
    // well.
    EXPECT_EQ(scene.buffer.length, CommandBuffer::kBufferSize);
    EXPECT_EQ(scene.current->View(), text);
    MoveNext(scene);
    EXPECT_EQ(scene.current->View(), text);
}

TEST(MegaNormalise, FullLengthBeyondTheBufferOnlyTrims) {
    Scene scene;
    CreateScene(scene);
    StoreCurrent(scene, Bytes("!|c0F  "));
    // A fullLength above kBufferSize, and a fullLength of 0, both leave "!|c0F" as it is once the
    // two spaces are trimmed.
    NormaliseLastParam(scene, CommandBuffer::kBufferSize + 1, false);
    EXPECT_EQ(scene.buffer.View(), "!|c0F");
    NormaliseLastParam(scene, 0, true);
    EXPECT_EQ(scene.buffer.View(), "!|c0F");
}

}  // namespace
}  // namespace qm
