#include "pelmo/system/Registry.h"

#include "pelmo/system/Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            std::string code = text.substr(i + 1, 2);
            char* end = nullptr;
            long value = std::strtol(code.c_str(), &end, 16);
            if (end == code.c_str() + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

Store parse(std::istream& in)
{
    Store store;
    Values* section = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = &store[line.substr(1, line.size() - 2)];
            continue;
        }
        size_t equals = line.find('=');
        if (!section || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        std::string data = line.substr(equals + 1);
        Value value;
        if (data.starts_with("dword:")) {
            char* end = nullptr;
            errno = 0;
            unsigned long number = std::strtoul(data.c_str() + 6, &end, 0);
            if (errno != 0 || end == data.c_str() + 6 || number > UINT32_MAX)
                continue;
            value.type = Value::Type::DWord;
            value.number = static_cast<uint32_t>(number);
        } else if (data.starts_with("text:")) {
            value.text = unescape(data.substr(5));
        } else {
            continue;
        }
        (*section)[name] = value;
    }
    return store;
}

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
        refresh();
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
        std::ifstream file(path);
        m_store = file ? parse(file) : Store();
        m_stamp = stamp;
        m_path = path;
        m_loaded = true;
    }

    bool save(const Store& store)
    {
        std::string path = registry_file_path();
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0)
            ::mkdir(path.substr(0, slash).c_str(), 0700);
        std::ostringstream out;
        out << "; Tonaro's registry: typed values under key paths\n";
        for (const auto& [key, values] : store) {
            out << '[' << key << "]\n";
            for (const auto& [name, value] : values) {
                if (value.type == Value::Type::DWord)
                    out << name << "=dword:" << value.number << '\n';
                else
                    out << name << "=text:" << escape(value.text) << '\n';
            }
        }
        // Write beside and rename, so a reader never sees half a file.
        std::string temporary = path + ".tmp" + std::to_string(::getpid());
        {
            std::ofstream file(temporary, std::ios::trunc);
            if (!file)
                return false;
            file << out.str();
            file.flush();
            if (!file) {
                std::remove(temporary.c_str());
                return false;
            }
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    }

    std::mutex m_mutex;
    Store m_store;
    Stamp m_stamp;
    std::string m_path;
    bool m_loaded { false };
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

std::string registry_file_path()
{
    if (const char* path = std::getenv("TONARO_REGISTRY"); path && *path)
        return path;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    else
        config = "/tmp";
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
