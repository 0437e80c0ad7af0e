// Finding and decoding skin images: the archive members, the loose files
// beside the archive, the direct bitmap reader, and the shared image cache.

#include "pelmo/skin/DirectBitmapReader.h"
#include "pelmo/skin/ImageFormatChain.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/pictures/PictureFixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace pelmo;
using namespace tonaro::testing;
using platform::Bitmap;

namespace {

// Reads the decoded colour bitmap of a loaded picture at (x, y), keeping only the 24 RGB bits
// through rgb_of. It dereferences image(), so callers check is_loaded first.
uint32_t colour_at(const Picture& p, int x, int y) { return rgb_of(p.image()->colour.at(x, y)); }

// An image file converted by ffmpeg from a BMP (for the PNG, GIF and JPEG steps).
std::vector<uint8_t> converted(const TestFolder& folder, const std::vector<uint8_t>& bmp,
    const std::string& extension)
{
    // Every call writes to the same two scratch names in the folder and overwrites them, so the
    // returned bytes must be read before the next conversion starts.
    std::string in = folder / "convert-in.bmp", out = folder / ("convert-out." + extension);
    write_bytes(in, bmp);
    // -y lets the output replace the previous call's file, and -frames:v 1 keeps a single frame.
    std::string command = "ffmpeg -v error -y -i '" + in + "' -frames:v 1 '" + out + "'";
    // A failed command is reported, but the test carries on with whatever read_bytes then finds at
    // the output path.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_bytes(out);
}

}

// A colour that differs between source and source shows which one load took: the archive member,
// or the loose file beside the archive.
TEST(ImageLoading, ArchiveMembersComeBeforeLooseFiles)
{
    TestFolder folder;
    const auto red = solid_bmp(2, 2, 0xFF0000), blue = solid_bmp(2, 2, 0x0000FF),
               green = solid_bmp(2, 2, 0x00FF00);
    // The second member's name has an upper-case extension, so it is found by a lookup for
    // "inside" only if member names compare without case.
    write_bytes(folder / "skin.skin", stored_zip({ { "both.bmp", blue }, { "inside.BMP", green } }));
    // The loose files repeat both names with other colours. If a loose file won, its colour would
    // appear instead of the member's.
    write_bytes(folder / "both.bmp", green);
    write_bytes(folder / "inside.bmp", red);
    const std::u16string archive = device(folder / "skin.skin");

    Picture both, inside;
    // The load arguments are the archive device path, the picture name without extension, stretch,
    // and scale.
    both.load(archive, u"both", false, 1);
    inside.load(archive, u"inside", false, 1);
    ASSERT_TRUE(both.is_loaded());
    EXPECT_EQ(colour_at(both, 0, 0), 0x0000FFu) << "the member wins over the loose file";
    ASSERT_TRUE(inside.is_loaded());
    EXPECT_EQ(colour_at(inside, 1, 1), 0x00FF00u) << "member names compare without case";
    // After a plain load, the picture's size equals the 2 x 2 image it found.
    EXPECT_EQ(both.size(), (Size { 2, 2 }));
}

