// The hand-over's bytes: what a later start sends comes back whole, and
// every malformed message is refused for its own reason.

#include <gtest/gtest.h>

#include <limits>

#include "pelmo/platform/shell/HandOverCodec.h"

using namespace pelmo::platform;

namespace {

// Builds a bare header from the four tag bytes and the deadline, least significant byte first.
// header(1) is therefore T, N, H, 1, 1 followed by seven zero bytes: twelve bytes with no text
// after them.
std::vector<uint8_t> header(uint64_t deadline)
{
    std::vector<uint8_t> bytes { 'T', 'N', 'H', '1' };
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(deadline >> (8 * i)));
    return bytes;
}

// Appends text_bytes filler bytes of 'a' after a header. The tests pick counts that make the text
// part odd or push it past the limit.
std::vector<uint8_t> with_text_bytes(std::vector<uint8_t> bytes, size_t text_bytes)
{
    bytes.resize(bytes.size() + text_bytes, 'a');
    return bytes;
}

}

TEST(HandOverCodec, AMessageComesBackAsItWasSent)
{
    // Each case pairs a text with a deadline. The last case fills the text to exactly
    // max_text_bytes, at two bytes per code unit, so it sits right on the limit that the refusal
    // test crosses.
    const struct {
        const char* name;
        std::u16string text;
        int64_t deadline;
    } cases[] = {
        { "no command line", u"%CommandLineEmpty%", 1234 },
        { "a path with a non-BMP character", u"\\home\\user\\Music\\\U0001F3B5 song.mp3", 99 },
        { "NULs and a lone surrogate travel as they are", std::u16string(u"a\0b\xD800", 4), 0 },
        { "empty", u"", std::numeric_limits<int64_t>::max() },
        { "as long as the channel carries", std::u16string(HandOverLayout::max_text_bytes / 2, u'x'), 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = encode_hand_over(c.text, c.deadline);
        // The encoded size depends on the text alone: the header plus two bytes per UTF-16 code
        // unit, with no terminator. The non-BMP character counts as two units.
        ASSERT_EQ(bytes.size(), HandOverLayout::header_bytes + 2 * c.text.size());
        const DecodedHandOver decoded = decode_hand_over(bytes);
        // On failure the error is printed as a number, which shows the refusal that happened.
        ASSERT_TRUE(decoded.ok()) << int(decoded.error);
        EXPECT_EQ(decoded.message.text, c.text);
        EXPECT_EQ(decoded.message.deadline_ms, c.deadline);
    }
    // The layout, byte by byte: tag, deadline and text little-endian.
    EXPECT_EQ(encode_hand_over(u"\u0102", 0x0807060504030201),
        (std::vector<uint8_t> { 'T', 'N', 'H', '1', 1, 2, 3, 4, 5, 6, 7, 8, 0x02, 0x01 }));
}

TEST(HandOverCodec, MalformedMessagesAreRefusedForTheirReason)
{
    // Changing the tag's last byte from '1' to '2' keeps the header at full length, so only the
    // tag check can refuse it.
    std::vector<uint8_t> wrong_tag = header(1);
    wrong_tag[3] = '2';
    // Dropping the last deadline byte leaves the header one byte short, and that must be TooShort
    // rather than a deadline error.
    std::vector<uint8_t> cut_short = header(1);
    cut_short.pop_back();
    // Deadlines with the top bit set do not fit int64_t, so 1 << 63 and all ones are BadDeadline.
    // Three text bytes leave half a code unit. The last case, max_text_bytes + 1, is odd yet
    // expects TooLong, so the length limit is checked before oddness.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        HandOverError error;
    } cases[] = {
        { "nothing", {}, HandOverError::TooShort },
        { "a header cut short", cut_short, HandOverError::TooShort },
        { "another tag", wrong_tag, HandOverError::WrongTag },
        { "a deadline beyond the clock's range", header(uint64_t(1) << 63), HandOverError::BadDeadline },
        { "the largest deadline bytes", header(~uint64_t(0)), HandOverError::BadDeadline },
        { "half a code unit at the end", with_text_bytes(header(1), 3), HandOverError::OddLength },
        { "one code unit over the limit", with_text_bytes(header(1), HandOverLayout::max_text_bytes + 2),
            HandOverError::TooLong },
        { "over the limit and odd", with_text_bytes(header(1), HandOverLayout::max_text_bytes + 1),
            HandOverError::TooLong },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedHandOver decoded = decode_hand_over(c.bytes);
        EXPECT_EQ(decoded.error, c.error);
        // Every refusal leaves the text empty as well as setting the error.
        EXPECT_TRUE(decoded.message.text.empty());
    }
}

TEST(HandOverCodec, NothingIsEncodedThatCouldNotBeDecoded)
{
    // The encoder refuses what the decoder would refuse: one code unit beyond max_text_bytes, and
    // a negative deadline, both give an empty vector.
    EXPECT_TRUE(encode_hand_over(std::u16string(HandOverLayout::max_text_bytes / 2 + 1, u'x'), 1).empty());
    EXPECT_TRUE(encode_hand_over(u"x", -1).empty());
}

TEST(HandOverCodec, TheAnswerIsOneByte)
{
    // encode_answer maps true to Delivered and false to NoWindow. Every other byte value tried,
    // zero included, decodes as Unknown.
    EXPECT_EQ(decode_answer(encode_answer(true)), HandOverAnswer::Delivered);
    EXPECT_EQ(decode_answer(encode_answer(false)), HandOverAnswer::NoWindow);
    for (int byte : { 0, int('2'), int('x'), 0xFF })
        EXPECT_EQ(decode_answer(uint8_t(byte)), HandOverAnswer::Unknown) << byte;
}
