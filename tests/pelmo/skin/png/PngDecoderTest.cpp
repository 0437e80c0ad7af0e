// The PNG decoder against libpng on PNGs written by an encoder of the test's
// own (make_pngs.py): every supported colour type and depth, Adam7, stored
// blocks, tRNS; plus refused, truncated and corrupt files.

#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/common/TestEnv.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The PNGs are written once per version of the script (its folder is named
// after a hash of its text); parallel test processes each write into a
// folder of their own and the first rename wins.
const fs::path& png_folder()
{
    // A function-local static, so the PNGs are found or generated once per test process.
    static const fs::path folder = [] {
        const fs::path script_path = skin_test::source_dir() / "tests/pelmo/skin/png/make_pngs.py";
        const std::vector<uint8_t> text = read_bytes(script_path);
        EXPECT_FALSE(text.empty()) << script_path;
        // The folder name changes whenever the script's text does, so PNGs from an older script
        // are not reused.
        const size_t version = std::hash<std::string> {}(std::string(text.begin(), text.end()));
        fs::path dir = skin_test::work_dir() / ("pngs-" + std::to_string(version));
        if (fs::exists(dir))
            return dir;
        // The scratch folder is named by process id, so two processes generating at once never
        // write into the same folder.
        fs::path scratch = skin_test::work_dir() / ("pngs." + std::to_string(::getpid()));
        std::string script = script_path.string();
        std::string command = "python3 '" + script + "' '" + scratch.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::error_code ignored;
        // If another process already renamed its folder into place, this rename fails silently and
        // that folder is used. Either way, remove_all then clears any scratch folder left behind.
        fs::rename(scratch, dir, ignored);
        fs::remove_all(scratch, ignored);
        return dir;
    }();
    return folder;
}

// Holds 8-bit RGBA pixels, 4 bytes each, rows top to bottom.
struct Reference {
    uint32_t width { 0 }, height { 0 };
    std::vector<uint8_t> rgba;
};

// A read cursor over a byte vector, handed to libpng as its I/O pointer.
struct MemoryInput {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp in decode_with_libpng, so reading past the
    // end makes the reference decode give nullopt.
    if (in->offset + length > in->bytes->size())
        png_error(png, "read past end");
    std::copy_n(in->bytes->data() + in->offset, length, out);
    in->offset += length;
}

// libpng's decode to 8-bit RGBA: palettes and low depths expanded, tRNS to
// alpha, 16-bit samples cut to their most significant byte.
std::optional<Reference> decode_with_libpng(const std::vector<uint8_t>& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reference ref;
    std::vector<png_bytep> rows;
    MemoryInput input { &bytes, 0 };
    // setjmp returns nonzero when libpng raises an error during any later call. The structs are
    // then freed and the reference is reported as missing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &input, read_from_memory);
    png_read_info(png, info);
    // Together these steps make every colour type come out as 8-bit RGBA. The filler alpha 0xFF is
    // added only where the image has no alpha of its own.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // This makes png_read_image run all Adam7 passes, so interlaced files fill the same full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    ref.width = png_get_image_width(png, info);
    ref.height = png_get_image_height(png, info);
    // The buffer is sized after png_read_update_info, so the dimensions and row layout already
    // reflect the transforms.
    ref.rgba.resize(size_t(ref.width) * ref.height * 4);
    for (uint32_t y = 0; y < ref.height; ++y)
        rows.push_back(ref.rgba.data() + size_t(y) * ref.width * 4);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return ref;
}

std::vector<fs::path> pngs_named(const std::string& prefix)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(png_folder())) {
        if (entry.path().filename().string().starts_with(prefix))
            files.push_back(entry.path());
    }
    // Sorting makes the order of files, and so of failures, the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<pelmo::PngImage> decode(const std::vector<uint8_t>& bytes)
{
    return pelmo::decode_png(bytes.data(), bytes.size());
}

}

TEST(PngDecoder, EverySupportedKindMatchesLibpng)
{
    auto files = pngs_named("ct");
    // At least 128 generated files must exist; this guards against a generator that ran but
    // produced little.
    ASSERT_GE(files.size(), 128u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto bytes = read_bytes(file);
        auto reference = decode_with_libpng(bytes);
        ASSERT_TRUE(reference.has_value());
        auto image = decode(bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, reference->width);
        EXPECT_EQ(image->height, reference->height);
        // EXPECT_TRUE on == keeps a mismatch from printing both whole pixel buffers.
        EXPECT_TRUE(image->pixels == reference->rgba);
    }
}

