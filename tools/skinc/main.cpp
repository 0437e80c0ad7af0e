// skinc, the skin compiler:
//   skinc compile SOURCE OUTPUT.skin    build a skin archive (PNG/JPEG pictures beside it)
//   skinc dump ARCHIVE [--extract DIR]  print the archive's skin data as source
//   skinc png IN.png OUT.pam            decode a PNG with the program's decoder
//   skinc --help, skinc --version
// Exit codes: 0 done, 1 the input has faults (listed on stderr), 2 usage.

#include "PictureFiles.h"
#include "SkinDumper.h"
#include "SkinWriter.h"
#include "SourceParser.h"
#include "ToolFiles.h"
#include "ZipWriter.h"

#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared by usage() on stderr and help() on stdout, so both show the same three command forms.
constexpr const char* usage_lines = "usage: skinc compile SOURCE OUTPUT.skin\n"
                                    "       skinc dump ARCHIVE [--extract DIR]\n"
                                    "       skinc png IN.png OUT.pam\n";

// Prints the usage to stderr and returns 2, the usage exit code; main falls back to it for any
// argument list it does not match exactly.
int usage()
{
    std::fputs(usage_lines, stderr);
    return 2;
}

int help()
{
    std::fputs(usage_lines, stdout);
    std::fputs("\n"
               "  compile      build a skin archive (PNG and JPEG pictures land beside it)\n"
               "  dump         print the archive's skin data as source text;\n"
               "               --extract DIR also writes its pictures into DIR\n"
               "  png          decode a PNG with the program's decoder into an RGBA PAM picture\n"
               "  -h, --help   show this text and end\n"
               "  --version    show the version and end\n"
               "\n"
               "Exit codes: 0 done, 1 the input has faults (listed on stderr), 2 usage.\n",
        stdout);
    return 0;
}

