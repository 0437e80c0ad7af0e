#pragma once
// SIGINT, SIGTERM and SIGHUP (the session or terminal ending) end the
// program as its "Exit" does: the settings are
// written and the process ends with code 0. The signals are blocked in
// every thread and taken by one thread of their own (sigwait), which asks
// the main form to end; before the main form runs there is nothing to
// save, and the process ends at once.
//
// SIGXFSZ is ignored: a write beyond the file-size limit fails (EFBIG)
// and is reported like any other failed write.
//
// install() must run first in main, before any other thread exists (new
// threads inherit the blocked signals).

#include "pelmo/platform/window/Messages.h"

namespace tonaro {

class ExitSignals {
public:
    static void install();
    static void uninstall();

    // While one lives, a signal asks this window's main form to end.
    class Target {
    public:
        explicit Target(pelmo::platform::WindowHandle window);
        ~Target();
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;
    };
};

}
