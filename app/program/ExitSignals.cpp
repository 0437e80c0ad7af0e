#include "app/program/ExitSignals.h"

#include "app/forms/FormMain.h"
#include "pelmo/system/Log.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace tonaro {

namespace {

struct SignalState {
    std::mutex lock;
    pelmo::platform::WindowHandle target { nullptr };
    std::thread waiter;
    std::atomic<bool> stopping { false };
    bool installed { false };
    // The main form has run and the program is ending: signals wait.
    bool ending { false };
};

SignalState& state()
{
    static SignalState* s = new SignalState;
    return *s;
}

sigset_t exit_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void wait_for_signals()
{
    const sigset_t set = exit_signals();
    SignalState& s = state();
    while (true) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (s.stopping.load())
            return;
        std::lock_guard guard(s.lock);
        if (s.ending)
            continue;
        if (!s.target) {
            // Nothing started that would need saving: end at once.
            std::_Exit(0);
        }
        pelmo::log() << u"ExitSignals: signal " << signal << u", exiting\n";
        FormMain::request_exit(s.target);
    }
}

}

void ExitSignals::install()
{
    SignalState& s = state();
    if (s.installed)
        return;
    // A write beyond the file-size limit fails with EFBIG and is reported
    // as any failed write, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const sigset_t set = exit_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    s.stopping = false;
    s.waiter = std::thread(wait_for_signals);
    s.installed = true;
}

void ExitSignals::uninstall()
{
    SignalState& s = state();
    if (!s.installed)
        return;
    s.stopping = true;
    pthread_kill(s.waiter.native_handle(), SIGTERM);
    s.waiter.join();
    s.installed = false;
}

ExitSignals::Target::Target(pelmo::platform::WindowHandle window)
{
    std::lock_guard guard(state().lock);
    state().target = window;
}

ExitSignals::Target::~Target()
{
    std::lock_guard guard(state().lock);
    state().target = nullptr;
    state().ending = true;
}

}
