#pragma once
// What every file reader offers besides its DataSource: its format, its
// length and position in its own unit, seeking and pumping. The unit is the
// format's own: MP3 file bytes; PCM WAV data bytes; ADPCM and GSM WAV
// blocks; Vorbis, Musepack, FLAC and Opus sample frames. Positions compare
// only within one file; seconds convert to units only through
// units_per_second().

#include <cstdint>

namespace tonaro {

class MediaControl {
public:
    virtual ~MediaControl() = default;

    // The file was accepted and no read has failed since.
    virtual bool is_open() = 0;
    // No more data (true when not open).
    virtual bool is_end() = 0;
    virtual int channels() = 0;
    // Bits per sample of the PCM the reader's chain delivers (16 for coded formats).
    virtual int bits() = 0;
    virtual int rate() = 0;
    // Bits per second of the coded stream.
    virtual int bitrate() = 0;
    virtual int32_t size() = 0;
    virtual int32_t position() = 0;
    virtual void seek(int32_t units) = 0;
    // Pushes chunks downstream until at least n units were consumed; false
    // when the reader ran dry first.
    virtual bool pump(int32_t n) = 0;
    // Units in one second of audio: bitrate / 8 for PCM WAV and MP3 (bytes),
    // rate / samples per block for ADPCM and GSM, rate for Vorbis, Musepack,
    // FLAC and Opus.
    virtual double units_per_second() = 0;
};

// Seconds <-> units of one media file, truncating toward zero.
int32_t seconds_to_units(MediaControl& media, double seconds);
double units_to_seconds(MediaControl& media, int32_t units);

}
