#include "pelmo/system/Folders.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace pelmo {

namespace {

struct Entry {
    std::u16string name;
    bool is_folder;
};

// The entries of one host folder whose names match the pattern, in
// case-insensitive name order (the order a person expects to see).
std::vector<Entry> list_folder(const std::u16string& folder, std::u16string_view pattern)
{
    std::vector<Entry> entries;
    std::string host = host_path(folder);
    DIR* dir = opendir(host.empty() ? "/" : host.c_str());
    if (!dir)
        return entries;
    while (dirent* item = readdir(dir)) {
        // A name that no device path can name again is not offered.
        if (!has_device_form(item->d_name))
            continue;
        std::u16string name = device_path(item->d_name);
        if (!matches_wildcard(pattern, name))
            continue;
        // The entry's own type when the file system tells it; a link (or
        // an unknown type) is what it leads to.
        bool is_folder = item->d_type == DT_DIR;
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            std::string full
                = (host.empty() || host.back() != '/') ? host + "/" + item->d_name : host + item->d_name;
            struct stat info;
            if (::stat(full.c_str(), &info) == 0)
                is_folder = S_ISDIR(info.st_mode);
        }
        entries.push_back({ std::move(name), is_folder });
    }
    closedir(dir);
    // Each name is lowered once, not at every comparison.
    std::vector<std::u16string> keys;
    keys.reserve(entries.size());
    for (const Entry& entry : entries) {
        keys.push_back(entry.name);
        to_lower(keys.back());
    }
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return keys[a] != keys[b] ? keys[a] < keys[b] : entries[a].name < entries[b].name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order)
        sorted.push_back(std::move(entries[i]));
    return sorted;
}

// Returns false when the visitor asked to stop.
bool enumerate(EntryVisitor& visitor, std::u16string_view folder, std::u16string_view file_pattern,
    std::u16string_view folder_pattern, bool recursive)
{
    std::u16string expanded = expand(folder);
    const std::vector<Entry> files = list_folder(expanded, file_pattern);
    for (const Entry& entry : files) {
        if (!entry.is_folder && !visitor.on_file(join_path(folder, entry.name)))
            return false;
    }
    // One reading serves both passes when the patterns are the same.
    const std::vector<Entry> folders
        = folder_pattern == file_pattern ? files : list_folder(expanded, folder_pattern);
    for (const Entry& entry : folders) {
        if (!entry.is_folder || entry.name == u"." || entry.name == u"..")
            continue;
        std::u16string path = join_path(folder, entry.name);
        if (!visitor.on_folder(path))
            return false;
        if (recursive && !enumerate(visitor, path, file_pattern, folder_pattern, recursive))
            return false;
    }
    return true;
}

}

bool delete_file(std::u16string_view path)
{
    std::string host = host_path(path);
    return ::unlink(host.c_str()) == 0;
}

bool rename_file(std::u16string_view from, std::u16string_view to)
{
    std::string source = host_path(from);
    std::string target = host_path(to);
    return ::rename(source.c_str(), target.c_str()) == 0;
}

static void create_directory_chain(const std::u16string& path)
{
    if (path.empty())
        return;
    create_directory_chain(parent(path));
    std::u16string folder = remove_trailing_separator(path);
    std::string host = host_path(folder);
    bool created = !host.empty() && ::mkdir(host.c_str(), 0777) == 0;
    log() << u"CreateDirectoryW {" << folder << u"} result=" << created << u"\n";
}

void create_directories(std::u16string_view path) { create_directory_chain(expand(path)); }

void for_each_entry(EntryVisitor& visitor, std::u16string_view folder, std::u16string_view file_pattern,
    std::u16string_view folder_pattern, bool recursive)
{
    enumerate(visitor, folder, file_pattern, folder_pattern, recursive);
}

bool can_list_folder(std::u16string_view folder)
{
    std::string host = host_path(expand(folder));
    DIR* dir = opendir(host.empty() ? "/" : host.c_str());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

bool matches_wildcard(std::u16string_view pattern, std::u16string_view name)
{
    // Iterative matcher with one backtrack point: linear in practice, no
    // recursion on hostile patterns.
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold_lower(pattern[p]) == fold_lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

double free_space(std::u16string_view path)
{
    // The volume is the one that holds the path itself: on Linux a mount can
    // sit anywhere below the root, so the nearest existing folder decides.
    std::string host = host_path(path);
    if (host.empty())
        host.push_back('/');
    while (true) {
        struct statvfs info;
        if (::statvfs(host.c_str(), &info) == 0)
            return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
        size_t slash = host.find_last_of('/');
        if (slash == std::string::npos || host == "/")
            return 0;
        host = slash == 0 ? "/" : host.substr(0, slash);
    }
}

}
