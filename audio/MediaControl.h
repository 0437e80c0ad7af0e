#pragma once
// What every file reader offers besides its DataSource: the facts of its
// stream, its length and position in its own unit, seeking and pumping.
// The unit is the format's own: MP3 file bytes; PCM WAV data bytes; ADPCM
// and GSM WAV blocks; Vorbis, Musepack, FLAC and Opus sample frames.
// Positions compare only within one file; seconds convert to units only
// through units_per_second(). Sizes and positions are 64-bit, so a WAV of
// several gigabytes counts its bytes as they are.
//
// The facts (format, bitrate, length, units per second) are plain fields,
// filled once while the reader opens its file and never changed after, so
// their getters need no lock and may be called from any thread. What moves
// (position, end, seeking, pumping, and the length of a file that can grow
// or shrink while open) is virtual and guarded by the reader.

#include "audio/Flow.h"

#include <atomic>
#include <cstdint>

namespace tonaro {

struct StreamFacts {
    int channels { 0 };
    // Bits per sample of the PCM the reader's chain delivers (16 for coded
    // formats).
    int bits { 0 };
    int rate { 0 };
    // Bits per second of the coded stream.
    int bitrate { 0 };
    // The length in units.
    int64_t size { 0 };
    // Units in one second of audio: bitrate / 8 for PCM WAV and MP3
    // (bytes), rate / samples per block for ADPCM and GSM, rate for Vorbis,
    // Musepack, FLAC and Opus.
    double units_per_second { 0 };
};

class MediaControl {
public:
    virtual ~MediaControl() = default;

    const StreamFacts& facts() const { return m_facts; }
    int channels() const { return m_facts.channels; }
    int bits() const { return m_facts.bits; }
    int rate() const { return m_facts.rate; }
    int bitrate() const { return m_facts.bitrate; }
    double units_per_second() const { return m_facts.units_per_second; }

    // The file was accepted and no read has failed since.
    virtual bool is_open() = 0;
    // No more data (true when not open).
    virtual bool is_end() = 0;
    // The length in units: the facts' own, unless the reader follows a file
    // whose length changes while it is open.
    virtual int64_t size() { return m_facts.size; }
    virtual int64_t position() = 0;
    virtual void seek(int64_t units) = 0;
    // Pushes chunks downstream until at least n units were consumed; false
    // when the reader ran dry first, or when the chain refused a chunk.
    virtual bool pump(int64_t n) = 0;
    // The chain's answer to the last chunk the last pump pushed: Error
    // when that pump stopped because a chunk was refused (a write failed
    // downstream), Ok otherwise. Asked by the thread that pumps.
    Flow last_flow() const { return m_last_flow.load(std::memory_order_relaxed); }

protected:
    // Called while the reader opens its file, before anyone else sees it.
    void set_facts(const StreamFacts& facts) { m_facts = facts; }
    // Called by pump for each chunk pushed (and with Ok as it begins).
    void set_last_flow(Flow flow) { m_last_flow.store(flow, std::memory_order_relaxed); }

private:
    StreamFacts m_facts;
    std::atomic<Flow> m_last_flow { Flow::Ok };
};

// Seconds <-> units of one media file, truncating toward zero.
int64_t seconds_to_units(MediaControl& media, double seconds);
double units_to_seconds(MediaControl& media, int64_t units);

}
