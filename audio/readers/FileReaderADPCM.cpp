/*
 * Parses the Microsoft ADPCM fmt extension and fact chunk for WaveFormatADPCM, and sets up
 * FileReaderADPCM, which passes raw blocks on, labelled for the decoder. read_extension reads the
 * six-byte head, then the coefficient pairs it announces; read_extra then checks the parsed format
 * as a whole.
 */
#include "audio/readers/FileReaderADPCM.h"

#include "audio/readers/ByteSpanReader.h"

namespace tonaro {

namespace {

// Extension size, samples per block, coefficient pair count.
struct AdpcmExtensionLayout {
    uint16_t extension_size;
    uint16_t samples_per_block;
    uint16_t pair_count;
};
// Three little-endian 16-bit fields, six bytes; the head read from the file is this size.
static_assert(sizeof(AdpcmExtensionLayout) == 6);
constexpr uint32_t pair_bytes = 4;

}

bool WaveFormatADPCM::read_extension(pelmo::File& file)
{
    uint8_t head[sizeof(AdpcmExtensionLayout)];
    if (!read_fmt_bytes(file, head, sizeof head))
        return false;
    ByteSpanReader in(head);
    AdpcmExtensionLayout extension;
    if (!in.u16(extension.extension_size) || !in.u16(extension.samples_per_block)
        || !in.u16(extension.pair_count))
        return false;
    samples_per_block = extension.samples_per_block;
    pair_count = extension.pair_count;

    // pair_count comes from the file, so 7 pairs need 28 bytes; any other count is still read here
    // and refused later in read_extra.
    std::vector<uint8_t> bytes(size_t(pair_count) * pair_bytes);
    if (!read_fmt_bytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return false;
    ByteSpanReader pair_in(bytes);
    pairs.resize(pair_count);
    for (CoefficientPair& pair : pairs) {
        if (!pair_in.i16(pair.first) || !pair_in.i16(pair.second))
            return false;
    }
    return true;
}

bool WaveFormatADPCM::read_extra(pelmo::File& file)
{
    // The fact count is read first; then, for example, stereo data needs a block_align of at least
    // 14 and a samples_per_block above zero to pass.
    if (!read_fact(file, fact_sample_count))
        return false;
    // Beyond the format's own rules, a block must hold its header (7 bytes
    // per channel) and name its sample count, or sizes divide by zero.
    return format_tag == 2 && (channels == 1 || channels == 2) && bits == 4 && pair_count == 7
        && samples_per_block > 0 && block_align >= 7 * channels;
}

FileReaderADPCM::FileReaderADPCM(std::u16string_view path)
    : FileReaderWaveBlocks(path, std::make_unique<WaveFormatADPCM>(), 5)
{
}

void FileReaderADPCM::label(Chunk& blocks)
{
    blocks.set_format(format().channels, format().bits, rate());
    blocks.block_align = format().block_align;
}

}
