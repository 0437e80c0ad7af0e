// The image decompressor, checked on files written by ffmpeg and by hand.

#include "pelmo/platform/draw/ImageCodec.h"
#include "pelmo/platform/draw/ImageSize.h"
#include "pelmo/platform/drawing/BmpBytes.h"
#include "support/TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace pelmo::platform;
using tonaro::testing::TestFolder;

namespace {

// True only when the shell command exits with status 0.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A test pattern written by ffmpeg in the file's format.
std::string ffmpeg_image(const TestFolder& folder, const std::string& name)
{
    std::string out = folder / name;
    // Needs ffmpeg on the PATH. The lavfi testsrc source gives one 24 by 12 frame of a pattern.
    std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=24x12:rate=1 -frames:v 1 ";
    if (name.ends_with(".bmp"))
        command += "-pix_fmt bgr24 ";
    // The single quotes keep the shell from splitting a path that contains spaces.
    command += "'" + out + "'";
    EXPECT_TRUE(run(command)) << command;
    return out;
}

// The same file decoded by ffmpeg: red, green, blue bytes per pixel.
std::vector<uint8_t> ffmpeg_pixels(const TestFolder& folder, const std::string& image)
{
    // The raw file sits next to the image. rgb24 gives three bytes a pixel with the top row first,
    // which the comparison indexes as (y * width + x) * 3.
    std::string raw = image + ".rgb";
    std::string command = "ffmpeg -v error -y -i '" + image + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'";
    EXPECT_TRUE(run(command)) << command;
    return tonaro::testing::read_bytes(raw);
}

}

TEST(ImageCodec, DecodesBitmapsOfEveryKindLikeFfmpeg)
{
    TestFolder folder;
    struct Case {
        const char* pix_fmt; // as ffmpeg's BMP encoder writes it
        int tolerance; // ffmpeg widens 16-bit channels by shifting, without filling the low bits
    };
    // Each format is one that ffmpeg writes as a BMP. The tolerance is the largest channel
    // difference allowed from ffmpeg's own decoding of the same file.
    for (const Case& c : { Case { "bgr24", 0 }, Case { "bgra", 0 }, Case { "rgb565le", 4 },
             Case { "rgb555le", 4 }, Case { "rgb444le", 17 }, Case { "pal8", 0 }, Case { "rgb8", 0 },
             Case { "rgb4_byte", 0 }, Case { "gray", 0 }, Case { "monob", 0 } }) {
        SCOPED_TRACE(c.pix_fmt);
        std::string path = folder / (std::string(c.pix_fmt) + ".bmp");
        // 23 is odd, so a 24-bit row of 69 bytes carries 3 padding bytes to reach 72.
        std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=23x11:rate=1 -frames:v 1 -pix_fmt "
            + std::string(c.pix_fmt) + " '" + path + "'";
        ASSERT_TRUE(run(command)) << command;
        auto bytes = tonaro::testing::read_bytes(path);
        auto reference = ffmpeg_pixels(folder, path);
        ASSERT_EQ(reference.size(), size_t(23 * 11 * 3));
        Bitmap b;
        ASSERT_TRUE(decode_image(bytes.data(), bytes.size(), b));
        ASSERT_EQ(b.width(), 23);
        ASSERT_EQ(b.height(), 11);
        int worst = 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x) {
                const uint8_t* r = &reference[size_t(y * 23 + x) * 3];
                const Color p = b.at(x, y);
                worst = std::max({ worst, std::abs(red_of(p) - r[0]), std::abs(green_of(p) - r[1]),
                    std::abs(blue_of(p) - r[2]) });
                // Only bgra stores alpha, so every other format must decode as fully opaque.
                if (std::string(c.pix_fmt) != "bgra") {
                    EXPECT_EQ(alpha_of(p), 0xFF) << x << "," << y;
                }
            }
        EXPECT_LE(worst, c.tolerance);
        // Every shorter prefix of the file is refused, never read past.
        for (size_t cut : { size_t(0), size_t(13), size_t(53), bytes.size() / 2, bytes.size() - 1 }) {
            // Cut 13 ends inside the 14-byte file header and 53 is one byte short of the end of
            // the 40-byte info header. The last cut drops only the final byte.
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            EXPECT_FALSE(decode_image(prefix.data(), prefix.size(), b)) << cut;
        }
    }
}

