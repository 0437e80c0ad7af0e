#pragma once
// A byte stream on one file. Every operation on a file that is not open
// returns 0 or false and does nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmo {

class File {
public:
    enum Mode {
        Read = 0, // open existing, read only
        Write = 1, // create always (truncate)
        Append = 2, // open always, positioned at the end
        ReadWrite = 3, // open always, read and write
    };

    File() = default;
    File(std::u16string_view path, Mode mode) { open(path, mode); }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // The path is macro-expanded and turned into a host path here.
    // Only a regular file opens: a folder, a FIFO or a device is refused at
    // once (a FIFO never holds the open).
    bool open(std::u16string_view path, Mode mode);
    // Creates a file that did not exist, for reading and writing; never
    // follows a link planted at the name. `permissions` as for open(2).
    bool create_new(std::u16string_view path, unsigned permissions = 0666);
    void close();
    bool is_open() const { return m_fd >= 0; }

    size_t read(void* buffer, size_t n);
    size_t write(const void* buffer, size_t n);
    // Bytes actually moved forward (never past the end of the file).
    uint64_t skip(uint64_t n);
    // The size in bytes, 0 when not available. Sizes and offsets are 64-bit:
    // audio files over 4 GiB are read like any other.
    uint64_t size() const;
    bool seek(uint64_t offset);
    uint64_t tell() const;
    // Puts what was written on the disk (fsync); false when that failed.
    bool flush();
    // The last OS error of this file's operations (errno), 0 when none.
    int last_error() const { return m_last_error; }

private:
    bool open_host(const std::string& host, int flags, unsigned permissions);

    int m_fd { -1 };
    int m_last_error { 0 };
};

}
