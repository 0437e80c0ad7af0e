#pragma once
// The skin archive API: an input stream over one member at a time of a skin
// archive, a ZIP file whose members are stored (not compressed). The reader
// walks the local headers from the start of the file and never reads the
// central directory; a compressed member ends the listing.
//
//     SkinArchive archive(u"%app_path%/skins/default/default.skin");
//     if (archive.find_entry(u"btnOK.bmp")) {
//         std::vector<uint8_t> bytes = archive.read_all();
//     }
//
// Every read stays inside the selected member and inside the file, whatever
// the sizes in the headers say.

#include "pelmo/system/File.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

// The fields of a ZIP local file header that the reader uses; the rest of
// the header (version, flags, method, time, date, CRC-32) is skipped.
struct ZipLocalHeader {
    static constexpr uint32_t Signature = 0x04034B50;
    static constexpr uint32_t Size = 30; // fixed part, before name and extra field
    static constexpr uint32_t SkippedFields = 14;
    uint32_t compressed_size { 0 };
    uint32_t uncompressed_size { 0 };
    uint16_t name_length { 0 };
    uint16_t extra_length { 0 };
};
static_assert(4 + ZipLocalHeader::SkippedFields + 4 + 4 + 2 + 2 == ZipLocalHeader::Size);

class SkinArchive {
public:
    SkinArchive() = default;
    explicit SkinArchive(std::u16string_view path) { open(path); }

    // Opens the file (macros expanded). Never fails by itself: a missing
    // file simply has no members.
    void open(std::u16string_view path);
    bool is_open() const { return m_file.is_open(); }
    const std::u16string& path() const { return m_path; }

    // Reads the local header at the next header offset and selects that
    // member. Returns its name, or an empty name at the end of the listing
    // (no ZIP file, no further header, or a compressed member).
    std::u16string next_entry();
    // Rewinds and selects the first member whose name equals `name` by path
    // comparison (case-insensitive, '/' and '\' alike).
    bool find_entry(std::u16string_view name);

    // Stream operations, relative to the selected member.
    size_t read(void* buffer, size_t n);
    uint32_t skip(uint32_t n);
    uint32_t size() const { return m_entry_size; }
    bool seek(uint32_t position);
    uint32_t tell() const { return m_position; }
    size_t write(const void*, size_t) { return 0; }

    // The selected member's bytes that the file really holds (a header may
    // claim more than the file has); `complete` tells whether all arrived.
    std::vector<uint8_t> read_all(bool* complete = nullptr);

    // Opens `archive_path`, finds `member` and reads it whole; nothing when
    // the member is missing or could not be read completely.
    static std::optional<std::vector<uint8_t>> read_member(std::u16string_view archive_path,
        std::u16string_view member);

private:
    File m_file;
    std::u16string m_path;
    uint32_t m_file_size { 0 };
    uint32_t m_next_header { 0 };
    uint32_t m_entry_start { 0 };
    uint32_t m_entry_size { 0 };
    uint32_t m_position { 0 };
    bool m_at_end { false };
};

}
