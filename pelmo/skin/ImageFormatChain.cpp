/*
 * Looks up one image by base name through a fixed chain of sources: archive members through
 * SkinArchive, then loose files in the archive's folder through File. The readers report Missing,
 * Short or Whole. decompress turns that into a Step, refusing GIF and JPEG data and otherwise
 * using the platform decoder, while png_file repacks PNG decoder output. The chain moves on only
 * while the step is Missing. A Decoded or Failed step ends it, and anything but Decoded returns an
 * invalid bitmap.
 */
#include "pelmo/skin/ImageFormatChain.h"

#include <optional>
#include <string>
#include <vector>

#include "pelmo/platform/draw/ImageCodec.h"
#include "pelmo/skin/DirectBitmapReader.h"
#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Log.h"

namespace pelmo {

namespace {

// What one step of the chain came to.
enum class Step {
    Missing, // not there: go on
    Decoded, // a bitmap: stop
    Failed, // there but unusable: stop without a bitmap
};

enum class Bytes { Missing, Short, Whole };

Bytes read_member(std::u16string_view archive_path, const std::u16string& member, std::vector<uint8_t>& bytes)
{
    // Each lookup opens the archive afresh.
    SkinArchive archive(archive_path);
    if (!archive.find_entry(member))
        return Bytes::Missing;
    bool complete = false;
    // A member read that stops early counts as Short.
    bytes = archive.read_all(&complete);
    return complete ? Bytes::Whole : Bytes::Short;
}

Bytes read_file(const std::u16string& path, std::vector<uint8_t>& bytes)
{
    File file(path, File::Read);
    if (!file.is_open())
        return Bytes::Missing;
    bytes.resize(file.size());
    // An empty file skips the read and counts as whole.
    size_t got = bytes.empty() ? 0 : file.read(bytes.data(), bytes.size());
    return got == bytes.size() ? Bytes::Whole : Bytes::Short;
}

Step decompress(Bytes found, const std::vector<uint8_t>& bytes, std::u16string_view name,
    platform::Bitmap& out)
{
    if (found == Bytes::Missing)
        return Step::Missing;
    if (found == Bytes::Short)
        return Step::Failed;
    // The format is checked on the raw bytes before any decoder sees them.
    if (auto refused = platform::refused_image_format(bytes.data(), bytes.size())) {
        // Untrusted pictures never reach a GIF or JPEG decoder: say why the
        // picture is not taken.
        log() << u"load_by_format_chain: " << name << u" is a " << platform::image_format_name(*refused)
              << u" picture, which is not decoded (only PNG and BMP)\n";
        return Step::Failed;
    }
    if (!platform::decode_image(bytes.data(), bytes.size(), out))
        return Step::Failed;
    return Step::Decoded;
}

Step png_file(const std::u16string& path, platform::Bitmap& out)
{
    std::vector<uint8_t> bytes;
    Bytes found = read_file(path, bytes);
    if (found == Bytes::Missing)
        return Step::Missing;
    if (found == Bytes::Short)
        return Step::Failed;
    auto decoded = decode_png_with_reason(bytes.data(), bytes.size());
    if (!decoded.ok()) {
        log() << u"png_file " << path << u": " << decoded.failure.text << u"\n";
        // An undecodable PNG, or one whose bitmap cannot be made, reports Missing rather than
        // Failed, so the loose BMP, GIF and JPEG files are still tried.
        return Step::Missing;
    }
    const auto& image = decoded.value;
    platform::Bitmap bitmap;
    if (!bitmap.create(int(image->width), int(image->height)))
        return Step::Missing;
    const uint8_t* p = image->pixels.data();
    for (int y = 0; y < bitmap.height(); ++y) {
        platform::Color* row = bitmap.row(y);
        // The decoder gives four bytes per pixel, red, green, blue, alpha, which are repacked as
        // 0xAARRGGBB.
        for (int x = 0; x < bitmap.width(); ++x, p += 4)
            row[x] = (platform::Color(p[3]) << 24) | (platform::Color(p[0]) << 16)
                | (platform::Color(p[1]) << 8) | p[2];
    }
    out = std::move(bitmap);
    return Step::Decoded;
}

}

std::u16string_view archive_folder(std::u16string_view archive_path)
{
    // For example, "skins/blue.zip" gives "skins/".
    size_t last = archive_path.find_last_of(u"\\/");
    return last == std::u16string_view::npos ? std::u16string_view() : archive_path.substr(0, last + 1);
}

platform::Bitmap load_by_format_chain(std::u16string_view archive_path, std::u16string_view name)
{
    platform::Bitmap bitmap;
    const std::u16string base(name);
    std::vector<uint8_t> bytes;

    // A GIF member is refused by decompress, so finding one ends the whole chain with failure.
    Step step = decompress(read_member(archive_path, base + u".gif", bytes), bytes, base + u".gif", bitmap);
    if (step == Step::Missing) {
        Bytes found = read_member(archive_path, base + u".bmp", bytes);
        step = decompress(found, bytes, base + u".bmp", bitmap);
        // The direct reader is the fallback for a bitmap member the
        // decompressor gave up on before reading it.
        if (step == Step::Failed && found == Bytes::Whole
            && read_direct_bitmap(bytes.data(), bytes.size(), name, bitmap))
            step = Step::Decoded;
    }
    const std::u16string folder(archive_folder(archive_path));
    // The PNG file is tried only when neither member exists.
    if (step == Step::Missing)
        step = png_file(folder + base + u".png", bitmap);
    // The loop stops at the first suffix whose file exists, whether or not it decodes.
    for (const char16_t* suffix : { u".bmp", u".gif", u".jpg" }) {
        if (step != Step::Missing)
            break;
        step = decompress(read_file(folder + base + suffix, bytes), bytes, folder + base + suffix, bitmap);
    }
    if (step != Step::Decoded)
        bitmap.reset();
    return bitmap;
}

}
