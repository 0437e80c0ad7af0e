// The single-instance hand-over as the running copy receives it: any bytes
// a peer of the same user may send down the channel's socket go straight to
// the hand-over codec. A message it accepts must come out of the encoder
// byte for byte as it came in, and carry whole UTF-16 text within the
// limit; its text then goes the program's way (the file named, its folder,
// the browser's row), as the form window does with WM_COPYDATA.

#include "app/browser/FolderListing.h"
#include "app/program/CommandLine.h"
#include "pelmo/platform/shell/HandOverCodec.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace pelmo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const DecodedHandOver decoded = decode_hand_over(bytes);
    if (!decoded.ok()) {
        // Refused only for a reason the bytes show.
        if (size >= HandOverLayout::header_bytes && size <= HandOverLayout::max_message_bytes
            && (size - HandOverLayout::header_bytes) % 2 == 0 && decoded.error != HandOverError::WrongTag
            && decoded.error != HandOverError::BadDeadline)
            std::abort();
        return 0;
    }
    const HandOverMessage& message = decoded.message;
    if (message.text.size() * 2 > HandOverLayout::max_text_bytes || message.deadline_ms < 0)
        std::abort();
    const std::vector<uint8_t> again = encode_hand_over(message.text, message.deadline_ms);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        std::abort();
    const std::u16string file = tonaro::file_from_command_line(message.text);
    if (!file.empty()) {
        tonaro::normalise_folder(pelmo::parent(file));
        tonaro::is_audio_file(file);
        pelmo::FileInfo(file).exists();
    }
    return 0;
}
