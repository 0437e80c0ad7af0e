#pragma once
// Audio files for the application's tests, made at test time by real
// encoders (sox, lame, oggenc, mpcenc, ffmpeg) into the test's work folder: the
// same test signal in each format the program reads.

#include <string>
#include <vector>

namespace tonaro::testing {

// M4a: AAC-LC in an M4A file; Mp4Video: a phone's kind of video, H.264
// pictures and AAC sound (both read through FFmpeg's libraries).
enum class Format { Pcm, Adpcm, Gsm, Mp3, Vorbis, Musepack, Flac, Opus, M4a, Mp4Video };

struct FormatInfo {
    Format format;
    const char* name; // the media type name open_media gives
    const char* extension; // what the browser lists it by
};

const std::vector<FormatInfo>& all_formats();

// A file of `seconds` of the test signal (two rising sweeps, so that no
// stretch repeats; "loud"
// puts its peak near full scale, otherwise at about a quarter) in the
// format, made once per work folder and name. Empty on failure.
std::string make_audio(Format format, double seconds, const std::string& name, bool loud = false);

}
