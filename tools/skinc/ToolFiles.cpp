/*
 * Wraps the program's file layer for whole-file work on host paths. Each file function first
 * converts the path with device_path and reports failure as nullopt or false; the path helpers
 * split on '/' only.
 */
#include "ToolFiles.h"

#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"

namespace skinc {

std::optional<std::vector<uint8_t>> read_file(const std::string& host_path)
{
    pelmo::File file(pelmo::device_path(host_path), pelmo::File::Read);
    if (!file.is_open())
        return std::nullopt;
    // A short read counts as failure, so a partial file is never returned.
    std::vector<uint8_t> bytes(file.size());
    if (file.read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

bool write_file(const std::string& host_path, const std::vector<uint8_t>& bytes)
{
    pelmo::File file(pelmo::device_path(host_path), pelmo::File::Write);
    return file.is_open() && file.write(bytes.data(), bytes.size()) == bytes.size();
}

bool file_exists(const std::string& host_path)
{
    pelmo::FileInfo info(pelmo::device_path(host_path));
    return info.exists() && !info.is_directory();
}

std::string folder_of(const std::string& host_path)
{
    size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? std::string() : host_path.substr(0, slash + 1);
}

std::string stem_of(const std::string& host_path)
{
    std::string name = host_path.substr(folder_of(host_path).size());
    size_t dot = name.rfind('.');
    // "a/b.tar.gz" gives "b.tar"; a name whose only dot comes first, like ".skin", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}
