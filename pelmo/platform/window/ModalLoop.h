#pragma once
// The modal loops running on the user-interface thread. A message box, a
// pop-up menu and a modal form each run a message loop of their own inside
// the loop that opened them; each holds a ModalLoop while its loop runs.
// Work that must never open a loop inside another one (a command line
// handed over by a later start, which may show a message) asks depth() and
// waits while a loop is open above its own. User-interface thread only.

namespace pelmo::platform {

class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // The loops running now (0: only the thread's own loop, if any).
    static int depth();
    // This loop's place: 1 for the outermost.
    int level() const { return m_level; }

private:
    int m_level;
};

}