TEST(PngDecoder, InterlacedAndStoredTwinsDecodeAlike)
{
    // The generator writes one image of each kind four times: plain or
    // Adam7, stored or compressed, with row filters drawn anew. All four
    // match libpng and each other, pixel for pixel.
    for (const char* kind : { "ct6_d8_13x11", "ct3_d4_13x11", "ct0_d1_40x33", "ct2_d16_40x33" }) {
        std::optional<pelmo::PngImage> first;
        for (const char* variant : { "_i0_z0", "_i0_z9", "_i1_z0", "_i1_z9" }) {
            SCOPED_TRACE(std::string(kind) + variant);
            auto bytes = read_bytes(png_folder() / (std::string(kind) + variant + ".png"));
            ASSERT_FALSE(bytes.empty());
            auto image = decode(bytes);
            auto reference = decode_with_libpng(bytes);
            ASSERT_TRUE(image && reference);
            EXPECT_TRUE(image->pixels == reference->rgba);
            // The first variant (_i0_z0) is kept as the baseline for the other three.
            if (!first) {
                first = image;
                continue;
            }
            EXPECT_EQ(image->width, first->width);
            EXPECT_EQ(image->height, first->height);
            EXPECT_TRUE(image->pixels == first->pixels) << "differs from its _i0_z0 twin";
        }
    }
}

TEST(PngDecoder, OneBitGreyIsBlackAndWhiteAndOpaqueWithoutTransparency)
{
    // ct0_d1 is 1-bit greyscale, here 3 x 2 with no tRNS chunk.
    auto image = decode(read_bytes(png_folder() / "ct0_d1_3x2_i0_z9.png"));
    ASSERT_TRUE(image);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        uint8_t v = image->pixels[i];
        EXPECT_TRUE(v == 0 || v == 255);
        EXPECT_EQ(image->pixels[i + 1], v);
        EXPECT_EQ(image->pixels[i + 3], 255);
    }
}

TEST(PngDecoder, PaletteTransparencyCoversOnlyTheEntriesGiven)
{
    // tRNS "00 80": entry 0 transparent, entry 1 half, all others opaque.
    // The first row starts with entries 0, 1 and 2.
    for (const char* name : { "ct3_d8_40x33_i0_z9.png", "ct3_d4_13x11_i1_z0.png" }) {
        SCOPED_TRACE(name);
        auto bytes = read_bytes(png_folder() / name);
        auto image = decode(bytes);
        ASSERT_TRUE(image);
        // end("PLTE") - 1 drops the terminating NUL, so the search matches only the four type
        // bytes. The palette data starts right after them.
        auto plte = std::search(bytes.begin(), bytes.end(), std::begin("PLTE"), std::end("PLTE") - 1);
        // The 3 entries checked need 9 palette bytes after the 4-byte type.
        ASSERT_GE(bytes.end() - plte, 4 + 9);
        const uint8_t* palette = &*plte + 4;
        const uint8_t expected_alpha[3] = { 0, 128, 255 };
        for (int entry = 0; entry < 3; ++entry) {
            const uint8_t* pixel = image->pixels.data() + 4 * entry;
            EXPECT_EQ(pixel[0], palette[3 * entry]) << "entry " << entry;
            EXPECT_EQ(pixel[1], palette[3 * entry + 1]) << "entry " << entry;
            EXPECT_EQ(pixel[2], palette[3 * entry + 2]) << "entry " << entry;
            EXPECT_EQ(pixel[3], expected_alpha[entry]) << "entry " << entry;
        }
        bool saw_opaque = false;
        // Alpha is every fourth byte, starting at index 3.
        for (size_t i = 3; i < image->pixels.size(); i += 4) {
            uint8_t a = image->pixels[i];
            EXPECT_TRUE(a == 0 || a == 128 || a == 255);
            saw_opaque |= a == 255;
        }
        EXPECT_TRUE(saw_opaque);
    }
}

TEST(PngDecoder, UnsupportedCombinationsAreRefused)
{
    auto files = pngs_named("unsupported_");
    // Exactly 8 refused combinations are generated. A change in that count fails here first.
    ASSERT_EQ(files.size(), 8u);
    for (const fs::path& file : files)
        EXPECT_FALSE(decode(read_bytes(file)).has_value()) << file.filename();
}

TEST(PngDecoder, BadSignatureHeaderAndPaletteAreRefused)
{
    auto good = read_bytes(png_folder() / "ct3_d8_13x11_i0_z9.png");
    ASSERT_TRUE(decode(good));

    auto bad_signature = good;
    bad_signature[1] = 'J';
    EXPECT_FALSE(decode(bad_signature));
    EXPECT_FALSE(decode(std::vector<uint8_t>(good.begin(), good.begin() + 8)));
    // A null pointer with length zero is refused like any other empty input.
    EXPECT_FALSE(pelmo::decode_png(nullptr, 0));

    // PLTE is the fourth chunk: signature, IHDR (25), gAMA (16), tEXt; find it.
    auto plte = std::search(good.begin(), good.end(), std::begin("PLTE"), std::end("PLTE") - 1);
    ASSERT_NE(plte, good.end());
    auto bad_palette = good;
    // The chunk length is the 4 big-endian bytes just before the type, so +3 is its low byte.
    // Lowering it makes the palette length no longer a multiple of 3.
    size_t length_at = size_t(plte - good.begin()) - 4;
    bad_palette[length_at + 3]
        -= 1; // 3n - 1 bytes; the chunk walk stays in step no more, but PLTE is read first
    EXPECT_FALSE(decode(bad_palette));
}

