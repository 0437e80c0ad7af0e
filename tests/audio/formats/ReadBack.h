#pragma once
// Reading a ring tone back with independent tools: ffprobe's fields,
// ffmpeg's and oggdec's decodes, and the peak against three quarters of
// full scale.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tonaro {

// Three quarters of full scale, where the level filter puts the peak.
inline constexpr double target_peak = 0.75 * 32767;

// ffprobe's fields of the stream and the container ("codec_name",
// "TAG:major_brand", ...).
std::map<std::string, std::string> probe(const std::string& path);
std::vector<int16_t> ffmpeg_decode(const std::string& path);
std::vector<int16_t> oggdec_decode(const std::string& path);
double peak_db_from_target(const std::vector<int16_t>& samples);

}
