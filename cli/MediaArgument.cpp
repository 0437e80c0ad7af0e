/*
 * Turns a command's UTF-8 path argument into an opened MediaFile and prints the command line's
 * error when that fails. A failure that carries an error ends with ExitFailure. A result with no
 * media means no reader took the file, and ends with ExitInvalidMedia. For that case, libav_reason
 * opens the path once more with the FFmpeg reader, so its refusal can be added to the message.
 */
#include "cli/MediaArgument.h"

#include "audio/readers/FileReaderLibav.h"
#include "cli/Commands.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdio>
#include <string>

namespace tonaro {

namespace {

// Why FFmpeg's libraries, the last reader tried, refused a file they know:
// " (no audio stream)", " (protected)"; empty for a file they do not know.
std::string libav_reason(std::u16string_view path)
{
    FileReaderLibav reader(path);
    const FileReaderLibav::Refusal refusal = reader.refusal();
    if (refusal == FileReaderLibav::Refusal::NoAudioStream || refusal == FileReaderLibav::Refusal::Protected)
        return std::string(" (") + FileReaderLibav::refusal_text(refusal) + ")";
    return {};
}

}

OpenedMedia open_media_argument(const char* host_path)
{
    const std::u16string path = pelmo::device_path(host_path);
    OpenedMedia opened;
    pelmo::Result<std::unique_ptr<MediaFile>> media = open_media_with_reason(path);
    // A failure without an error set does not stop here; it is judged below by whether any media
    // came back.
    if (!media.ok() && media.failure.error) {
        std::fprintf(stderr, "tonaro-cli: cannot open \"%s\": %s\n", host_path,
            pelmo::to_utf8(media.failure.text).c_str());
        opened.exit_code = ExitFailure;
        return opened;
    }
    opened.media = std::move(media.value);
    // No media here means every reader declined the file.
    if (!opened.media) {
        std::fprintf(stderr,
            "tonaro-cli: Invalid media type: \"%s\" is not a WAV, MP3, Ogg Vorbis, Musepack, FLAC, Opus, "
            "AAC/M4A, ALAC, AIFF, WMA or AC-3 file, nor a video (MP4, MOV, MKV, WebM) with sound%s\n",
            host_path, libav_reason(path).c_str());
        opened.exit_code = ExitInvalidMedia;
    }
    return opened;
}

}
