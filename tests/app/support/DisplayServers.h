#pragma once
// Real display servers for the tests that run the program as a person does:
// an X server (Xvfb) of a chosen size on a free display number, and a
// Wayland compositor (weston) showing its output as a window on that X
// server, so that its seat has the X server's keyboard and pointer and
// xdotool's input reaches the program through Wayland. Each server is
// ended when its object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tonaro::testing {

class XServer {
public:
    // Starts Xvfb with one screen of the size; null (and a reason) when
    // the machine has no Xvfb or it does not start.
    static std::unique_ptr<XServer> start(int width, int height, std::string& why_not);
    ~XServer();

    // ":N", for DISPLAY.
    const std::string& display() const { return m_display; }
    // Runs xdotool with the arguments against this server; true when it
    // succeeded.
    bool xdotool(const std::vector<std::string>& arguments) const;

private:
    XServer(pid_t pid, std::string display)
        : m_pid(pid)
        , m_display(std::move(display))
    {
    }
    pid_t m_pid;
    std::string m_display;
};

class WaylandCompositor {
public:
    // Starts weston on the X server with an output of the size, its socket
    // in `runtime` (a private folder, the clients' XDG_RUNTIME_DIR); null
    // (and a reason) when it does not start.
    static std::unique_ptr<WaylandCompositor> start(const XServer& x, int width, int height,
        const std::filesystem::path& runtime, std::string& why_not);
    ~WaylandCompositor();

    // The socket's name, for WAYLAND_DISPLAY.
    const std::string& socket() const { return m_socket; }

private:
    WaylandCompositor(pid_t pid, std::string socket)
        : m_pid(pid)
        , m_socket(std::move(socket))
    {
    }
    pid_t m_pid;
    std::string m_socket;
};

}
