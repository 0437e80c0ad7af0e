/*
 * Checks a skin's picture files and gathers the ones to ship. image_problem judges bytes by
 * extension: PNG is fully decoded, BMP has its signature and header size checked, and GIF and JPEG
 * are signature-checked and then refused. collect_picture_files tries every suffix with every
 * extension for each declared picture, reads the files from the skin source's folder, and keeps
 * those without a problem. Each problem becomes a located message in errors, and a picture with no
 * main file and no other complaint gets its own message.
 */
#include "PictureFiles.h"

#include "ToolFiles.h"

#include "pelmo/skin/PngDecoder.h"
#include "pelmo/system/Text.h"

#include <cstring>

namespace skinc {

namespace {

bool starts_with(const std::vector<uint8_t>& bytes, const char* prefix, size_t length)
{
    // The size test comes first, so memcmp never reads past the data; a too-short vector,
    // including an empty one, never matches.
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

}

std::string image_problem(const std::string& extension, const std::vector<uint8_t>& bytes)
{
    if (extension == ".png") {
        const auto decoded = pelmo::decode_png_with_reason(bytes.data(), bytes.size());
        if (!decoded.ok())
            return "does not decode with the program's PNG decoder: " + pelmo::to_utf8(decoded.failure.text);
        // An empty string means the bytes passed.
        return {};
    }
    // GIF and JPEG are refused as the program refuses them: untrusted
    // picture bytes never reach a decoder that does not hold on any input.
    // A BMP the decompressor refuses may still be read by the direct bitmap
    // reader, so only its signature and headers are checked.
    if (extension == ".gif" || extension == ".jpg") {
        const bool gif = extension == ".gif";
        if (gif && !starts_with(bytes, "GIF87a", 6) && !starts_with(bytes, "GIF89a", 6))
            return "has no GIF signature";
        if (!gif && !starts_with(bytes, "\xFF\xD8\xFF", 3))
            return "has no JPEG signature";
        // Even a GIF or JPEG with a correct signature gets a problem, so collect_picture_files
        // never keeps one.
        return std::string("is a ") + (gif ? "GIF" : "JPEG")
            + " picture, which the program does not decode: give the picture as PNG or BMP";
    }
    if (extension == ".bmp")
        return starts_with(bytes, "BM", 2) && bytes.size() >= 54 ? std::string()
                                                                 : "has no BMP signature and headers";
    return "has an unknown format";
}

std::vector<PictureFile> collect_picture_files(const SkinSource& skin, std::vector<std::string>& errors)
{
    static const char* const suffixes[]
        = { "", "_1", "_8", "_x2", "_x2_1", "_x2_8", "_x3", "_x3_1", "_x3_8", "_x4", "_x4_1", "_x4_8" };
    static const char* const extensions[] = { ".gif", ".bmp", ".png", ".jpg" };
    std::string folder = folder_of(skin.path);
    std::vector<PictureFile> files;
    for (const PictureDecl& picture : skin.pictures) {
        std::string name = pelmo::to_utf8(picture.name);
        // Names with path separators are refused, so the path looked up is always the name joined
        // to the source's folder.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
            errors.push_back(
                picture.where.text() + ": picture name \"" + name + "\" must be a plain file name");
            continue;
        }
        bool found_main = false;
        // Remembered so a picture whose files all failed their checks gets no extra "no image
        // found" message.
        size_t errors_before = errors.size();
        for (const char* suffix : suffixes) {
            for (const char* extension : extensions) {
                std::string file_name = name + suffix + extension;
                auto bytes = read_file(folder + file_name);
                // Any file may be absent; absent files are skipped without complaint.
                if (!bytes)
                    continue;
                std::string problem = image_problem(extension, *bytes);
                if (!problem.empty()) {
                    errors.push_back(picture.where.text() + ": picture \"" + name + "\": " + folder
                        + file_name + " " + problem);
                    continue;
                }
                // Only an unsuffixed file counts as the main image, and every extension of it that
                // passes is kept, so one name can ship more than one file.
                if (*suffix == '\0')
                    found_main = true;
                bool in_archive = std::strcmp(extension, ".gif") == 0 || std::strcmp(extension, ".bmp") == 0;
                files.push_back({ file_name, std::move(*bytes), in_archive });
            }
        }
        // If only btnOK_x2.png exists and passes, no main file was found and no error was added,
        // so this message is given.
        if (!found_main && errors.size() == errors_before) {
            errors.push_back(picture.where.text() + ": picture \"" + name + "\": no image found (looked for "
                + folder + name + ".png, .bmp, .gif and .jpg)");
        }
    }
    return files;
}

}
