// RIFF's pad byte: a chunk of odd size is followed by one byte so that the
// next chunk starts on an even offset. Real WAVs made by sox get an odd
// LIST/INFO chunk (a text of odd length, as taggers write) before "fmt "'s
// followers; every reader must open them and decode exactly what sox
// decodes. Writers that leave the pad byte out are read too.

#include "audio/MediaFile.h"
#include "tests/audio/support/AudioTestSupport.h"
#include "tests/audio/wav/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tonaro {
namespace {

// A LIST/INFO chunk naming its software in a text of 9 bytes: 21 bytes of
// payload, odd.
std::vector<uint8_t> odd_list_chunk(bool pad)
{
    std::vector<uint8_t> payload { 'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T' };
    test::put32(payload, 9);
    for (char c : std::string("tonaro-1\0", 9))
        payload.push_back(uint8_t(c));
    std::vector<uint8_t> chunk { 'L', 'I', 'S', 'T' };
    test::put32(chunk, uint32_t(payload.size()));
    chunk.insert(chunk.end(), payload.begin(), payload.end());
    if (pad)
        chunk.push_back(0);
    return chunk;
}

// `file` with `chunk` inserted in front of the chunk tagged `before`, and
// the RIFF size mended.
std::vector<uint8_t> insert_before(std::vector<uint8_t> file, const char* before,
    const std::vector<uint8_t>& chunk)
{
    const auto at = std::search(file.begin() + 12, file.end(), before, before + 4);
    EXPECT_NE(at, file.end());
    file.insert(at, chunk.begin(), chunk.end());
    const uint32_t riff_size = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = uint8_t(riff_size >> (8 * i));
    return file;
}

// Everything the media's PCM source delivers, as bytes.
std::vector<uint8_t> decoded_bytes(MediaFile& media) { return test::drain(media.source(), 1000); }

// sox's decoding as the bytes our chain delivers (8-bit PCM stays 8-bit).
std::vector<uint8_t> sox_bytes(const std::string& path, bool eight_bit)
{
    if (eight_bit)
        return test::sox_decode_u8(path);
    const std::vector<int16_t> samples = test::sox_decode_s16(path);
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

struct Source {
    const char* name;
    const char* type;
    int rate;
    int channels;
    int bits;
    double seconds; // whole blocks for the coded formats: sox decodes them whole
    const char* encoding;
};

const Source sources[] = {
    { "pcm_s16_stereo", "PCM", 44100, 2, 16, 0.3, "signed-integer" },
    { "pcm_u8_mono", "PCM", 11025, 1, 8, 0.3, "unsigned-integer" },
    { "adpcm_mono", "ADPCM", 8000, 1, 16, 0.5, "ms-adpcm" },
    { "gsm", "GSM", 8000, 1, 16, 0.4, "gsm-full-rate" },
};

TEST(RiffPad, AnOddChunkBeforeDataDecodesExactlyAsSoxDoes)
{
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const std::string original = test::work_path(std::string(s.name) + ".wav");
        ASSERT_TRUE(test::sox_make_wav(original, s.rate, s.channels, s.bits, s.seconds, s.encoding));
        const std::vector<uint8_t> bytes = test::read_bytes(original);
        const std::vector<uint8_t> expected = sox_bytes(original, s.bits == 8);
        ASSERT_FALSE(expected.empty());

        struct Variant {
            const char* name;
            std::vector<uint8_t> bytes;
            bool sox_reads_it;
        };
        std::vector<Variant> variants = {
            { "padded, before data", insert_before(bytes, "data", odd_list_chunk(true)), true },
            { "two, padded",
                insert_before(insert_before(bytes, "data", odd_list_chunk(true)), "data",
                    odd_list_chunk(true)),
                true },
            // sox itself misreads these.
            { "pad byte left out", insert_before(bytes, "data", odd_list_chunk(false)), false },
            { "two, pad bytes left out",
                insert_before(insert_before(bytes, "data", odd_list_chunk(false)), "data",
                    odd_list_chunk(false)),
                false },
        };
        // The coded formats' "fact" is searched for behind fmt, too.
        if (std::strcmp(s.type, "PCM") != 0)
            variants.push_back(
                { "padded, between fmt and fact", insert_before(bytes, "fact", odd_list_chunk(true)), true });
        for (const Variant& v : variants) {
            SCOPED_TRACE(v.name);
            const std::string path = test::work_path(std::string(s.name) + "_odd_list.wav");
            ASSERT_TRUE(test::write_bytes(path, v.bytes));
            std::unique_ptr<MediaFile> media = open_media(test::u16(path));
            ASSERT_TRUE(media);
            EXPECT_EQ(media->type_name(), test::u16(s.type));
            const std::vector<uint8_t> ours = decoded_bytes(*media);
            EXPECT_EQ(ours, expected);
            if (v.sox_reads_it) {
                EXPECT_EQ(ours, sox_bytes(path, s.bits == 8));
            }
        }
    }
}

}
}
