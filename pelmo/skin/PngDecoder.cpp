/*
 * Decodes a PNG byte buffer into RGBA pixels by running a small state machine over one PngContext.
 * The steps are: check the signature; read every chunk into the header, palette, transparency and
 * joined IDAT bytes; validate the header and allocate the pixels; then inflate the IDAT data with
 * zlib into PngScanlines. Each step moves the state forward or to Error. decode_png_with_reason
 * reports the text set by the failing step, and decode_png drops it.
 */
#include "pelmo/skin/PngDecoder.h"

#include "pelmo/skin/PngScanlines.h"
#include "pelmo/system/ByteReader.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <new>

namespace pelmo {

namespace {

// These are the eight bytes every PNG file must start with.
constexpr std::array<uint8_t, 8> Signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// Packs four characters big-endian, the way read_u32_be reads a chunk type, so a type compares as
// one number.
constexpr uint32_t chunk_type(const char (&name)[5])
{
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16)
        | (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// IHDR as stored: width, height (big-endian), then five one-byte fields.
constexpr size_t IhdrSize = 13;
static_assert(IhdrSize == 4 + 4 + 5);

// The decoder's steps, in order; each step is one function below.
enum class State { NotDecoded, SignatureChecked, ChunksRead, HeaderValidated, ImageDecoded, Error };

// The state shared by all steps. gamma is stored in units of 1 / 100000 as in gAMA, so the default
// means 1.0.
struct PngContext {
    State state { State::NotDecoded };
    ByteReader input;
    PngHeader header;
    bool have_header { false };
    PngPalette palette;
    PngTransparency transparency;
    uint32_t gamma { 100000 };
    // IDAT chunks are joined in file order because the zlib stream may be split across many of
    // them.
    std::vector<uint8_t> idat;
    PngImage image;
};

bool check_signature(PngContext& png)
{
    // read_span fails when fewer than eight bytes remain, which ends in Error.
    std::span<const uint8_t> bytes;
    return png.input.read_span(Signature.size(), bytes)
        && std::memcmp(bytes.data(), Signature.data(), Signature.size()) == 0;
}

void read_header(PngContext& png, std::span<const uint8_t> data)
{
    ByteReader r(data);
    // Only called with at least IhdrSize bytes, so both reads are in range. A later IHDR
    // overwrites an earlier one.
    png.header.width = *r.u32_be_at(0);
    png.header.height = *r.u32_be_at(4);
    png.header.bit_depth = data[8];
    png.header.color_type = data[9];
    png.header.compression = data[10];
    png.header.filter = data[11];
    png.header.interlace = data[12];
    png.have_header = true;
}

void read_transparency(PngContext& png, std::span<const uint8_t> data)
{
    auto& t = png.transparency;
    // The meaning of tRNS depends on the colour type. Before any IHDR, 0xFF matches no case, so
    // the chunk is ignored.
    switch (png.have_header ? png.header.color_type : 0xFF) {
    case 0:
        if (data.size() >= 2) {
            t.grey = uint16_t((data[0] << 8) | data[1]);
            t.has_key = true;
        }
        break;
    case 2:
        if (data.size() >= 6) {
            t.red = uint16_t((data[0] << 8) | data[1]);
            t.green = uint16_t((data[2] << 8) | data[3]);
            t.blue = uint16_t((data[4] << 8) | data[5]);
            t.has_key = true;
        }
        break;
    case 3:
        // Only as many palette entries as the chunk holds are set; the others keep their earlier
        // values.
        for (size_t i = 0; i < data.size() && i < t.palette_alpha.size(); ++i)
            t.palette_alpha[i] = data[i];
        break;
    default:
        break;
    }
}

// Chunks in order: length, type, data, CRC (not verified). Reading stops at
// IEND, when fewer than 4 bytes remain, or at a chunk longer than what is left.
bool read_chunks(PngContext& png)
{
    for (;;) {
        uint32_t length = 0;
        uint32_t type = 0;
        if (png.input.remaining() < 4 || !png.input.read_u32_be(length) || !png.input.read_u32_be(type))
            break;
        std::span<const uint8_t> data;
        // A length longer than what is left stops reading, but everything read so far is kept.
        if (!png.input.read_span(length, data))
            break;
        // The CRC is skipped, and a file cut short inside it is tolerated.
        png.input.skip(std::min<size_t>(4, png.input.remaining())); // CRC
        if (type == chunk_type("IEND"))
            break;
        if (type == chunk_type("IHDR")) {
            if (length >= IhdrSize)
                read_header(png, data);
        } else if (type == chunk_type("PLTE")) {
            // A palette whose length is not a multiple of 3 fails the whole decode.
            if (length % 3 != 0)
                return false;
            // At most 256 entries are kept.
            png.palette.count = std::min<size_t>(length / 3, 256);
            for (size_t i = 0; i < png.palette.count; ++i)
                png.palette.colors[i] = { data[3 * i], data[3 * i + 1], data[3 * i + 2] };
        } else if (type == chunk_type("tRNS")) {
            read_transparency(png, data);
        } else if (type == chunk_type("gAMA")) {
            if (auto gamma = ByteReader(data).u32_be_at(0))
                png.gamma = *gamma; // kept, not applied
        } else if (type == chunk_type("IDAT")) {
            png.idat.insert(png.idat.end(), data.begin(), data.end());
        }
    }
    // Only a header is required: with no IDAT at all, the image keeps its zeroed pixels.
    return png.have_header;
}

bool validate_and_allocate(PngContext& png)
{
    const PngHeader& h = png.header;
    if (!png_format_is_supported(h.color_type, h.bit_depth))
        return false;
    // The product is taken in 64 bits, so it cannot wrap before the comparison: 65536 x 65536 is
    // refused rather than read as 0.
    if (h.width == 0 || h.height == 0 || uint64_t(h.width) * h.height > MaxPngPixels)
        return false;
    try {
        // Four bytes per pixel, zeroed, so pixels the data never reaches stay transparent black.
        png.image.pixels.assign(size_t(h.width) * h.height * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    png.image.width = h.width;
    png.image.height = h.height;
    return true;
}

// The zlib stream of the joined IDAT data, inflated piece by piece into the
// scanline stage. Corrupt or truncated data ends decoding where it breaks;
// only row buffers that cannot be allocated fail the image.
bool inflate_image(PngContext& png)
{
    std::optional<PngScanlines> stage;
    try {
        stage.emplace(png.header, png.palette, png.transparency, png.image);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PngScanlines& scanlines = *stage;
    // The image is still returned, with every pixel left zero.
    if (!scanlines.is_ready())
        return true; // an unknown interlace method: no pixel is decoded
    z_stream zs {};
    // A zlib setup failure also keeps the blank image.
    if (inflateInit(&zs) != Z_OK)
        return true;
    std::array<uint8_t, 32768> out;
    zs.next_in = png.idat.data();
    zs.avail_in = uInt(png.idat.size());
    for (;;) {
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        int result = inflate(&zs, Z_NO_FLUSH);
        size_t produced = out.size() - zs.avail_out;
        // feed returns false once every row is complete. Otherwise the loop ends at the end of the
        // stream, on any zlib error, or when no input or output is left.
        if (produced > 0 && !scanlines.feed(out.data(), produced))
            break; // every row is complete
        // Z_DATA_ERROR at the very end is the Adler-32 trailer, which we do not verify.
        if (result != Z_OK || (produced == 0 && zs.avail_in == 0))
            break;
    }
    inflateEnd(&zs);
    return true;
}

}

std::optional<PngImage> decode_png(const uint8_t* bytes, size_t length)
{
    // Only the image is returned; the reason is dropped.
    return decode_png_with_reason(bytes, length).value;
}

Result<std::optional<PngImage>> decode_png_with_reason(const uint8_t* bytes, size_t length)
{
    Result<std::optional<PngImage>> decoded;
    // The text is set after each step but read only in Error, so at that point it names the step
    // that just failed.
    const char16_t* refusal = u"";
    PngContext png;
    // A null buffer reads as empty, whatever length is given, and fails the signature check.
    png.input = ByteReader(bytes, bytes ? length : 0);
    while (png.state != State::ImageDecoded && png.state != State::Error) {
        switch (png.state) {
        case State::NotDecoded:
            png.state = check_signature(png) ? State::SignatureChecked : State::Error;
            refusal = u"not a PNG file (no PNG signature)";
            break;
        case State::SignatureChecked:
            png.state = read_chunks(png) ? State::ChunksRead : State::Error;
            refusal = u"its header or palette chunk is missing or damaged";
            break;
        case State::ChunksRead:
            png.state = validate_and_allocate(png) ? State::HeaderValidated : State::Error;
            refusal = u"an unsupported colour type and depth, a bad palette or an image too large";
            break;
        case State::HeaderValidated:
            png.state = inflate_image(png) ? State::ImageDecoded : State::Error;
            refusal = u"not enough memory for its pixels";
            break;
        default:
            break;
        }
    }
    if (png.state == State::Error) {
        decoded.failure = Failure::of(refusal);
        return decoded;
    }
    // The pixels are moved out of the context, not copied.
    decoded.value = std::move(png.image);
    return decoded;
}

}
