// Any bytes as a file for FFmpeg's libraries (M4A, ADTS, ALAC, AIFF, WMA,
// AC-3, Matroska and WebM seeds): refused cleanly, or read, seeked and
// pumped within the reader's promises (see ReaderFuzz.h). The seeds are
// replayed by the reader's tests too.

#include "audio/readers/FileReaderLibav.h"
#include "fuzz/common/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tonaro::fuzz::check_reader<tonaro::FileReaderLibav>("libav", data, size);
    return 0;
}