// decode_image must leave the bitmap as it was, while refused_image_format names which of the two
// formats it saw.
TEST(ImageCodec, GifAndJpegAreRefusedWithoutDecoding)
{
    TestFolder folder;
    for (const char* name : { "pattern.gif", "pattern.jpg" }) {
        auto bytes = tonaro::testing::read_bytes(ffmpeg_image(folder, name));
        // Filled with 5 so that any write by a failed decode shows.
        Bitmap b(2, 2, 5);
        EXPECT_FALSE(decode_image(bytes.data(), bytes.size(), b)) << name;
        EXPECT_EQ(b.at(0, 0), 5u) << "untouched";
        ASSERT_TRUE(refused_image_format(bytes.data(), bytes.size()).has_value()) << name;
        EXPECT_EQ(*refused_image_format(bytes.data(), bytes.size()),
            std::string(name).ends_with("gif") ? ImageFormat::Gif : ImageFormat::Jpeg);
    }
    // The GIF that passes the header check and made the library's GIF loader
    // free a bad pointer: refused, and named as a GIF for the message.
    auto crash = tonaro::testing::read_bytes(
        std::string(std::getenv("TONARO_SOURCE_DIR")) + "/tests/fixtures/images/gif-loader-bad-free.gif");
    ASSERT_EQ(crash.size(), 93u);
    ASSERT_TRUE(read_image_header(crash.data(), crash.size()).has_value()) << "it passes the header check";
    Bitmap b;
    EXPECT_FALSE(decode_image(crash.data(), crash.size(), b));
    EXPECT_EQ(refused_image_format(crash.data(), crash.size()), ImageFormat::Gif);
    // A BMP is one the decoder takes, so it is not reported as refused.
    auto bmp = tonaro::testing::read_bytes(ffmpeg_image(folder, "pattern.bmp"));
    EXPECT_FALSE(refused_image_format(bmp.data(), bmp.size()).has_value());
}

