/*
 * Wraps a POSIX descriptor for regular files only. open and create_new choose the flags, and
 * open_host does the opening, rejects anything that is not a regular file and restores blocking
 * mode. Reads and writes loop over short transfers and EINTR and return how much moved, while the
 * last errno is kept in m_last_error. Moves hand the descriptor over and leave the source closed.
 */
#include "pelmo/system/File.h"

#include "pelmo/system/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelmo {

File::~File() { close(); }

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_last_error(other.m_last_error)
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_last_error = other.m_last_error;
    }
    return *this;
}

bool File::open(std::u16string_view path, Mode mode)
{
    // Any descriptor already held is closed first, so a failed open leaves the object closed.
    close();
    int flags = 0;
    switch (mode) {
    case Read:
        flags = O_RDONLY;
        break;
    case Write:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Append:
        flags = O_WRONLY | O_CREAT;
        break;
    case ReadWrite:
        // ReadWrite creates a missing file but, unlike Write, keeps its contents.
        flags = O_RDWR | O_CREAT;
        break;
    default:
        return false;
    }
    if (!open_host(host_path(path), flags, 0666))
        return false;
    // Append seeks to the end once at open, without O_APPEND, so later seeks still move where
    // writes land.
    if (mode == Append && ::lseek(m_fd, 0, SEEK_END) < 0) {
        m_last_error = errno;
        close();
        return false;
    }
    return true;
}

bool File::create_new(std::u16string_view path, unsigned permissions)
{
    close();
    // O_EXCL fails when the path already exists, and O_NOFOLLOW refuses a symbolic link as the
    // last component.
    return open_host(host_path(path), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, permissions);
}

bool File::open_host(const std::string& host, int flags, unsigned permissions)
{
    // Non-blocking, so that a FIFO or a device cannot hold the open; the
    // flag is cleared once the file is known to be a regular one.
    do {
        // Retried only when a signal interrupted the open.
        m_fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, permissions);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_last_error = errno;
        return false;
    }
    struct stat info;
    if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder, a FIFO, a device or a socket is no file to stream.
        m_last_error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close();
        return false;
    }
    int status = fcntl(m_fd, F_GETFL);
    if (status < 0 || fcntl(m_fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        m_last_error = errno;
        close();
        return false;
    }
    // Success clears the error left by any earlier failure.
    m_last_error = 0;
    return true;
}

void File::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

size_t File::read(void* buffer, size_t n)
{
    if (m_fd < 0)
        return 0;
    size_t total = 0;
    auto* bytes = static_cast<char*>(buffer);
    // Stops short at end of file or on an error, so a result below n means one of these.
    while (total < n) {
        ssize_t got = ::read(m_fd, bytes + total, n - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_last_error = errno;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    return total;
}

size_t File::write(const void* buffer, size_t n)
{
    if (m_fd < 0)
        return 0;
    size_t total = 0;
    auto* bytes = static_cast<const char*>(buffer);
    while (total < n) {
        ssize_t put = ::write(m_fd, bytes + total, n - total);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that puts nothing without an error is taken as a full device.
            m_last_error = put < 0 ? errno : ENOSPC;
            break;
        }
        total += static_cast<size_t>(put);
    }
    return total;
}

uint64_t File::skip(uint64_t n)
{
    if (m_fd < 0)
        return 0;
    off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (here < 0 || end < 0) {
        m_last_error = errno;
        return 0;
    }
    off_t target = here;
    // Clamped to the end of file: skipping 100 bytes with 30 left moves 30 and returns 30, and at
    // or past the end it moves nothing.
    if (end > here)
        target = n < static_cast<uint64_t>(end - here) ? here + static_cast<off_t>(n) : end;
    ::lseek(m_fd, target, SEEK_SET);
    return static_cast<uint64_t>(target - here);
}

uint64_t File::size() const
{
    if (m_fd < 0)
        return 0;
    struct stat info;
    if (fstat(m_fd, &info) != 0)
        return 0;
    // Comes from fstat, not from the position; 0 when the file is closed or fstat fails.
    return info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
}

bool File::seek(uint64_t offset)
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        m_last_error = errno;
        return false;
    }
    return true;
}

uint64_t File::tell() const
{
    if (m_fd < 0)
        return 0;
    off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    // Gives 0 both at the start of the file and when the position cannot be read.
    return here < 0 ? 0 : static_cast<uint64_t>(here);
}

bool File::flush()
{
    if (m_fd < 0)
        return false;
    // Writes go straight to the kernel; flushing asks it to put them on the
    // disk, so that a rename after it never exposes an empty or cut file.
    if (::fsync(m_fd) != 0) {
        m_last_error = errno;
        return false;
    }
    return true;
}

}
