#include "pelmo/system/Registry.h"

#include "pelmo/system/Paths.h"
#include "pelmo/system/SafeFile.h"
#include "pelmo/system/Text.h"
#include "pelmo/system/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelmo {

namespace {

// The store on disk, one section per key and one line per value:
//
//     [HKEY_CURRENT_USER\Software\ZEMA]
//     Log=dword:1
//     Sound=text:\home\me\Music\Rings\ring_001.mp3
//
// Text is UTF-8; '%', CR and LF inside text values are written %25, %0D, %0A.

struct Value {
    enum class Type { DWord, Text } type { Type::Text };
    uint32_t number { 0 };
    std::string text;
};

// Keys and value names compare case-insensitively, as the device's do.
// Names are nearly always ASCII, compared in place; only a name with other
// characters is decoded and folded.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80)
                return folded(a.substr(i)) < folded(b.substr(i));
            x = static_cast<unsigned char>(std::tolower(x));
            y = static_cast<unsigned char>(std::tolower(y));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }

    static std::u16string folded(std::string_view text)
    {
        std::u16string wide = from_utf8(text);
        to_lower(wide);
        return wide;
    }
};

using Values = std::map<std::string, Value, CaseInsensitiveLess>;
using Store = std::map<std::string, Values, CaseInsensitiveLess>;

constexpr const char* roots[] = {
    "HKEY_CLASSES_ROOT",
    "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",
    "HKEY_CURRENT_USER",
};

// "ROOT\sub\key" -> "ROOT\sub\key" with a known root, or nothing.
std::optional<std::string> parse_key_path(std::u16string_view key_path)
{
    std::string path = to_utf8(key_path);
    for (const char* root : roots) {
        std::string_view name(root);
        if (!path.starts_with(name))
            continue;
        std::string subkey = path.size() > name.size() ? path.substr(name.size() + 1) : std::string();
        return subkey.empty() ? std::string(name) : std::string(name) + "\\" + subkey;
    }
    return std::nullopt;
}

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Every '%' starts exactly two hex digits; anything else is no value of ours.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_digit(text[i + 1]);
        int low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Decimal, or hex after "0x"; no sign, no spaces, at most 32 bits.
std::optional<uint32_t> parse_number(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit = hex_digit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// A store larger than this is not ours to read or rewrite; a longer line
// is skipped.
constexpr size_t max_store_bytes = 1024 * 1024;
constexpr size_t max_line_bytes = 64 * 1024;

Store parse(std::string_view text)
{
    Store store;
    Values* section = nullptr;
    // Editors may put a UTF-8 byte-order mark first; it is no part of the
    // first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() > max_line_bytes)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = &store[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        size_t equals = line.find('=');
        if (!section || equals == std::string_view::npos)
            continue;
        std::string_view data = line.substr(equals + 1);
        Value value;
        if (data.starts_with("dword:")) {
            auto number = parse_number(data.substr(6));
            if (!number)
                continue;
            value.type = Value::Type::DWord;
            value.number = *number;
        } else if (data.starts_with("text:")) {
            auto unescaped = unescape(data.substr(5));
            if (!unescaped)
                continue;
            value.text = std::move(*unescaped);
        } else {
            continue;
        }
        (*section)[std::string(line.substr(0, equals))] = value;
    }
    return store;
}

// The whole store file, when it is a regular file within the size limit.
enum class StoreRead { Read, Missing, Refused };
StoreRead read_store_file(const std::string& path, std::string& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? StoreRead::Missing : StoreRead::Refused;
    struct stat info;
    StoreRead result = StoreRead::Refused;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= max_store_bytes) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += size_t(got);
        }
        bytes.resize(done);
        result = StoreRead::Read;
    }
    ::close(fd);
    return result;
}

// Serialises read-modify-write of the store between processes: a lock file
// beside it (the store itself is replaced by a rename, so it cannot carry
// the lock).
class StoreLock {
public:
    explicit StoreLock(const std::string& store)
    {
        m_fd = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
};

class RegistryFile {
public:
    // A value as the file holds it now; the file is re-read only when it changed.
    std::optional<Value> find(const std::string& key, const std::string& name)
    {
        std::lock_guard guard(m_mutex);
        refresh();
        auto section = m_store.find(key);
        if (section == m_store.end())
            return std::nullopt;
        auto value = section->second.find(name);
        if (value == section->second.end())
            return std::nullopt;
        return value->second;
    }

