// A video file past 4 GiB: the sound's packets lie behind a 5 GiB hole (a
// sparse file, nothing written there), so every byte offset the demuxer
// seeks to needs 64 bits. It must open, decode, seek and convert as the
// same video without the hole does.

#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "audio/libav/LibavFixtures.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderLibav.h"
#include "audio/support/AudioTestSupport.h"

#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tonaro::test {
namespace {

constexpr uint64_t hole = 5ull << 30;

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void put64(std::vector<uint8_t>& out, uint64_t v)
{
    put32(out, uint32_t(v >> 32));
    put32(out, uint32_t(v));
}

bool is_container(const uint8_t* type)
{
    for (const char* name : { "moov", "trak", "mdia", "minf", "stbl" }) {
        if (std::memcmp(type, name, 4) == 0)
            return true;
    }
    return false;
}

// The chunk offsets in a run of boxes.
size_t count_offsets(const uint8_t* p, size_t n)
{
    size_t count = 0;
    for (size_t at = 0; at + 8 <= n;) {
        const uint32_t size = be32(p + at);
        if (size < 8 || at + size > n)
            break;
        if (is_container(p + at + 4))
            count += count_offsets(p + at + 8, size - 8);
        else if (std::memcmp(p + at + 4, "stco", 4) == 0)
            count += be32(p + at + 12);
        at += size;
    }
    return count;
}

// The boxes again, every 32-bit chunk offset table ('stco') turned into a
// 64-bit one ('co64') with `shift` added, and the containers' sizes grown.
std::vector<uint8_t> widen_offsets(const uint8_t* p, size_t n, uint64_t shift)
{
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 8 <= n;) {
        const uint32_t size = be32(p + at);
        if (size < 8 || at + size > n)
            break;
        const uint8_t* box = p + at;
        if (is_container(box + 4)) {
            const std::vector<uint8_t> inner = widen_offsets(box + 8, size - 8, shift);
            put32(out, uint32_t(inner.size() + 8));
            out.insert(out.end(), box + 4, box + 8);
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (std::memcmp(box + 4, "stco", 4) == 0) {
            const uint32_t entries = be32(box + 12);
            put32(out, 16 + entries * 8);
            out.insert(out.end(), { 'c', 'o', '6', '4' });
            out.insert(out.end(), box + 8, box + 16); // version, flags, count
            for (uint32_t i = 0; i < entries; ++i)
                put64(out, be32(box + 16 + 4 * i) + shift);
        } else {
            out.insert(out.end(), box, box + size);
        }
        at += size;
    }
    return out;
}

// The MP4 with its movie box first, then a 'free' box as large as the hole
// (written as a hole), then the media data: all offsets past 5 GiB.
bool make_sparse_copy(const std::string& source, const std::string& target)
{
    const std::vector<uint8_t> bytes = read_bytes(source);
    size_t moov = 0;
    while (moov + 8 <= bytes.size() && std::memcmp(bytes.data() + moov + 4, "moov", 4) != 0)
        moov += be32(bytes.data() + moov);
    if (moov + 8 > bytes.size())
        return false;
    const size_t moov_size = be32(bytes.data() + moov);
    const size_t offsets = count_offsets(bytes.data() + moov, moov_size);
    // The movie box grows by 4 bytes an offset, the hole's box is 16 bytes
    // of header and the hole.
    const uint64_t shift = offsets * 4 + hole;
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + long(moov));
    const std::vector<uint8_t> widened = widen_offsets(bytes.data() + moov, moov_size, shift);
    head.insert(head.end(), widened.begin(), widened.end());
    put32(head, 1);
    head.insert(head.end(), { 'f', 'r', 'e', 'e' });
    put64(head, hole);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool written = ::write(fd, head.data(), head.size()) == ssize_t(head.size());
    const size_t rest = moov + moov_size;
    const off_t behind = off_t(head.size() - 16 + hole);
    written = written
        && ::pwrite(fd, bytes.data() + rest, bytes.size() - rest, behind) == ssize_t(bytes.size() - rest);
    ::close(fd);
    return written;
}

TEST(LibavLargeFile, AVideoPastFiveGibibytesOpensDecodesAndSeeksAsWithoutTheHole)
{
    const LibavFixture video { "large_source.mp4", 44100, 2,
        { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-movflags", "+faststart" }, true };
    const std::string source = make_libav_fixture(video, 6.0);
    const std::string large = work_path("large_video.mp4");
    ASSERT_TRUE(make_sparse_copy(source, large));
    ASSERT_GT(int64_t(std::filesystem::file_size(large)), int64_t(hole));

    const std::vector<int16_t> reference = ffmpeg_s16(source, 2);
    EXPECT_EQ(ffmpeg_s16(large, 2), reference) << "ffmpeg itself reads the copy as the source";
    std::unique_ptr<MediaFile> media = open_media(u16(large));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type(), MediaType::Libav);
    EXPECT_EQ(int64_t(media->control().size()), int64_t(reference.size() / 2));
    const Pcm ours = decode_all(*media);
    EXPECT_TRUE(ours.samples == reference);

    FileReaderLibav reader(u16(large));
    ASSERT_TRUE(reader.is_open());
    const int64_t middle = reader.size() / 2;
    reader.seek(middle);
    Chunk chunk = reader.read(4096);
    ASSERT_GT(chunk.frames(), 0);
    const std::vector<int16_t> got
        = as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
    const std::vector<int16_t> expected(reference.begin() + long(middle * 2),
        reference.begin() + long(middle * 2 + int64_t(got.size())));
    double signal = 0;
    double difference = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        signal += double(expected[i]) * expected[i];
        difference += double(got[i] - expected[i]) * (got[i] - expected[i]);
    }
    EXPECT_GE(10 * std::log10(signal / std::max(difference, 1.0)), 80.0);

    // A ring tone of its second to its fifth second, checked by ffprobe.
    const std::string ring = work_path("large_video_ring.mp3");
    std::unique_ptr<MediaFile> again = open_media(u16(large));
    ASSERT_TRUE(again);
    const int32_t rate = again->control().rate();
    ConversionJob job(again.get(), pelmo::device_path(ring), 2 * rate, 5 * rate, 64000);
    EXPECT_EQ(job.run({}), ConversionResult::Made);
    std::string duration;
    ASSERT_TRUE(
        run_tool({ "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", ring },
            &duration));
    EXPECT_NEAR(std::stod(duration), 3.0, 0.1);
    std::filesystem::remove(large);
}

}
}
