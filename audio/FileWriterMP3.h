#pragma once
// The last node of the conversion chain: collects the encoder's pushed MP3
// bytes into 4096-byte writes (a larger piece is written directly) and
// removes the file again if nothing reached it. A failed write refuses its
// chunk (Flow::Error), which stops the chain that pumps into the writer;
// every later byte is ignored and refused, and ok() tells the job, so a
// short file is never taken for a finished one.

#include "audio/DataNode.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tonaro {

class FileWriterMP3 : public DataSink {
public:
    // append false: the file is created (an existing one truncated).
    // append true: opened for reading and writing, created when missing,
    // and written from its end.
    FileWriterMP3(std::u16string_view path, bool append);
    // Writes into a file its caller has opened (created exclusively and
    // without following links, for a ring tone): the writer owns it from
    // now on and never reopens it by name. An empty file is left for its
    // caller to remove, who knows its name.
    explicit FileWriterMP3(pelmo::File file);
    ~FileWriterMP3() override;
    FileWriterMP3(const FileWriterMP3&) = delete;
    FileWriterMP3& operator=(const FileWriterMP3&) = delete;

    // Writes the chunk's coded bytes.
    Flow on_data(const Chunk& chunk) override;

    // Writes the buffered bytes and closes the file; an empty file is
    // removed unless appending. Returns ok(). Destruction does the same.
    bool close();

    // The file was opened and every write so far was complete.
    bool ok() const { return m_opened && m_ok; }

    static constexpr uint32_t buffer_size = 4096;

private:
    bool write_all(const uint8_t* bytes, uint32_t count);

    pelmo::File m_file;
    std::u16string m_path;
    bool m_append;
    bool m_opened { false };
    bool m_ok { true };
    bool m_closed { false };
    uint32_t m_fill { 0 };
    uint8_t m_buffer[buffer_size];
};

}
