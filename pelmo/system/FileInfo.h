#pragma once
// A snapshot of one directory entry.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmo {

struct DateTime {
    int year { 0 }, month { 0 }, day { 0 }, hour { 0 }, minute { 0 }, second { 0 };
};

// Entry attributes in the platform's bit values.
enum FileAttribute : uint32_t {
    AttributeReadOnly = 0x1,
    AttributeHidden = 0x2,
    AttributeDirectory = 0x10,
    AttributeNormal = 0x80,
};

struct FileInfo {
    explicit FileInfo(std::u16string_view path);

    bool exists() const { return attributes != UINT32_MAX; }
    bool is_directory() const { return exists() && (attributes & AttributeDirectory); }

    std::u16string path;
    uint32_t attributes { UINT32_MAX }; // all bits set (-1) when not found
    uint32_t size { 0 }; // low 32 bits of the size
    DateTime created;
    DateTime last_written;
    int error { 0 };
};

}