TEST(ImageLoading, GifAndJpegPicturesAreFoundButRefused)
{
    // Their bytes never reach a decoder: a GIF member, or a loose GIF or
    // JPEG reached in the chain, stops the search without a bitmap, as a
    // broken picture does; a BMP before them in the chain is still taken.
    TestFolder folder;
    const auto red = solid_bmp(3, 2, 0xFF0000), blue = solid_bmp(3, 2, 0x0000FF);
    // TONARO_SOURCE_DIR locates the checked-in fixture.
    const auto crash = read_bytes(
        std::string(std::getenv("TONARO_SOURCE_DIR")) + "/tests/fixtures/images/gif-loader-bad-free.gif");
    // The length check confirms that the fixture bytes were actually read.
    ASSERT_EQ(crash.size(), 93u);
    // The archive lists member.gif before member.bmp, so the "member" case expects the GIF to end
    // the search even though a BMP of that name follows it.
    write_bytes(folder / "skin.skin",
        stored_zip({ { "member.gif", converted(folder, red, "gif") }, { "member.bmp", blue },
            { "crash.gif", crash } }));
    write_bytes(folder / "a.png", converted(folder, red, "png"));
    write_bytes(folder / "a.bmp", blue);
    write_bytes(folder / "b.bmp", blue);
    write_bytes(folder / "b.gif", converted(folder, red, "gif"));
    write_bytes(folder / "c.gif", converted(folder, blue, "gif"));
    write_bytes(folder / "c.jpg", converted(folder, blue, "jpg"));
    write_bytes(folder / "d.jpg", converted(folder, blue, "jpg"));
    write_bytes(folder / "e.gif", crash);
    const std::u16string archive = device(folder / "skin.skin");

    // Case "a" expects the PNG over a.bmp (red). Case "b" expects the BMP over b.gif (blue). Cases
    // "c", "d" and "e" each reach a GIF or JPEG first, or only, and load nothing.
    struct Case {
        const char16_t* name;
        std::optional<uint32_t> colour; // none: not loaded
    };
    for (const Case& c : { Case { u"member", std::nullopt }, Case { u"crash", std::nullopt },
             Case { u"a", 0xFF0000 }, Case { u"b", 0x0000FF }, Case { u"c", std::nullopt },
             Case { u"d", std::nullopt }, Case { u"e", std::nullopt } }) {
        Picture p;
        p.load(archive, c.name, false, 1);
        // The first character of the name identifies the failing case in the message.
        ASSERT_EQ(p.is_loaded(), c.colour.has_value()) << char(c.name[0]);
        if (c.colour) {
            // Both loaded cases come from 3 x 2 sources, so (2, 1) is the last pixel.
            EXPECT_EQ(p.image()->width, 3);
            EXPECT_EQ(colour_at(p, 2, 1), *c.colour) << char(c.name[0]);
        }
    }
}

TEST(ImageLoading, AFoundButBrokenImageStopsTheSearch)
{
    TestFolder folder;
    // Eight bytes: a GIF signature followed by two zeros, too short to be any image.
    const std::vector<uint8_t> junk = { 'G', 'I', 'F', '8', '9', 'a', 0, 0 };
    write_bytes(folder / "skin.skin", stored_zip({ { "bad.gif", junk } }));
    // "bad" has a broken GIF member plus a good loose BMP. "worse" has a broken loose BMP plus a
    // valid bitmap saved under a .gif name. Both expect nothing to load, so the first broken find
    // ends the search.
    write_bytes(folder / "bad.bmp", solid_bmp(2, 2, 0xFF0000));
    write_bytes(folder / "worse.bmp", junk);
    write_bytes(folder / "worse.gif", solid_bmp(2, 2, 0xFF0000));
    write_bytes(folder / "notpng.png", junk);
    // "notpng" pairs a junk PNG with a good green BMP. Unlike GIF or BMP, an undecodable PNG lets
    // the chain move on.
    write_bytes(folder / "notpng.bmp", solid_bmp(2, 2, 0x00FF00));
    const std::u16string archive = device(folder / "skin.skin");

    Picture bad, worse, notpng, nothing;
    bad.load(archive, u"bad", false, 1);
    worse.load(archive, u"worse", false, 1);
    notpng.load(archive, u"notpng", false, 1);
    nothing.load(archive, u"nothing", false, 1);
    EXPECT_FALSE(bad.is_loaded());
    EXPECT_FALSE(worse.is_loaded());
    EXPECT_FALSE(nothing.is_loaded());
    ASSERT_TRUE(notpng.is_loaded()) << "a PNG that does not decode passes to the next format";
    EXPECT_EQ(colour_at(notpng, 0, 0), 0x00FF00u);
    // A picture with no file anywhere still records the name it was asked for in its image key.
    EXPECT_EQ(nothing.image_key().name, u"nothing");
}

