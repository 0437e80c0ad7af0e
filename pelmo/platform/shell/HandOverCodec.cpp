/*
 * Turns a hand-over's text and deadline into the channel's message bytes and back, and the
 * one-byte answer likewise. Encoding writes the tag, then the deadline as eight little-endian
 * bytes, then each UTF-16 code unit low byte first. Decoding checks the same layout in order and
 * reports the first fault as a HandOverError; it fills the message only when there is none.
 * Nothing is kept between calls.
 */
#include "pelmo/platform/shell/HandOverCodec.h"

#include <algorithm>
#include <limits>

namespace pelmo::platform {

namespace {

constexpr uint8_t tag[HandOverLayout::tag_bytes] = { 'T', 'N', 'H', '1' };

}

std::vector<uint8_t> encode_hand_over(std::u16string_view text, int64_t deadline_ms)
{
    // size() counts code units of two bytes each: 32768 units (65536 bytes) pass and 32769 are
    // refused. A negative deadline would not survive the unsigned field.
    if (text.size() * 2 > HandOverLayout::max_text_bytes || deadline_ms < 0)
        return {};
    std::vector<uint8_t> bytes(std::begin(tag), std::end(tag));
    bytes.reserve(HandOverLayout::header_bytes + text.size() * 2);
    // Byte i holds bits 8i to 8i+7, so a deadline of 258 (0x102) is written as 02 01 00 00 00 00
    // 00 00.
    for (size_t i = 0; i < HandOverLayout::deadline_bytes; ++i)
        bytes.push_back(uint8_t(uint64_t(deadline_ms) >> (8 * i)));
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

DecodedHandOver decode_hand_over(std::span<const uint8_t> bytes)
{
    DecodedHandOver decoded;
    if (bytes.size() < HandOverLayout::header_bytes) {
        decoded.error = HandOverError::TooShort;
        return decoded;
    }
    if (!std::equal(std::begin(tag), std::end(tag), bytes.begin())) {
        decoded.error = HandOverError::WrongTag;
        return decoded;
    }
    uint64_t deadline = 0;
    // Walks from the last deadline byte down, shifting each earlier one in below it: 02 01 00 …
    // gives back 258.
    for (size_t i = HandOverLayout::deadline_bytes; i-- > 0;)
        deadline = deadline << 8 | bytes[HandOverLayout::tag_bytes + i];
    const std::span<const uint8_t> text = bytes.subspan(HandOverLayout::header_bytes);
    // Only one fault is reported, in this order: deadline, then length, then parity. A 65537-byte
    // text therefore reports TooLong rather than OddLength.
    if (deadline > uint64_t(std::numeric_limits<int64_t>::max()))
        decoded.error = HandOverError::BadDeadline;
    else if (text.size() > HandOverLayout::max_text_bytes)
        decoded.error = HandOverError::TooLong;
    else if (text.size() % 2)
        decoded.error = HandOverError::OddLength;
    if (!decoded.ok())
        return decoded;
    decoded.message.deadline_ms = int64_t(deadline);
    decoded.message.text.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2)
        decoded.message.text.push_back(char16_t(text[i] | text[i + 1] << 8));
    return decoded;
}

uint8_t encode_answer(bool delivered) { return delivered ? '1' : '0'; }

HandOverAnswer decode_answer(uint8_t byte)
{
    // Any byte other than '1' or '0' is Unknown, including a zero byte.
    return byte == '1' ? HandOverAnswer::Delivered
        : byte == '0'  ? HandOverAnswer::NoWindow
                       : HandOverAnswer::Unknown;
}

}