TEST(PngDecoder, HugeOrEmptySizesAreRefusedBeforeAllocating)
{
    auto bytes = read_bytes(png_folder() / "ct6_d8_3x2_i0_z9.png");
    auto set_size = [&](uint32_t w, uint32_t h) {
        auto copy = bytes;
        for (int i = 0; i < 4; ++i) {
            // IHDR's width and height are big-endian at offsets 16 and 20: 8 signature bytes, a
            // 4-byte length and a 4-byte type come first.
            copy[16 + i] = uint8_t(w >> (24 - 8 * i));
            copy[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return copy;
    };
    EXPECT_FALSE(decode(set_size(0x7FFFFFFF, 0x7FFFFFFF)));
    // 8193 * 8193 = 67,125,249 pixels, just above 64 * 1024 * 1024 = 67,108,864.
    EXPECT_FALSE(decode(set_size(8193, 8193))); // just above 64 megapixels
    EXPECT_FALSE(decode(set_size(0, 5)));
    // The original 3 x 2 size still decodes, so the refusals above come from the sizes alone.
    EXPECT_TRUE(decode(set_size(3, 2)));
}

TEST(PngDecoder, TruncatedDataKeepsTheRowsItReached)
{
    auto bytes = read_bytes(png_folder() / "ct2_d8_40x33_i0_z0.png");
    auto full = decode(bytes);
    ASSERT_TRUE(full);
    // Stored blocks: cutting the file in half leaves roughly the first half of the rows.
    std::vector<uint8_t> half(bytes.begin(), bytes.begin() + bytes.size() / 2);
    auto partial = decode(half);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->width, full->width);
    size_t row = size_t(full->width) * 4;
    size_t same_rows = 0;
    while (same_rows < full->height
        && std::equal(partial->pixels.begin() + same_rows * row,
            partial->pixels.begin() + (same_rows + 1) * row, full->pixels.begin() + same_rows * row))
        ++same_rows;
    // At least 8 of the 33 rows survive the cut, but not all of them.
    EXPECT_GE(same_rows, 8u);
    EXPECT_LT(same_rows, size_t(full->height));
}

TEST(PngDecoder, EveryTruncationAndCorruptionIsSurvived)
{
    auto bytes = read_bytes(png_folder() / "ct6_d8_13x11_i1_z9.png");
    auto full = decode(bytes);
    ASSERT_TRUE(full);
    // Every cut is refused or keeps the intact image's size.
    for (size_t length = 0; length <= bytes.size(); ++length) {
        auto image = decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        if (image) {
            EXPECT_EQ(image->width, full->width) << "cut at " << length;
            EXPECT_EQ(image->height, full->height) << "cut at " << length;
            EXPECT_EQ(image->pixels.size(), full->pixels.size()) << "cut at " << length;
        }
    }
    // The fixed seed makes the 2000 corruption rounds the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        auto copy = bytes;
        for (int flips = 0; flips < 4; ++flips)
            copy[33 + rng() % (copy.size() - 33)] ^= uint8_t(1 + rng() % 255);
        auto image = decode(copy);
        if (image) {
            // Whatever a corrupted file decodes to, the pixel buffer must match its reported size.
            EXPECT_EQ(image->pixels.size(), size_t(image->width) * image->height * 4);
        }
    }
}

TEST(PngDecoder, ARefusalSaysWhichStepRefused)
{
    const auto good = read_bytes(png_folder() / "ct6_d8_3x2_i0_z9.png");
    auto bad_signature = good;
    bad_signature[1] = 'J';
    auto huge = good;
    // Width and height both become 0x7F7F7F7F, far past the size limit.
    for (int i = 0; i < 4; ++i)
        huge[16 + i] = huge[20 + i] = 0x7F;
    const auto unsupported = pngs_named("unsupported_");
    ASSERT_FALSE(unsupported.empty());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // An empty reason means the input is expected to decode.
        std::u16string reason; // empty: decodes
    } cases[] = {
        { "good", good, u"" },
        { "bad signature", bad_signature, u"not a PNG file (no PNG signature)" },
        { "signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8),
            u"its header or palette chunk is missing or damaged" },
        { "huge", huge, u"an unsupported colour type and depth, a bad palette or an image too large" },
        { "unsupported", read_bytes(unsupported.front()),
            u"an unsupported colour type and depth, a bad palette or an image too large" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = pelmo::decode_png_with_reason(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(decoded.ok(), c.reason.empty());
        EXPECT_EQ(decoded.failure.text, c.reason);
        // The plain decode_png and the reasoned decode agree on success for every case.
        EXPECT_EQ(decoded.value.has_value(), pelmo::decode_png(c.bytes.data(), c.bytes.size()).has_value());
    }
}