TEST(ImageLoading, DirectReaderTakesBitmapsTheDecompressorRefuses)
{
    // A bitmap member whose signature is not "BM": the direct reader does
    // not look at it.
    TestFolder folder;
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    // Each pixel is position-coded, so the loop below checks that every source pixel landed in its
    // place.
    spec.value = [](int x, int y) { return coded(x, y); };
    // Only the two signature bytes change. The header fields the direct reader uses stay valid.
    spec.signature[0] = 'X';
    spec.signature[1] = 'Y';
    write_bytes(folder / "skin.skin", stored_zip({ { "odd.bmp", bmp_bytes(spec) } }));
    Picture p;
    p.load(device(folder / "skin.skin"), u"odd", false, 1);
    ASSERT_TRUE(p.is_loaded());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(colour_at(p, x, y), coded(x, y));
}

// Every case draws the same 7 x 3 pattern through the palette (or directly for 24 and 32 bits), so
// decoding is compared across every depth and both row orders.
TEST(DirectBitmapReader, EveryDepthAndRowOrder)
{
    const std::vector<uint32_t> palette = { 0x000000, 0xFF8000, 0x00FF80, 0x8000FF, 0x123456 };
    struct Case {
        int bits;
        bool top_down;
    };
    for (const Case& c :
        { Case { 1, false }, Case { 4, false }, Case { 8, true }, Case { 24, false }, Case { 32, true } }) {
        BmpSpec spec;
        spec.width = 7;
        spec.height = 3;
        spec.bits = c.bits;
        spec.top_down = c.top_down;
        spec.palette = palette;
        // A 1-bit bitmap can address only palette entries 0 and 1, so its indices wrap at 2
        // instead of 5.
        const uint32_t colours = c.bits == 1 ? 2 : 5;
        // Up to 8 bits the value is a palette index; above that it is the RGB colour itself.
        // Either way the expected colour below is the same palette entry. For example, (3, 1)
        // gives index 5 % 5 = 0, which is black.
        spec.value = [&](int x, int y) -> uint32_t {
            uint32_t index = uint32_t(x + 2 * y) % colours;
            return c.bits <= 8 ? index : palette[index];
        };
        auto bytes = bmp_bytes(spec);
        Bitmap b;
        // The reader's third argument is given a one-character name here; it plays no part in the
        // checks.
        ASSERT_TRUE(read_direct_bitmap(bytes.data(), bytes.size(), u"t", b)) << c.bits;
        ASSERT_EQ(b.width(), 7);
        ASSERT_EQ(b.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(rgb_of(b.at(x, y)), palette[uint32_t(x + 2 * y) % colours])
                    << c.bits << " " << x << "," << y;
    }
}

TEST(DirectBitmapReader, ShortPaletteBeforeThePixelOffset)
{
    // A 4-bit bitmap that stores only the two colours it uses: the pixels
    // begin at the header's offset, inside where a full palette would end.
    BmpSpec spec;
    spec.width = 6;
    spec.height = 5;
    spec.bits = 4;
    spec.palette = { 0xFF0000, 0x0000FF };
    // Index 1 (blue) is used on the diagonal and index 0 (red) elsewhere.
    spec.value = [](int x, int y) { return uint32_t(x == y); };
    auto bytes = bmp_bytes(spec);
    // 54 bytes is the 14-byte file header plus the 40-byte info header. A full 4-bit palette holds
    // 16 four-byte entries, 64 bytes. Erasing from byte 62 to byte 118 leaves only the first two
    // entries.
    bytes.erase(bytes.begin() + 54 + 8, bytes.begin() + 54 + 64);
    // Byte 10 is the low byte of the pixel-data offset. The new offset 62 fits in that byte, and
    // the higher bytes stay zero.
    bytes[10] = 54 + 8;
    // Byte 46 is the low byte of the info header's colours-used field (14 + 32).
    bytes[46] = 2; // colours used
    Bitmap b;
    ASSERT_TRUE(read_direct_bitmap(bytes.data(), bytes.size(), u"t", b));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), x == y ? 0x0000FFu : 0xFF0000u) << x << "," << y;
}

