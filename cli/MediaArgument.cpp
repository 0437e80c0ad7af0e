#include "cli/MediaArgument.h"

#include "cli/Commands.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"

#include <cstdio>

namespace tonaro {

OpenedMedia open_media_argument(const char* host_path)
{
    const std::u16string path = pelmo::device_path(host_path);
    OpenedMedia opened;
    {
        pelmo::File probe(path, pelmo::File::Read);
        if (!probe.is_open()) {
            std::fprintf(stderr, "tonaro-cli: cannot open \"%s\"\n", host_path);
            opened.exit_code = ExitFailure;
            return opened;
        }
    }
    opened.media = open_media(path);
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
