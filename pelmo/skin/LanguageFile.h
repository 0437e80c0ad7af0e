#pragma once
// The language file format: key and text pairs, one per line.
//
//   encoding  UTF-16LE when the file starts with FF FE, UTF-16BE when it
//             starts with FE FF (either with an even length); otherwise
//             the whole file is ANSI text.
//   size      at most max_language_file_bytes; a larger file is no
//             language file and is not read at all.
//   entries   separated by white space. A key token is a run of non-space
//             characters. "//..." starts a comment to the end of the line.
//             "Key=" drops the "=" and its text starts right after it (blanks
//             included); otherwise the blanks and line ends after the key are
//             skipped. A text runs to the next CR or LF, untrimmed, with no
//             escapes. A later key replaces an earlier one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace pelmo {

// Real language files hold a few hundred short lines (a few KiB); the cap
// keeps a huge file from being read whole into memory.
constexpr size_t max_language_file_bytes = 1024 * 1024;

using LanguageEntries = std::map<std::u16string, std::u16string, std::less<>>;

// The file's bytes as wide text, by the encoding rule above.
std::u16string decode_language_text(std::span<const uint8_t> bytes);
// The entries of a decoded text. Malformed content never fails.
LanguageEntries parse_language_text(std::u16string_view text);

}
