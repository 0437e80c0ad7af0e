#pragma once
// The common base of every file reader: a DataSource (the reader's data) and
// a MediaControl (format, size, position, seeking) over one File of its own,
// with one recursive Lock that guards the reader's state. read() and every
// MediaControl operation of a subclass take lock() first.
//
// A subclass fills the stream facts and says whether it took the file
// (set_open) while it opens it, in its constructor; a read that fails for
// good closes it again. is_open() and the usual is_end() (not open, or the
// position reached the size) are answered here.
//
// pump() is generic: it repeats read(pump_request(units still wanted)) and
// pushes each chunk downstream until the reader's position has advanced by
// at least n units since the call began. A subclass says only how many
// read() items to ask for per round (its batch size, converting units to
// its read() items where they differ, e.g. PCM bytes to frames).
//
// Usage in a subclass:
//   FileReaderX(std::u16string_view path) : FileReader(path) { parse(); }
//   Chunk read(int32_t n) override { pelmo::ScopedLock guard(lock()); ... }
//   int32_t pump_request(int64_t units_left) override { return int32_t(std::min<int64_t>(units_left, 10)); }

#include "audio/DataNode.h"
#include "audio/MediaControl.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Lock.h"

#include <cstdint>
#include <string_view>

namespace tonaro {

class FileReader : public DataSource, public MediaControl {
public:
    // Opens path for reading; file().is_open() tells whether that worked.
    explicit FileReader(std::u16string_view path);
    ~FileReader() override;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Pushes reads downstream until position() moved by at least n units.
    // True when that many were consumed (or n <= 0, or pump_request said 0);
    // false when the reader is not open, a read came back empty first, a
    // read did not move the position, pump_request said the reader cannot
    // pump (a negative answer), or the chain refused a chunk (last_flow()
    // then says Error).
    bool pump(int64_t n) override;

    bool is_open() final;
    // Not open, or the position reached the size.
    bool is_end() override;

    pelmo::Lock& lock() { return m_lock; }

protected:
    // The n to hand read() while units_left units (>= 1) are still wanted:
    // above 0 to read, 0 to stop with success, below 0 to stop with failure.
    virtual int32_t pump_request(int64_t units_left) = 0;

    pelmo::File& file() { return m_file; }
    void set_open(bool open);

private:
    pelmo::Lock m_lock;
    pelmo::File m_file;
    bool m_open { false };
};

}
