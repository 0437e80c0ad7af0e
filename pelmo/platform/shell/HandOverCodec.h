#pragma once
// The bytes of a hand-over on the single-instance channel, and back: a
// later start sends its command line to the running copy as one message,
// and the running copy answers with one byte. Pure: no descriptor, no
// clock, any thread. The fuzz target feeds decode_hand_over directly.
//
// The message, little-endian:
//   offset  size  field
//        0     4  tag "TNH1"
//        4     8  the sender's deadline: the steady clock's milliseconds at
//                 which it stops waiting (the running copy never delivers
//                 after it); at most 2^63 - 1
//       12    2n  the command line, n UTF-16 code units, no terminator,
//                 at most max_text_bytes
// The answer: '1' a window took it (or the dialog box came forward), '0'
// the running copy has no window to take it yet.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo::platform {

struct HandOverLayout {
    static constexpr size_t tag_bytes = 4;
    static constexpr size_t deadline_bytes = 8;
    static constexpr size_t header_bytes = tag_bytes + deadline_bytes;
    // The most a command line may take, in bytes of UTF-16.
    static constexpr size_t max_text_bytes = 64 * 1024;
    static constexpr size_t max_message_bytes = header_bytes + max_text_bytes;
};
static_assert(HandOverLayout::header_bytes == 12);

struct HandOverMessage {
    std::u16string text;
    int64_t deadline_ms { 0 };
};

enum class HandOverError {
    None,
    TooShort, // fewer bytes than the header
    WrongTag,
    BadDeadline, // beyond 2^63 - 1
    OddLength, // half a code unit at the end
    TooLong, // more text than max_text_bytes
};

struct DecodedHandOver {
    HandOverError error { HandOverError::None };
    HandOverMessage message; // when error is None
    bool ok() const { return error == HandOverError::None; }
};

// The message's bytes; empty when the text is longer than max_text_bytes
// or the deadline is negative.
std::vector<uint8_t> encode_hand_over(std::u16string_view text, int64_t deadline_ms);
DecodedHandOver decode_hand_over(std::span<const uint8_t> bytes);

enum class HandOverAnswer {
    Delivered, // '1'
    NoWindow, // '0'
    Unknown, // any other byte
};
uint8_t encode_answer(bool delivered);
HandOverAnswer decode_answer(uint8_t byte);

}
