/*
 * Reports a fatal error to the log, to stderr and to an installed box if there is one, then ends
 * the process at once.
 */
#include "pelmo/system/FatalError.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

#include <atomic>
#include <string>
#include <unistd.h>

namespace pelmo {

namespace {
std::atomic<FatalErrorBox> installed_box { nullptr };
}

void set_fatal_error_box(FatalErrorBox box) { installed_box.store(box); }

void fatal_error(std::u16string_view message, std::u16string_view place)
{
    log() << u"Gluck: " << message << u" @ " << place << u"\n";
    flush_log();

    // Written with one raw write, so the line is not held in a stream buffer that _exit would
    // discard.
    std::string line = "Gluck: " + to_utf8(message) + " @ " + to_utf8(place) + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;

    if (FatalErrorBox box = installed_box.load())
        box(message, place);

    // At once, with exit code 0, and without running destructors.
    ::_exit(0);
}

}