// Each case is input the reader must handle without a full, sane header: pixel data that ends
// early, headers that end early, and single header fields set out of range.
TEST(DirectBitmapReader, ShortOrImpossibleInput)
{
    BmpSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.value = [](int, int) { return 0xFFFFFFu; };
    auto bytes = bmp_bytes(spec);
    Bitmap b;
    // Pixel rows cut short: the rows the data reaches (the bottom ones, stored
    // first) are read, the others stay black.
    const size_t header = 54, stride = 12;
    ASSERT_TRUE(read_direct_bitmap(bytes.data(), header + stride, u"t", b));
    EXPECT_EQ(rgb_of(b.at(0, 3)), 0xFFFFFFu);
    EXPECT_EQ(rgb_of(b.at(0, 0)), 0u);
    // 40 bytes ends before the 54-byte headers do, so the read is refused instead of filling rows.
    EXPECT_FALSE(read_direct_bitmap(bytes.data(), 40, u"t", b)) << "headers cut short";

    struct Patch {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // These are little-endian header offsets: width at 18, height at 22, bit count at 28,
    // compression at 30.
    const Patch patches[] = {
        { "zero width", 18, 0 },
        { "width beyond 10,000", 18, 20000 },
        { "height of -2^31", 22, 0x80000000u },
        { "compressed", 30, 1 },
        { "unsupported depth", 28, 2 },
    };
    for (const auto& patch : patches) {
        // Each patch works on a fresh copy, so only one field is broken at a time.
        std::vector<uint8_t> broken(bytes);
        // The bit count is a 2-byte field; the other patched fields are 4 bytes.
        const size_t width = patch.offset == 28 ? 2 : 4;
        for (size_t i = 0; i < width; ++i)
            broken.at(patch.offset + i) = uint8_t(patch.value >> (8 * i));
        EXPECT_FALSE(read_direct_bitmap(broken.data(), broken.size(), u"t", b)) << patch.name;
    }
}

TEST(ImageCache, PicturesShareImagesUntilTheLastOneGoes)
{
    TestFolder folder;
    write_bytes(folder / "one.bmp", solid_bmp(2, 2, 0x010203));
    // No archive file exists, so "one" comes from the loose BMP beside where the archive would be.
    const std::u16string archive = device(folder / "skin.skin");
    // Other tests may leave images in the shared cache, so every count is checked relative to this
    // starting value.
    const size_t before = Picture::cached_image_count();
    {
        Picture a;
        a.load(archive, u"one", false, 1);
        // A copy shares the image instead of adding one to the cache.
        Picture b = a;
        Picture c;
        // Loading with stretch on still reuses the cached image. The key holds the archive, name
        // and scale, but not stretch.
        c.load(archive, u"one", true, 1);
        EXPECT_EQ(Picture::cached_image_count(), before + 1);
        EXPECT_EQ(a.image(), c.image());
        EXPECT_TRUE(c.stretch());
        Picture d;
        d.load(archive, u"one", false, 2);
        EXPECT_EQ(Picture::cached_image_count(), before + 2) << "another scale is another image";
        EXPECT_EQ(d.image_key(), (ImageKey { archive, u"one", 2 }));
        // Assigning over d drops its scale-2 image; it was the last holder of that image.
        d = a;
        EXPECT_EQ(Picture::cached_image_count(), before + 1) << "reassigning released the scale-2 image";
        a.clear();
        c.clear();
        d.clear();
        EXPECT_EQ(Picture::cached_image_count(), before + 1) << "b still holds it";
    }
    // Leaving the scope destroys b, the last holder, so the cache is back to where it started.
    EXPECT_EQ(Picture::cached_image_count(), before);
}

TEST(ImageFormatChain, FolderOfTheArchive)
{
    // The result keeps everything through the last separator, which may be '/' or '\'. A name with
    // no separator gives an empty folder.
    EXPECT_EQ(archive_folder(u"%app_path%/skins/default/default.skin"), u"%app_path%/skins/default/");
    EXPECT_EQ(archive_folder(u"\\a\\b.skin"), u"\\a\\");
    EXPECT_EQ(archive_folder(u"b.skin"), u"");
}
