// Writes each input to a scratch file and opens it with the three WAV
// readers; an accepted file is then read, seeked, pumped and decoded a
// little, so header fields that drive later arithmetic are exercised too.

#include "audio/DecoderADPCM.h"
#include "audio/DecoderGSM.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderGSM.h"
#include "audio/readers/FileReaderPCM.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Takes every chunk and returns Flow::Ok without keeping it, so each chain can be pumped to its
// end with nothing to output.
class NullSink : public tonaro::DataSink {
public:
    tonaro::Flow on_data(const tonaro::Chunk&) override { return tonaro::Flow::Ok; }
};

std::u16string scratch_path()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path
        = std::string(dir && *dir ? dir : "/tmp") + "/tonaro-fuzz-wav-" + std::to_string(getpid()) + ".wav";
    return pelmo::from_utf8(path);
}

// `pcm` is the end the chain's output is read from: the PCM reader itself, or the decoder behind
// an ADPCM or GSM reader. Each read loop stops early on an empty result, and every result is
// dropped; only crashes and hangs count.
void drive(tonaro::MediaControl& control, tonaro::DataSource& pcm, int32_t jump)
{
    // A reader that refused the header gets no further calls.
    if (!control.is_open())
        return;
    control.size();
    control.units_per_second();
    for (int i = 0; i < 4 && !pcm.read(1000).empty(); ++i) { }
    control.seek(jump);
    for (int i = 0; i < 2 && !pcm.read(333).empty(); ++i) { }
    control.seek(0);
    control.pump(50);
    control.is_end();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string path = scratch_path();
    {
        pelmo::File file(path, pelmo::File::Write);
        if (!file.is_open() || file.write(data, size) != size)
            return 0;
    }
    int32_t jump = 0;
    // The last four bytes, read big-endian, choose the seek target: trailing 00 00 01 00 gives 256
    // and FF FF FF FF gives -1, so negative and far-out seeks are tried too; those bytes stay part
    // of the file.
    if (size >= 4)
        jump = int32_t(uint32_t(data[size - 1]) | uint32_t(data[size - 2]) << 8
            | uint32_t(data[size - 3]) << 16 | uint32_t(data[size - 4]) << 24);

    // One sink serves all three chains, and each chain is built, driven and destroyed in its own
    // scope before the next opens the same file.
    NullSink sink;
    {
        tonaro::FileReaderPCM reader(path);
        tonaro::connect(reader, &sink);
        drive(reader, reader, jump);
    }
    {
        tonaro::FileReaderADPCM reader(path);
        tonaro::DecoderADPCM decoder;
        tonaro::connect(reader, &decoder);
        tonaro::connect(decoder, &sink);
        drive(reader, decoder, jump);
    }
    {
        tonaro::FileReaderGSM reader(path);
        tonaro::DecoderGSM decoder;
        tonaro::connect(reader, &decoder);
        tonaro::connect(decoder, &sink);
        drive(reader, decoder, jump);
    }
    return 0;
}