// Prints each message on its own line to stderr and returns 1; with an empty list it prints
// nothing but still returns 1.
int fail(const std::vector<std::string>& errors)
{
    for (const std::string& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
}

void make_folder(const std::string& folder)
{
    // An empty folder stands for the current one, so nothing is created for it.
    if (!folder.empty())
        pelmo::create_directories(pelmo::device_path(folder));
}

int compile(const std::string& source_path, const std::string& output_path)
{
    auto text = skinc::read_file(source_path);
    if (!text)
        return fail({ source_path + ": cannot read the skin source" });
    std::vector<std::string> errors;
    // The parser reads the bytes through a string view into the buffer held by `text`, which stays
    // alive for the whole call.
    auto skin
        = skinc::parse_source(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
            source_path, errors);
    // A null skin means parsing failed outright, and `errors` then holds the messages.
    if (!skin)
        return fail(errors);
    auto data = skinc::write_skin_data(*skin, errors);
    // Pictures are collected even when writing the data failed, so one run reports faults from
    // both steps; any error at all stops here, before a file is written.
    auto pictures = skinc::collect_picture_files(*skin, errors);
    if (!data || !errors.empty())
        return fail(errors);

    skinc::ZipWriter zip;
    // The skin data member is named after the output's stem plus ".skin", converted from UTF-8 to
    // the narrow form that ZipWriter stores.
    zip.add(pelmo::to_narrow(pelmo::from_utf8(skinc::stem_of(output_path))) + ".skin", *data);
    for (const auto& picture : pictures) {
        if (picture.in_archive)
            zip.add(pelmo::to_narrow(pelmo::from_utf8(picture.file_name)), picture.bytes);
    }
    // Used as a plain prefix of picture file names below, so it is either empty or already ends in
    // a separator.
    std::string folder = skinc::folder_of(output_path);
    make_folder(folder);
    // The archive is written before the loose pictures, so a failure here leaves no pictures
    // written.
    if (!skinc::write_file(output_path, zip.finish()))
        return fail({ output_path + ": cannot write the archive" });
    // A failed picture write stops the loop, and the pictures written before it stay on disk.
    for (const auto& picture : pictures) {
        // PNG and JPEG pictures are read by the loader from beside the archive.
        if (!picture.in_archive && !skinc::write_file(folder + picture.file_name, picture.bytes))
            return fail({ folder + picture.file_name + ": cannot write the picture" });
    }
    return 0;
}

// The skin data as the loader finds it: the first "skin" member, else the whole file.
std::vector<uint8_t> load_block(const std::string& archive_path)
{
    pelmo::SkinArchive archive(pelmo::device_path(archive_path));
    // Entries are walked in order and the first whose extension matches "skin" wins; without one
    // the whole file is read raw, and an unreadable file gives an empty block.
    for (std::u16string name = archive.next_entry(); !name.empty(); name = archive.next_entry()) {
        if (pelmo::paths_equal(pelmo::extension(name), u"skin"))
            return archive.read_all();
    }
    return skinc::read_file(archive_path).value_or(std::vector<uint8_t> {});
}

int extract(const std::string& archive_path, const std::vector<uint8_t>& block, std::string folder)
{
    // The slash lets `folder + file` form a path; an empty folder stays empty, so files land in
    // the current directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    make_folder(folder);
    pelmo::SkinArchive archive(pelmo::device_path(archive_path));
    for (std::u16string name = archive.next_entry(); !name.empty(); name = archive.next_entry()) {
        if (pelmo::paths_equal(pelmo::extension(name), u"skin"))
            continue;
        // Only the bare file name is kept, so entries in subfolders are flattened and a later
        // entry with the same name overwrites an earlier one.
        std::string file = pelmo::to_utf8(pelmo::file_name(name));
        if (!skinc::write_file(folder + file, archive.read_all()))
            return fail({ folder + file + ": cannot write" });
    }
    std::string beside = skinc::folder_of(archive_path);
    // Then the loose pictures named in the skin data are copied from beside the archive.
    for (const std::u16string& picture : skinc::dumped_picture_names(block)) {
        // Each name is tried with each of the 12 suffixes and each of the 2 extensions, 24
        // candidates in all; candidates that cannot be read are skipped silently.
        for (const char* suffix :
            { "", "_1", "_8", "_x2", "_x2_1", "_x2_8", "_x3", "_x3_1", "_x3_8", "_x4", "_x4_1", "_x4_8" }) {
            for (const char* ext : { ".png", ".jpg" }) {
                std::string file = pelmo::to_utf8(picture) + suffix + ext;
                // Names holding a slash would point into subfolders, so they are skipped and only
                // files lying directly beside the archive are copied.
                if (file.find('/') != std::string::npos)
                    continue;
                if (auto bytes = skinc::read_file(beside + file)) {
                    if (!skinc::write_file(folder + file, *bytes))
                        return fail({ folder + file + ": cannot write" });
                }
            }
        }
    }
    return 0;
}

int dump(const std::string& archive_path, const std::string& extract_folder)
{
    // Checked first because load_block would otherwise turn a missing file into an empty block.
    if (!skinc::file_exists(archive_path))
        return fail({ archive_path + ": no such file" });
    std::vector<uint8_t> block = load_block(archive_path);
    std::string text = skinc::dump_skin_data(block);
    // The text is printed before extraction, so it reaches stdout even when extraction then fails
    // with exit code 1.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!extract_folder.empty())
        return extract(archive_path, block, extract_folder);
    return 0;
}

int png(const std::string& in, const std::string& out)
{
    auto bytes = skinc::read_file(in);
    if (!bytes)
        return fail({ in + ": cannot read" });
    auto decoded = pelmo::decode_png_with_reason(bytes->data(), bytes->size());
    if (!decoded.ok())
        return fail(
            { in + ": not a PNG the program's decoder can read: " + pelmo::to_utf8(decoded.failure.text) });
    const auto& image = decoded.value;
    // PAM expects width×height tuples of four bytes right after ENDHDR; the decoder's pixel bytes
    // are appended unchanged, e.g. a 2×1 image gives 8 bytes after the header.
    std::string header = "P7\nWIDTH " + std::to_string(image->width) + "\nHEIGHT "
        + std::to_string(image->height) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> pam(header.begin(), header.end());
    pam.insert(pam.end(), image->pixels.begin(), image->pixels.end());
    if (!skinc::write_file(out, pam))
        return fail({ out + ": cannot write" });
    return 0;
}

}

int main(int argc, char** argv)
{
    // Drops the program name; each command matches only its exact argument count.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return help();
    if (args.size() == 1 && args[0] == "--version") {
        std::fputs("skinc " TONARO_VERSION "\n", stdout);
        return 0;
    }
    if (args.size() == 3 && args[0] == "compile")
        return compile(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump")
        return dump(args[1], {});
    // "--extract" is recognized only as the third argument, followed by exactly one folder.
    if (args.size() == 4 && args[0] == "dump" && args[2] == "--extract")
        return dump(args[1], args[3]);
    if (args.size() == 3 && args[0] == "png")
        return png(args[1], args[2]);
    return usage();
}
