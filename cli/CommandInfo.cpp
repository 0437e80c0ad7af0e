// tonaro-cli info FILE: what the engine sees in an audio file.

#include "audio/MediaFile.h"
#include "cli/Commands.h"
#include "cli/MediaArgument.h"
#include "pelmo/system/Text.h"

#include <cstdio>

namespace tonaro {

int command_info(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tonaro-cli info FILE\n");
        return ExitFailure;
    }
    OpenedMedia opened = open_media_argument(argv[1]);
    if (!opened.media)
        return opened.exit_code;
    MediaFile& media = *opened.media;
    MediaControl& control = media.control();
    const char* unit = position_unit_name(position_unit(media.type()));
    const double per_second = control.units_per_second();
    // A freshly opened file stands at its first unit of audio: for MP3 the
    // first frame behind any ID3v2 tag and encoder tag frame.
    const double duration
        = per_second > 0 ? static_cast<double>(control.size() - control.position()) / per_second : 0.0;
    std::printf("type: %s\n", pelmo::to_utf8(media.type_name()).c_str());
    std::printf("channels: %d\n", control.channels());
    std::printf("bits: %d\n", control.bits());
    std::printf("rate: %d\n", control.rate());
    std::printf("bitrate: %d\n", control.bitrate());
    std::printf("size: %lld %ss\n", static_cast<long long>(control.size()), unit);
    std::printf("position: %lld %ss\n", static_cast<long long>(control.position()), unit);
    std::printf("units per second: %.3f\n", per_second);
    std::printf("duration: %.3f s\n", duration);
    return ExitOk;
}

static const CommandRegistration info_registration { { "info", "info FILE",
    "type, format, size and duration of an audio file", &command_info } };

}
