#pragma once
// Skins for the tests, compiled by the real skinc at test time, and small
// hand-made ZIP files for the archive cases.

#include "pelmo/skin/common/TestEnv.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace skin_test {

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void write_text(const std::filesystem::path& path, const std::string& text)
{
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::filesystem::path fixture_dir() { return source_dir() / "tests/fixtures/skins/test"; }

// Runs skinc; its exit code and what it wrote to stderr.
inline int run_skinc(const std::string& arguments, std::string* errors = nullptr)
{
    std::filesystem::path err = work_dir() / ("skinc-stderr-" + std::to_string(::getpid()) + ".txt");
    std::string command
        = std::string("'") + SKINC_PATH + "' " + arguments + " 2>'" + err.string() + "' >/dev/null";
    int status = std::system(command.c_str());
    if (errors) {
        auto bytes = read_bytes(err);
        errors->assign(bytes.begin(), bytes.end());
    }
    std::filesystem::remove(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Compiles `source` (with the fixture pictures beside it) into
// <work>/<name>-<key>/out/<name>.skin and returns the archive's host path.
// The key covers the source, the pictures and the skinc binary, so parallel test
// processes share one compiled copy: each compiles into a folder of its own
// and the first rename wins. Tests that change the files take a private_copy.
inline std::filesystem::path compile_skin(const std::string& name, const std::string& source)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    auto stamp = std::to_string(fs::file_size(SKINC_PATH, ignored)) + "/"
        + std::to_string(fs::last_write_time(SKINC_PATH, ignored).time_since_epoch().count());
    for (const char* picture : { "bg.png", "btn.bmp", "icon.bmp", "photo.png" }) {
        auto bytes = read_bytes(fixture_dir() / picture);
        stamp += std::string(bytes.begin(), bytes.end());
    }
    char key[32];
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string> {}(source + stamp));
    fs::path dir = work_dir() / (name + "-" + key);
    fs::path archive = dir / "out" / (name + ".skin");
    if (fs::exists(archive))
        return archive;
    fs::path scratch = work_dir() / (name + "-" + key + ".tmp." + std::to_string(::getpid()));
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch);
    for (const char* picture : { "bg.png", "btn.bmp", "icon.bmp", "photo.png" })
        fs::copy_file(fixture_dir() / picture, scratch / picture);
    write_text(scratch / (name + ".skinsrc"), source);
    std::string errors;
    int code = run_skinc("compile '" + (scratch / (name + ".skinsrc")).string() + "' '"
            + (scratch / "out" / (name + ".skin")).string() + "'",
        &errors);
    EXPECT_EQ(code, 0) << errors;
    fs::rename(scratch, dir, ignored);
    fs::remove_all(scratch, ignored);
    return archive;
}

// A copy of a compiled archive's folder (archive and loose pictures) that
// the caller may change.
inline std::filesystem::path private_copy(const std::filesystem::path& archive)
{
    namespace fs = std::filesystem;
    fs::path dir = work_dir() / ("private." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(archive.parent_path(), dir);
    return dir / archive.filename();
}

inline std::filesystem::path compile_test_skin()
{
    auto source = read_bytes(fixture_dir() / "test.skinsrc");
    return compile_skin("test", std::string(source.begin(), source.end()));
}

inline std::u16string device(const std::filesystem::path& host) { return pelmo::device_path(host.string()); }

// The skin data member of a compiled archive (the first member).
inline std::vector<uint8_t> skin_data_of(const std::filesystem::path& archive)
{
    auto zip = read_bytes(archive);
    uint32_t size = zip[22] | (zip[23] << 8) | (zip[24] << 16) | (uint32_t(zip[25]) << 24);
    uint16_t name_length = uint16_t(zip[26] | (zip[27] << 8));
    uint16_t extra_length = uint16_t(zip[28] | (zip[29] << 8));
    size_t start = 30u + name_length + extra_length;
    return std::vector<uint8_t>(zip.begin() + start, zip.begin() + start + size);
}

// A ZIP local header and data; `claimed_compressed` differs from the data's
// size to mark a compressed member.
inline std::vector<uint8_t> zip_member(const std::string& name, const std::vector<uint8_t>& data,
    int64_t claimed_compressed = -1, int64_t claimed_size = -1)
{
    auto put16 = [](std::vector<uint8_t>& out, uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](std::vector<uint8_t>& out, uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    std::vector<uint8_t> out;
    put32(out, 0x04034B50);
    for (int i = 0; i < 7; ++i)
        put16(out, 0); // version, flags, method, time, date, CRC (two halves)
    uint32_t size = uint32_t(claimed_size >= 0 ? claimed_size : int64_t(data.size()));
    put32(out, uint32_t(claimed_compressed >= 0 ? claimed_compressed : size));
    put32(out, size);
    put16(out, uint32_t(name.size()));
    put16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}
