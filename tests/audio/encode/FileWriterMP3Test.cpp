// FileWriterMP3: buffered and direct writes, the empty file removed on
// destruction, appending, and a write that fails (file-size limit).

#include "audio/FileWriterMP3.h"
#include "EncodeTestSupport.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro {
namespace {

// Bytes as the encoder hands them on: all of them coded bytes.
Chunk mp3_bytes(uint32_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    Chunk chunk = Chunk::copy_of(bytes.data(), count);
    chunk.set_coded_bytes(count);
    return chunk;
}

std::vector<uint8_t> expected_bytes(std::initializer_list<std::pair<uint32_t, uint8_t>> pieces)
{
    std::vector<uint8_t> all;
    for (auto [count, first] : pieces)
        for (uint32_t i = 0; i < count; ++i)
            all.push_back(static_cast<uint8_t>(first + i));
    return all;
}

uintmax_t size_on_disk(const std::string& path)
{
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

TEST(FileWriterMP3, CollectsSmallPiecesIntoBufferWrites)
{
    std::string path = test::scratch_folder("writer_buffer") + "/out.mp3";
    {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        for (int i = 0; i < 40; ++i)
            writer.on_data(mp3_bytes(100, static_cast<uint8_t>(i)));
        // 4000 bytes fit the buffer: nothing written yet.
        EXPECT_EQ(size_on_disk(path), 0u);
        writer.on_data(mp3_bytes(100, 40));
        // 4100 would overflow it: the 4000 buffered bytes go out first.
        EXPECT_EQ(size_on_disk(path), 4000u);
        EXPECT_TRUE(writer.ok());
    }
    // Destruction writes the last 100.
    EXPECT_EQ(size_on_disk(path), 4100u);
    std::vector<uint8_t> bytes = test::read_file_bytes(path);
    for (int i = 0; i < 41; ++i)
        ASSERT_EQ(bytes[i * 100], static_cast<uint8_t>(i)) << "piece " << i;
}

TEST(FileWriterMP3, WritesALargePieceDirectlyAfterTheBuffer)
{
    std::string path = test::scratch_folder("writer_direct") + "/out.mp3";
    {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        writer.on_data(mp3_bytes(100, 7));
        writer.on_data(mp3_bytes(5000, 9));
        EXPECT_EQ(size_on_disk(path), 5100u);
        writer.on_data(mp3_bytes(4096, 1)); // exactly a buffer: buffered
        EXPECT_EQ(size_on_disk(path), 5100u);
    }
    EXPECT_EQ(test::read_file_bytes(path), expected_bytes({ { 100, 7 }, { 5000, 9 }, { 4096, 1 } }));
}

TEST(FileWriterMP3, RemovesTheFileWhenNothingReachedIt)
{
    std::string folder = test::scratch_folder("writer_empty");
    {
        FileWriterMP3 writer(pelmo::device_path(folder + "/none.mp3"), false);
        EXPECT_TRUE(test::file_exists(folder + "/none.mp3"));
        writer.on_data(mp3_bytes(0, 0)); // encoder results can be empty
    }
    EXPECT_FALSE(test::file_exists(folder + "/none.mp3"));

    // An empty file opened to append stays.
    std::ofstream(folder + "/kept.mp3").close();
    {
        FileWriterMP3 writer(pelmo::device_path(folder + "/kept.mp3"), true);
    }
    EXPECT_TRUE(test::file_exists(folder + "/kept.mp3"));
}

TEST(FileWriterMP3, AppendsBehindExistingBytesOrTruncates)
{
    std::string folder = test::scratch_folder("writer_append");
    std::string path = folder + "/out.mp3";
    {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        writer.on_data(mp3_bytes(10, 1));
    }
    {
        FileWriterMP3 writer(pelmo::device_path(path), true);
        writer.on_data(mp3_bytes(5, 50));
    }
    EXPECT_EQ(test::read_file_bytes(path), expected_bytes({ { 10, 1 }, { 5, 50 } }));
    {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        writer.on_data(mp3_bytes(3, 90));
    }
    EXPECT_EQ(test::read_file_bytes(path), expected_bytes({ { 3, 90 } }));
}

TEST(FileWriterMP3, ReportsAFileItCannotCreate)
{
    FileWriterMP3 writer(pelmo::device_path(test::scratch_folder("writer_nofolder") + "/missing/out.mp3"),
        false);
    EXPECT_FALSE(writer.ok());
    writer.on_data(mp3_bytes(10, 1));
    EXPECT_FALSE(writer.close());
}

// Runs body in a child process whose files may grow to `limit` bytes, with
// SIGXFSZ ignored so an oversized write comes back short; returns the
// child's exit code.
template <typename Body> int with_file_size_limit(rlim_t limit, Body body)
{
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r { limit, limit };
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(FileWriterMP3, StopsAndReportsWhenAWriteComesUpShort)
{
    std::string path = test::scratch_folder("writer_full") + "/out.mp3";
    int code = with_file_size_limit(6000, [&] {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        writer.on_data(mp3_bytes(4000, 1));
        writer.on_data(mp3_bytes(4000, 2)); // writes the first 4000: fits
        if (!writer.ok())
            return 1;
        writer.on_data(mp3_bytes(4000, 3)); // the next 4000 would pass 6000
        if (writer.ok())
            return 2;
        writer.on_data(mp3_bytes(10, 4)); // ignored from now on
        if (writer.close())
            return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // What was written stays; the job's caller decides to remove it.
    EXPECT_LE(size_on_disk(path), 6000u);
    EXPECT_GE(size_on_disk(path), 4000u);

    // A failure of the last buffer's write at close is reported too.
    code = with_file_size_limit(100, [&] {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        writer.on_data(mp3_bytes(500, 1));
        return writer.ok() && !writer.close() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

// Only coded bytes reach the file: PCM that lands on the writer by mistake
// writes nothing (its channel count is no byte count), and a frame as the
// reader hands it out writes the frame without its look-ahead.
TEST(FileWriterMP3, WritesCodedBytesOnly)
{
    std::string path = test::scratch_folder("writer_coded") + "/out.mp3";
    {
        FileWriterMP3 writer(pelmo::device_path(path), false);
        Chunk pcm = Chunk::copy_of(std::vector<uint8_t>(400, 0x55).data(), 400);
        pcm.set_format(2, 16, 44100);
        writer.on_data(pcm);
        Chunk frame = mp3_bytes(300, 10);
        frame.set_coded_bytes(200);
        writer.on_data(frame);
        writer.on_data(mp3_bytes(50, 90));
        EXPECT_TRUE(writer.ok());
    }
    EXPECT_EQ(test::read_file_bytes(path), expected_bytes({ { 200, 10 }, { 50, 90 } }));
}

}
}
