// Any bytes as an audio file: probing must give none or a media whose PCM
// ends, seeking around in it must stay safe, and so must measuring its
// level in two parts side by side (a second media taking over half-way).

#include "audio/LevelScan.h"
#include "audio/MediaFile.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

// The input goes through a real file, as audio does; removed at exit.
struct InputFile {
    InputFile()
        : path(pelmo::device_path("/tmp/fuzz_open_media_" + std::to_string(getpid()) + ".bin"))
    {
    }
    ~InputFile() { pelmo::delete_file(path); }
    std::u16string path;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const InputFile input;
    const std::u16string& path = input.path;
    {
        pelmo::File file(path, pelmo::File::Write);
        if (!file.is_open() || file.write(data, size) != size)
            return 0;
    }
    std::unique_ptr<tonaro::MediaFile> media = tonaro::open_media(path);
    if (!media)
        return 0;
    // Bounded: a real file this small never needs this many reads.
    for (int i = 0; i < 4000; ++i) {
        if (media->source().read(1024).empty())
            break;
    }
    tonaro::MediaControl& control = media->control();
    for (int64_t target : { control.size() / 3, int64_t(0), control.size() + 1 }) {
        control.seek(target);
        media->reset();
        for (int i = 0; i < 4; ++i)
            media->source().read(700);
    }
    tonaro::LevelScan scan(*media, 0, control.size());
    scan.set_parts(2);
    scan.run({});
    return 0;
}