// A checkerboard of 5 by 3 pixels. Up to 8 bits the value is a palette index, 0 or 1; at 24 bits
// it is the colour itself. Every depth must decode to the same colours, and the 5-pixel width
// leaves padding in each row.
TEST(ImageCodec, HandWrittenBitmapsOfEveryDepth)
{
    for (int bits : { 1, 4, 8, 24 }) {
        tonaro::testing::BmpSpec spec;
        spec.width = 5;
        spec.height = 3;
        spec.bits = bits;
        spec.palette = { 0x102030, 0xA0B0C0 };
        spec.value = [bits](int x, int y) -> uint32_t {
            uint32_t index = (x + y) % 2;
            return bits <= 8 ? index : (index ? 0xA0B0C0 : 0x102030);
        };
        auto bytes = tonaro::testing::bmp_bytes(spec);
        Bitmap b;
        ASSERT_TRUE(decode_image(bytes.data(), bytes.size(), b)) << bits;
        ASSERT_EQ(b.width(), 5);
        ASSERT_EQ(b.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_TRUE(same_rgb(b.at(x, y), (x + y) % 2 ? rgb(0xA0, 0xB0, 0xC0) : rgb(0x10, 0x20, 0x30)))
                    << bits << " bits at " << x << "," << y;
    }
}

TEST(ImageCodec, RowOrderAlphaAndPalettesAsTheHeadersSay)
{
    // Builds a 3 by 2 BMP with a one-colour palette, which only matters at 8 bits.
    auto spec_of = [](int bits, bool top_down, std::function<uint32_t(int, int)> value) {
        tonaro::testing::BmpSpec spec;
        spec.width = 3;
        spec.height = 2;
        spec.bits = bits;
        spec.top_down = top_down;
        spec.palette = { 0x102030 };
        spec.value = std::move(value);
        return tonaro::testing::bmp_bytes(spec);
    };
    // Every pixel gets its own colour, so swapped rows or columns would show. For example, x=2,
    // y=1 gives 0x306090 + 0x40 = 0x3060D0.
    auto coded = [](int x, int y) { return uint32_t(0x102030 * (x + 1) + 0x40 * y); };
    // Both row orders must give the same image, with every pixel opaque.
    for (bool top_down : { false, true }) {
        auto bytes = spec_of(24, top_down, coded);
        Bitmap b;
        ASSERT_TRUE(decode_image(bytes.data(), bytes.size(), b));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(b.at(x, y), 0xFF000000u | coded(x, y)) << top_down << " " << x << "," << y;
    }
    // 32 bits: the fourth byte is alpha, unless it is 0 everywhere.
    auto with_alpha = spec_of(32, false, [](int x, int) { return uint32_t(x * 0x40) << 24 | 0x123456; });
    // Every fourth byte is zero here.
    auto without = spec_of(32, false, [](int, int) { return 0x123456u; });
    Bitmap a, o;
    ASSERT_TRUE(decode_image(with_alpha.data(), with_alpha.size(), a));
    ASSERT_TRUE(decode_image(without.data(), without.size(), o));
    // x=0 stores alpha 0, which is kept because other pixels have non-zero alpha. x=2 stores 2 *
    // 0x40 = 0x80.
    EXPECT_EQ(a.at(0, 0), 0x00123456u);
    EXPECT_EQ(a.at(2, 1), 0x80123456u);
    // Because the fourth byte is zero everywhere, the pixels come out opaque.
    EXPECT_EQ(o.at(1, 1), 0xFF123456u);
    // A palette index past the stored colours is black.
    auto indexed = spec_of(8, false, [](int x, int) { return uint32_t(x * 100); });
    // Offset 46 follows the layout bmp_bytes writes: the 14 file-header bytes plus 32 bytes into
    // the info header. Only its low byte is set. The indices 100 and 200 then lie past the one
    // stored colour.
    indexed[46] = 1; // colours used: 1
    Bitmap p;
    ASSERT_TRUE(decode_image(indexed.data(), indexed.size(), p));
    EXPECT_EQ(p.at(0, 0), 0xFF102030u);
    EXPECT_EQ(p.at(1, 0), 0xFF000000u);
    // Headers that claim more than the bytes hold are refused.
    struct Lie {
        size_t at;
        uint8_t value;
        const char* what;
    };
    // Offsets are into the 78-byte, 24-bit file from spec_of. At 10 is the pixel offset, and 0xF0
    // (240) points past the end. At 19 is the second width byte, which makes the width 3 + 0x8000
    // = 32771.
    for (const Lie& lie : { Lie { 10, 0xF0, "pixels past the end" }, Lie { 14, 41, "an unknown header size" },
             Lie { 26, 2, "two planes" }, Lie { 28, 7, "7 bits a pixel" }, Lie { 30, 1, "run-length coded" },
             Lie { 19, 0x80, "a side above 10,000" } }) {
        auto bytes = spec_of(24, false, coded);
        // at() makes a wrong offset throw rather than write outside the vector.
        bytes.at(lie.at) = lie.value;
        Bitmap b;
        EXPECT_FALSE(decode_image(bytes.data(), bytes.size(), b)) << lie.what;
    }
}

TEST(ImageCodec, RejectsWhatIsNoImage)
{
    // Twelve bytes with no image signature.
    const uint8_t junk[] = { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    Bitmap b(2, 2, 5);
    EXPECT_FALSE(decode_image(junk, sizeof junk, b));
    EXPECT_EQ(b.at(0, 0), 5u) << "untouched on failure";
    EXPECT_FALSE(decode_image(nullptr, 0, b));
    tonaro::testing::BmpSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.value = [](int, int) { return 0u; };
    auto bytes = tonaro::testing::bmp_bytes(spec);
    // Twenty bytes stop in the middle of the width field of the info header.
    EXPECT_FALSE(decode_image(bytes.data(), 20, b)) << "a header cut short";
}

// For each format, read_image_header gives the size without decoding. A size field rewritten to
// 20,000 must still be read, but decoding must refuse it.
TEST(ImageCodec, HeaderSizesAndRefusedClaims)
{
    TestFolder folder;
    struct Case {
        const char* name;
        ImageFormat format;
    };
    for (const Case& c : { Case { "pattern.bmp", ImageFormat::Bmp }, Case { "pattern.gif", ImageFormat::Gif },
             Case { "pattern.jpg", ImageFormat::Jpeg } }) {
        auto bytes = tonaro::testing::read_bytes(ffmpeg_image(folder, c.name));
        auto header = read_image_header(bytes.data(), bytes.size());
        ASSERT_TRUE(header.has_value()) << c.name;
        EXPECT_EQ(header->format, c.format) << c.name;
        EXPECT_EQ(header->size, (Size { 24, 12 })) << c.name;
        // Nine bytes are too few for any of the three headers.
        EXPECT_FALSE(read_image_header(bytes.data(), 9).has_value()) << c.name << " cut short";

        // The same file claiming a side of 20,000 pixels is refused before
        // anything is decoded.
        auto huge = bytes;
        // Writes a 16-bit value in the byte order of the format: little-endian for BMP and GIF,
        // big-endian for JPEG.
        auto put16 = [&](size_t at, uint32_t v, bool big_endian) {
            huge.at(at) = uint8_t(big_endian ? v >> 8 : v);
            huge.at(at + 1) = uint8_t(big_endian ? v : v >> 8);
        };
        if (c.format == ImageFormat::Bmp) {
            // Offset 18 is the low half of the BMP width.
            put16(18, 20000, false);
        } else if (c.format == ImageFormat::Gif) {
            // The first image descriptor, wider than the screen.
            size_t at = 13 + ((huge[10] & 0x80) ? 3 * (size_t(2) << (huge[10] & 7)) : 0);
            // A global colour table of 3 * 2^(n+1) bytes follows the 13-byte screen header when
            // bit 0x80 of byte 10 is set. Extension blocks start with 0x21: skip the introducer
            // and label, then the sub-blocks, each led by its length, up to the zero terminator.
            while (huge.at(at) == 0x21) {
                at += 2;
                while (huge.at(at) != 0)
                    at += 1 + huge[at];
                ++at;
            }
            // 0x2C opens the image descriptor, whose width sits five bytes in, after the left and
            // top positions.
            ASSERT_EQ(huge.at(at), 0x2C);
            put16(at + 5, 20000, false);
        } else {
            // After the two-byte start-of-image marker, segments are skipped by their big-endian
            // lengths until a start-of-frame marker from 0xC0 to 0xC3.
            size_t at = 2;
            while (!(huge.at(at + 1) >= 0xC0 && huge[at + 1] <= 0xC3))
                at += 2 + size_t((huge.at(at + 2) << 8) | huge.at(at + 3));
            // In a start-of-frame segment the width comes after the marker, length, precision and
            // height, seven bytes in.
            put16(at + 7, 20000, true);
        }
        auto claimed = read_image_header(huge.data(), huge.size());
        ASSERT_TRUE(claimed.has_value()) << c.name;
        EXPECT_EQ(claimed->size.width, 20000) << c.name;
        Bitmap b;
        EXPECT_FALSE(decode_image(huge.data(), huge.size(), b)) << c.name;
    }
    // The PNG signature followed by zeros gives no header.
    const uint8_t png_signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0 };
    EXPECT_FALSE(read_image_header(png_signature, sizeof png_signature).has_value())
        << "PNG is not the decompressor's";
}
