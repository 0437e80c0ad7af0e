#include "audio/libav/LibavLog.h"

#include "pelmo/system/Log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace tonaro {

namespace {

// A message may come in several calls (libav prints a line in pieces):
// pieces gather per thread until a line ends.
thread_local std::string pending_line;
thread_local int print_prefix = 1;

void log_callback(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_INFO)
        return;
    char piece[1024];
    va_list copy;
    va_copy(copy, arguments);
    const int length
        = av_log_format_line2(context, level, format, copy, piece, int(sizeof piece), &print_prefix);
    va_end(copy);
    if (length < 0)
        return;
    pending_line += piece;
    // A piece without an end of line waits for the rest, within reason.
    if (pending_line.empty() || (pending_line.back() != '\n' && pending_line.size() < 4096))
        return;
    if (pending_line.back() != '\n')
        pending_line += '\n';
    pelmo::log() << u"libav: " << pending_line;
    pending_line.clear();
}

}

void route_libav_log()
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(log_callback); });
}

std::string libav_error_text(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    if (av_strerror(error, text, sizeof text) < 0)
        return "libav error " + std::to_string(error);
    return text;
}

}
