#pragma once
// An owned file descriptor (a socket, a pipe's end, a lock file): closed
// when its owner lets go of it, moved but never copied, so that no path
// forgets to close it or closes it twice. What File is for a file's bytes,
// Descriptor is for a bare descriptor. Used by one thread at a time.

#include <utility>

namespace pelmo {

class Descriptor {
public:
    Descriptor() = default;
    // Takes over `fd` (a negative value: none).
    explicit Descriptor(int fd)
        : m_fd(fd < 0 ? -1 : fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.release())
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    explicit operator bool() const { return is_open(); }
    // Gives the descriptor up without closing it; the object holds none.
    int release() { return std::exchange(m_fd, -1); }
    // Closes the one held, then holds `fd`.
    void reset(int fd = -1);

private:
    int m_fd { -1 };
};

// The two ends of a pipe, both close-on-exec and non-blocking; both closed
// when the pipe could not be made.
struct Pipe {
    Descriptor read;
    Descriptor write;
    bool is_open() const { return read.is_open() && write.is_open(); }
};
Pipe make_pipe();

}
