#pragma once
// What FFmpeg's libraries say, routed: their console output (av_log) goes
// into the program's debug log and nowhere else, and their error codes
// become text. Shared by everything in the program that calls libav.
//
// route_libav_log() installs the callback once per process (any thread may
// call it, any number of times); every libav user calls it before its
// first libav call. The callback itself runs on whichever thread libav
// logs from.

#include <string>

namespace tonaro {

// From now on libav's messages up to its "info" level (what its console
// would print) go to pelmo::log(), one line per message, prefixed "libav:"
// and the context's name; nothing goes to stderr.
void route_libav_log();

// av_strerror's text for a libav error code (a negative AVERROR).
std::string libav_error_text(int error);

}
