/*
 * Parses the GSM WAVE format's extension and fact count for FileReaderWaveBlocks; read_extra's
 * check uses the samples_per_block that read_extension stores.
 */
#include "audio/readers/FileReaderGSM.h"

#include "audio/readers/ByteSpanReader.h"

namespace tonaro {

namespace {

struct GsmExtensionLayout {
    uint16_t extension_size;
    uint16_t samples_per_block;
};
// The fmt read takes exactly sizeof this struct, so it must hold just the two 16-bit fields with
// no padding.
static_assert(sizeof(GsmExtensionLayout) == 4);

}

bool WaveFormatGSM::read_extension(pelmo::File& file)
{
    uint8_t bytes[sizeof(GsmExtensionLayout)];
    if (!read_fmt_bytes(file, bytes, sizeof bytes))
        return false;
    ByteSpanReader in(bytes);
    GsmExtensionLayout extension;
    // A short read of either field refuses the format.
    if (!in.u16(extension.extension_size) || !in.u16(extension.samples_per_block))
        return false;
    samples_per_block = extension.samples_per_block;
    return true;
}

bool WaveFormatGSM::read_extra(pelmo::File& file)
{
    if (!read_fact(file, fact_sample_count))
        return false;
    // Any other tag, channel count, rate, block size or alignment fails here, even when the fact
    // chunk read.
    return format_tag == 49 && channels == 1 && rate == 8000 && samples_per_block == 320 && block_align == 65;
}

FileReaderGSM::FileReaderGSM(std::u16string_view path)
    : FileReaderWaveBlocks(path, std::make_unique<WaveFormatGSM>(), 10)
{
}

}
