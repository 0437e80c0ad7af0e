// Any bytes as a FLAC file: refused cleanly, or read, seeked and pumped
// within the reader's promises (see ReaderFuzz.h).

#include "audio/readers/FileReaderFLAC.h"
#include "fuzz/common/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tonaro::fuzz::check_reader<tonaro::FileReaderFLAC>("flac", data, size);
    return 0;
}
