#include "audio/readers/FileReaderLibav.h"

#include "audio/LibavLoader.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

#include <algorithm>

namespace tonaro {

namespace {

// As the module's reader hands out at most per read.
constexpr int32_t max_frames_per_read = 8192;

}

FileReaderLibav::FileReaderLibav(std::u16string_view path)
    : FileReader(path)
{
    pelmo::ScopedLock guard(lock());
    if (const LibavModuleFunctions* module = libav_module()) {
        int refusal = int(Refusal::NotMedia);
        m_inner.reset(module->open_reader(path.data(), path.size(), &refusal));
        m_refusal = m_inner ? Refusal::None : Refusal(refusal);
    } else {
        m_refusal = Refusal::Unavailable;
    }
    if (m_inner)
        set_facts(m_inner->facts());
    else
        pelmo::log() << u"FileReaderLibav: not taken: " << pelmo::from_utf8(refusal_text(m_refusal)) << u"\n";
    set_open(m_refusal == Refusal::None);
}

FileReaderLibav::~FileReaderLibav()
{
    pelmo::ScopedLock guard(lock());
    m_inner.reset();
}

bool FileReaderLibav::begins_as_own_format(std::span<const uint8_t> head)
{
    if (head.size() < 16)
        return false;
    const auto named
        = [&](size_t at, const char* name) { return std::equal(name, name + 4, head.begin() + long(at)); };
    for (const char* box : { "ftyp", "moov", "mdat", "free", "wide", "skip", "pnot" }) {
        if (named(4, box))
            return true;
    }
    static constexpr uint8_t ebml[] = { 0x1A, 0x45, 0xDF, 0xA3 };
    static constexpr uint8_t asf[]
        = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    if (std::equal(std::begin(ebml), std::end(ebml), head.begin())
        || std::equal(std::begin(asf), std::end(asf), head.begin()))
        return true;
    if (named(0, "FORM") && (named(8, "AIFF") || named(8, "AIFC")))
        return true;
    // ADTS: a 12-bit sync and layer 0, which no MPEG audio frame has.
    if (head[0] == 0xFF && (head[1] & 0xF6) == 0xF0)
        return true;
    return head[0] == 0x0B && head[1] == 0x77;
}

const char* FileReaderLibav::refusal_text(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return "taken";
    case Refusal::NotMedia:
        return "not a known container";
    case Refusal::NoAudioStream:
        return "no audio stream";
    case Refusal::Protected:
        return "protected";
    case Refusal::Damaged:
        return "damaged";
    case Refusal::Unavailable:
        return "the FFmpeg-library formats are unavailable";
    }
    return "unknown";
}

bool FileReaderLibav::formats_available() { return libav_module() != nullptr; }

Chunk FileReaderLibav::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    Chunk chunk = m_inner->read(n);
    // A read that fails for good closed the module's reader.
    if (!m_inner->is_open())
        set_open(false);
    return chunk;
}

int32_t FileReaderLibav::pump_request(int64_t units_left)
{
    return int32_t(std::min<int64_t>(units_left, max_frames_per_read));
}

bool FileReaderLibav::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !is_open() || m_inner->is_end();
}

int64_t FileReaderLibav::position()
{
    pelmo::ScopedLock guard(lock());
    return m_inner ? m_inner->position() : 0;
}

void FileReaderLibav::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    if (m_inner)
        m_inner->seek(units);
}

}
