#include "pelmo/system/File.h"

#include "pelmo/system/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelmo {

File::~File()
{
    close();
}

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
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Read:
        flags |= O_RDONLY;
        break;
    case Write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Append:
        flags |= O_WRONLY | O_CREAT;
        break;
    case ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        return false;
    }
    std::string host = host_path(path);
    do {
        m_fd = ::open(host.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_last_error = errno;
        return false;
    }
    // Folders open for reading on POSIX; a file stream never stands on one.
    struct stat info;
    if (fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        m_last_error = EISDIR;
        close();
        return false;
    }
    if (mode == Append && ::lseek(m_fd, 0, SEEK_END) < 0) {
        m_last_error = errno;
        close();
        return false;
    }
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
            m_last_error = put < 0 ? errno : ENOSPC;
            break;
        }
        total += static_cast<size_t>(put);
    }
    return total;
}

uint32_t File::skip(uint32_t n)
{
    if (m_fd < 0)
        return 0;
    off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (here < 0 || end < 0) {
        m_last_error = errno;
        return 0;
    }
    off_t target = here + static_cast<off_t>(n);
    if (target > end)
        target = end < here ? here : end;
    ::lseek(m_fd, target, SEEK_SET);
    return static_cast<uint32_t>(target - here);
}

uint32_t File::size() const
{
    if (m_fd < 0)
        return 0;
    struct stat info;
    if (fstat(m_fd, &info) != 0)
        return 0;
    return static_cast<uint32_t>(info.st_size);
}

bool File::seek(uint32_t offset)
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        m_last_error = errno;
        return false;
    }
    return true;
}

uint32_t File::tell() const
{
    if (m_fd < 0)
        return 0;
    off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    return here < 0 ? 0 : static_cast<uint32_t>(here);
}

void File::flush()
{
    // Writes go straight to the kernel; nothing is buffered here.
}

}
