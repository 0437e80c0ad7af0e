#include "pelmo/system/Log.h"

#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmo {

namespace {

// The stream behind log(): a file while the switch is on, nothing while it
// is off. Replacing it and writing to it happen under one lock, so no thread
// writes to a stream that is being replaced.
class LogStream {
public:
    bool sync_with_switch()
    {
        auto value = read_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log");
        bool on = value && *value != 0;
        std::lock_guard guard(m_mutex);
        if (m_known && on == m_on)
            return on;
        close();
        m_on = on;
        m_known = true;
        if (on)
            open();
        return on;
    }

    void write(std::u16string_view text)
    {
        std::lock_guard guard(m_mutex);
        if (m_fd < 0 || text.empty())
            return;
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            done += static_cast<size_t>(put);
        }
    }

    void flush()
    {
        std::lock_guard guard(m_mutex);
        if (m_fd >= 0)
            ::fsync(m_fd);
    }

private:
    void open()
    {
        std::string folder = private_folder();
        if (folder.empty())
            return;
        std::string path = log_file_path();
        // Appending, so that two copies of the program logging at once each
        // write at the end and never over the other's lines; never through a
        // link someone else may have planted.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // Every copy that logs holds a shared lock on the file. Switching
        // logging on empties the file, unless another copy is logging into
        // it: then this copy adds to it.
        bool alone = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        if (alone && ::ftruncate(m_fd, 0) != 0) {
            close();
            return;
        }
        ::flock(m_fd, LOCK_SH | LOCK_NB);
        struct stat info;
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close();
            return;
        }
        // The byte-order mark only starts an empty file.
        static const unsigned char byte_order_mark[] = { 0xFF, 0xFE };
        if (info.st_size == 0
            && ::write(m_fd, byte_order_mark, sizeof byte_order_mark) != sizeof byte_order_mark)
            close();
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::mutex m_mutex;
    int m_fd { -1 };
    bool m_on { false };
    bool m_known { false };
};

LogStream& stream()
{
    // Never destroyed: threads may log until the very end of the process.
    static LogStream* instance = new LogStream;
    return *instance;
}

}

std::string private_folder()
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = std::string(runtime) + "/tonaro";
    } else {
        const char* temp = std::getenv("TMPDIR");
        folder = std::string(temp && *temp ? temp : "/tmp") + "/tonaro-" + std::to_string(::getuid());
    }
    ::mkdir(folder.c_str(), 0700);
    // Only a real folder of ours that nobody else may write into will do.
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return {};
    return folder;
}

std::string log_file_path()
{
    std::string folder = private_folder();
    std::string name = to_utf8(app_name());
    return (folder.empty() ? std::string("/nonexistent") : folder) + "/" + name + ".txt";
}

LogLine log() { return LogLine(stream().sync_with_switch()); }

void flush_log() { stream().flush(); }

LogLine::~LogLine()
{
    if (m_enabled)
        stream().write(m_text);
}

LogLine& LogLine::operator<<(std::u16string_view text)
{
    if (m_enabled)
        m_text.append(text);
    return *this;
}

LogLine& LogLine::operator<<(std::string_view text)
{
    if (m_enabled)
        m_text.append(to_wide(text));
    return *this;
}

static std::u16string ascii(const char* text)
{
    std::u16string out;
    while (*text)
        out.push_back(static_cast<char16_t>(*text++));
    return out;
}

LogLine& LogLine::operator<<(int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(unsigned value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(unsigned long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lu", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return *this << std::u16string_view(ascii(buffer));
}

LogLine& LogLine::operator<<(bool value) { return *this << (value ? u"true" : u"false"); }

}
