#include "pelmo/system/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace pelmo {

void Descriptor::reset(int fd)
{
    // close() is not retried on EINTR: Linux has released the descriptor
    // either way, and a retry could close one another thread just opened.
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd < 0 ? -1 : fd;
}

Pipe make_pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    return { Descriptor(ends[0]), Descriptor(ends[1]) };
}

}
