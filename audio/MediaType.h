#pragma once
// The kinds of media file the engine reads, as one enum that the engine,
// the program and the command line compare, with the facts that follow
// from the kind alone: its name for display and logs, and what one unit of
// its readers' positions is. Plain data, usable from any thread.

#include <string_view>

namespace tonaro {

// In the order open_media tries the readers.
enum class MediaType {
    PCM, // linear PCM in a RIFF WAVE file
    ADPCM, // Microsoft ADPCM in a RIFF WAVE file
    GSM, // GSM 6.10 in a RIFF WAVE file
    Vorbis, // Ogg Vorbis
    MPC, // Musepack
    FLAC, // native FLAC
    Opus, // Ogg Opus
    MP3, // MPEG audio, Layers I to III
    Libav, // what FFmpeg's libraries play: AAC, ALAC, AIFF, WMA, AC-3, video files' sound
    // Not a type: how many there are.
    Count,
};

// What a position of the type's reader counts.
enum class PositionUnit {
    Byte, // bytes of the file (MP3) or of the data chunk (PCM WAV)
    Block, // coded blocks of a WAV file (ADPCM, GSM)
    Frame, // decoded sample frames (Vorbis, Musepack, FLAC, Opus, libav)
};

// "PCM", "ADPCM", "GSM", "Vorbis", "MPC", "FLAC", "Opus", "mp3", "libav": the name
// that the command line prints and the log records. Display only: code
// compares the enum.
std::u16string_view media_type_name(MediaType type);
PositionUnit position_unit(MediaType type);
// "byte", "block", "frame".
const char* position_unit_name(PositionUnit unit);

}