    bool update(const std::string& key, const std::string& name, const Value& value)
    {
        std::lock_guard guard(m_mutex);
        std::string path = registry_file_path();
        make_folder_of(path);
        StoreLock lock(path);
        if (!lock.held())
            return false;
        // Under the lock, what another process wrote last is read first.
        m_loaded = false;
        refresh();
        if (m_refused)
            return false;
        Store store = m_store;
        store[key][name] = value;
        if (!save(store))
            return false;
        m_store = std::move(store);
        m_stamp = {};
        return true;
    }

private:
    struct Stamp {
        bool exists { false };
        ino_t inode { 0 };
        off_t size { 0 };
        timespec modified {};
        bool operator==(const Stamp& o) const
        {
            return exists == o.exists && inode == o.inode && size == o.size
                && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
        }
    };

    void refresh()
    {
        std::string path = registry_file_path();
        Stamp stamp;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            stamp.exists = true;
            stamp.inode = info.st_ino;
            stamp.size = info.st_size;
            stamp.modified = info.st_mtim;
        }
        if (m_loaded && stamp == m_stamp && path == m_path)
            return;
        std::string bytes;
        StoreRead read = read_store_file(path, bytes);
        m_refused = read == StoreRead::Refused;
        m_store = read == StoreRead::Read ? parse(bytes) : Store();
        m_stamp = stamp;
        m_path = path;
        m_loaded = true;
    }

    static void make_folder_of(const std::string& path)
    {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0)
            ::mkdir(path.substr(0, slash).c_str(), 0700);
    }

    bool save(const Store& store)
    {
        std::string out = "; Tonaro's registry: typed values under key paths\n";
        for (const auto& [key, values] : store) {
            out += '[' + key + "]\n";
            for (const auto& [name, value] : values) {
                if (value.type == Value::Type::DWord)
                    out += name + "=dword:" + std::to_string(value.number) + '\n';
                else
                    out += name + "=text:" + escape(value.text) + '\n';
            }
        }
        // A reader never sees half a file, and a power loss leaves the old
        // store or the new one; the store is the user's alone.
        return write_whole_file(device_path(registry_file_path()), out, 0600);
    }

    std::mutex m_mutex;
    Store m_store;
    Stamp m_stamp;
    std::string m_path;
    bool m_loaded { false };
    bool m_refused { false }; // the file is there but not a store we may read
};

RegistryFile& registry()
{
    static RegistryFile instance;
    return instance;
}

std::optional<Value> find(std::u16string_view key_path, std::u16string_view value_name)
{
    auto key = parse_key_path(key_path);
    if (!key)
        return std::nullopt;
    return registry().find(*key, to_utf8(value_name));
}

}

namespace {

// HOME, else the account's home from the password database; never a shared
// folder such as /tmp, where another user could plant the store.
std::string home_folder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return account_home_folder();
}

}

std::string registry_file_path()
{
    if (const char* path = std::getenv("TONARO_REGISTRY"); path && *path)
        return path;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else
        config = home_folder() + "/.config";
    return config + "/tonaro/registry.ini";
}

std::optional<uint32_t> read_dword(std::u16string_view key_path, std::u16string_view value_name)
{
    auto value = find(key_path, value_name);
    if (!value || value->type != Value::Type::DWord)
        return std::nullopt;
    return value->number;
}

std::optional<std::u16string> read_string(std::u16string_view key_path, std::u16string_view value_name)
{
    auto value = find(key_path, value_name);
    if (!value || value->type != Value::Type::Text)
        return std::nullopt;
    return from_utf8(value->text);
}

bool write_string(std::u16string_view key_path, std::u16string_view value_name, std::u16string_view text)
{
    auto key = parse_key_path(key_path);
    if (!key)
        return false;
    Value value;
    value.type = Value::Type::Text;
    value.text = to_utf8(text);
    return registry().update(*key, to_utf8(value_name), value);
}

bool write_dword(std::u16string_view key_path, std::u16string_view value_name, uint32_t number)
{
    auto key = parse_key_path(key_path);
    if (!key)
        return false;
    Value value;
    value.type = Value::Type::DWord;
    value.number = number;
    return registry().update(*key, to_utf8(value_name), value);
}

bool is_phone_call_active()
{
    auto count = read_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Active Call Count");
    return count && *count != 0;
}

}
