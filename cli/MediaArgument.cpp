#include "cli/MediaArgument.h"

#include "cli/Commands.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdio>

namespace tonaro {

OpenedMedia open_media_argument(const char* host_path)
{
    const std::u16string path = pelmo::device_path(host_path);
    OpenedMedia opened;
    pelmo::Result<std::unique_ptr<MediaFile>> media = open_media_with_reason(path);
    if (!media.ok() && media.failure.error) {
        std::fprintf(stderr, "tonaro-cli: cannot open \"%s\": %s\n", host_path,
            pelmo::to_utf8(media.failure.text).c_str());
        opened.exit_code = ExitFailure;
        return opened;
    }
    opened.media = std::move(media.value);
    if (!opened.media) {
        std::fprintf(stderr,
            "tonaro-cli: Invalid media type: \"%s\" is not a WAV, MP3, Ogg Vorbis, Musepack, FLAC or Opus "
            "file\n",
            host_path);
        opened.exit_code = ExitInvalidMedia;
    }
    return opened;
}

}
