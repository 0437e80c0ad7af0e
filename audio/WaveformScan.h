#pragma once
// The picture of a stretch of sound: for each of `columns` equal slices of
// a range of a media file, the lowest and highest sample of any channel.
// The range is in the media's own units; the slices are equal in time
// (sample frames), so a column of the picture and a unit position map
// onto each other through units per second, as everywhere else.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tonaro {

class MediaFile;

// One column: samples scaled to 16 bits. A column no sample reached (the
// range runs past the file's end, or its audio did not decode) has
// low > high.
struct WavePeak {
    int16_t low { 1 };
    int16_t high { 0 };
    bool empty() const { return low > high; }
};

// Decodes [from, to) of the media (sought, reset and pumped here; the
// media must not be in use elsewhere) into `columns` peaks. Nothing when
// `stop` asked to end early, or when the range or the column count is
// empty. An MP3 starts a few frames early so that its first column is
// decoded as playback decodes it.
std::optional<std::vector<WavePeak>> scan_waveform(MediaFile& media, int64_t from, int64_t to, int columns,
    const std::function<bool()>& stop = {});

}
