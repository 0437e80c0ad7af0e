#pragma once
// The RIFF WAVE header as the WAV readers need it, and its parser. The
// parser reads the file step by step (RIFF header, "fmt " chunk, the
// format's own extension and chunks, "data" chunk header) and leaves the
// file at the first data byte. Each format subclasses WaveFormat for the
// part of the header that is its own.
//
// RIFF rule followed here: a chunk is a four-character tag, a 32-bit
// little-endian payload size, then the payload, and one pad byte when the
// size is odd (writers that leave the pad byte out are recognised too).
// "fmt " must come first.

#include <cstdint>

namespace pelmo {
class File;
}

namespace tonaro {

// On-disk layouts, decoded field by field (all little-endian).
struct RiffHeaderLayout {
    char riff[4]; // "RIFF"
    uint32_t riff_size;
    char wave[4]; // "WAVE"
};
static_assert(sizeof(RiffHeaderLayout) == 12);

struct ChunkHeaderLayout {
    char tag[4];
    uint32_t size;
};
static_assert(sizeof(ChunkHeaderLayout) == 8);

struct FmtCoreLayout {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t rate;
    uint32_t average_bytes_per_second;
    uint16_t block_align;
    uint16_t bits;
};
static_assert(sizeof(FmtCoreLayout) == 16);

class WaveFormat {
public:
    virtual ~WaveFormat() = default;

    // Reads the header from the start of file; true when this format accepts
    // it. The file is then at data_start. Any short read fails.
    bool parse(pelmo::File& file);

    int channels { 0 };
    int bits { 0 };
    uint32_t rate { 0 };
    uint16_t format_tag { 0 };
    uint32_t average_bytes_per_second { 0 };
    uint16_t block_align { 0 };

    uint32_t riff_size { 0 };
    uint32_t fmt_size { 0 };
    uint32_t data_size { 0 };
    uint64_t data_start { 0 };

protected:
    // The format's own part of the fmt chunk, read with read_fmt_bytes;
    // whatever it leaves of the chunk is skipped afterwards.
    virtual bool read_extension(pelmo::File&) { return true; }
    // What follows the fmt chunk before "data" (the "fact" chunk of coded
    // formats), and the decision whether the format is accepted.
    virtual bool read_extra(pelmo::File& file) = 0;

    // Exactly n more bytes of the fmt chunk; fails, reading nothing, when the
    // chunk holds fewer than n bytes still unread.
    bool read_fmt_bytes(pelmo::File& file, uint8_t* out, uint32_t n);
    // Reads "fact" and its 32-bit sample count (searched from where the file is).
    bool read_fact(pelmo::File& file, uint32_t& sample_count);

private:
    uint32_t m_fmt_left { 0 };
};

// Searches chunk headers from the file's position for tag; on success the
// file is at the chunk's payload and size holds its stored size. Fails
// when a header cannot be read in full or a chunk reaches past the file.
bool find_chunk(pelmo::File& file, const char (&tag)[5], uint32_t& size);

// Where the chunk after one of `size` bytes whose payload ends at
// `payload_end` starts: behind the pad byte when the size is odd, unless
// the writer evidently left the pad byte out. Moves the file's position.
uint64_t next_chunk_start(pelmo::File& file, uint64_t payload_end, uint32_t size);

// Reads exactly n bytes; false on a short read.
bool read_exact(pelmo::File& file, uint8_t* out, uint32_t n);

}
