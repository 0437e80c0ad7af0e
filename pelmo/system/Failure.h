#pragma once
// Why an operation failed, carried from where it happened (the file layer,
// the media probe, publishing, the PNG decoder) up to where a message is
// chosen, so nobody has to try again to learn the reason. An errno value
// when the OS said why (0 when the failure is the data's own), and a short
// text for the log and the command line.

#include <cerrno>
#include <string>
#include <string_view>

namespace pelmo {

struct Failure {
    int error { 0 }; // errno, or 0
    std::u16string text; // a few words, in English

    // The OS's own words for an errno value.
    static Failure from_errno(int error);
    static Failure of(std::u16string_view text) { return { 0, std::u16string(text) }; }

    bool is_missing() const { return error == ENOENT || error == ENOTDIR; }
    bool is_no_space() const { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
    bool is_not_permitted() const { return error == EACCES || error == EPERM || error == EROFS; }
};

// A value or the reason there is none (the shape of ErrorOr in other code
// bases, small enough for the few callers that need the reason).
template <typename T> struct Result {
    T value {};
    Failure failure;
    bool ok() const { return static_cast<bool>(value); }
};

}
