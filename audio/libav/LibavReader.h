#pragma once
// The libav reader as the module holds it: FileReaderLibav's work (see
// there for what it reads and how), behind the module's table.

#include "audio/readers/FileReader.h"
#include "audio/readers/FileReaderLibav.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tonaro {

struct LibavState;

class LibavReader : public FileReader {
public:
    using Refusal = FileReaderLibav::Refusal;

    explicit LibavReader(std::u16string_view path);
    ~LibavReader() override;

    Chunk read(int32_t n) override;
    bool is_end() override;
    int64_t position() override;
    void seek(int64_t units) override;

    Refusal refusal() const { return m_refusal; }

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    Refusal open_stream(std::u16string_view path);

    std::unique_ptr<LibavState> m_state;
    Refusal m_refusal { Refusal::NotMedia };
};

}
