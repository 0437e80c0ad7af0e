// What the libav reader does with files it must not or cannot play: a
// refusal that says why, or a damaged stream read to where it breaks; never
// a hang, never more than the stream's length.

#include "audio/MediaFile.h"
#include "audio/libav/LibavFixtures.h"
#include "audio/readers/FileReaderLibav.h"
#include "audio/support/AudioTestSupport.h"
#include "audio/support/ReaderChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tonaro::test {
namespace {

using Refusal = FileReaderLibav::Refusal;

std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = work_path(name);
    EXPECT_TRUE(write_bytes(path, bytes));
    return path;
}

// Reads to the end in reads of 1000 frames; the frames read.
int64_t read_all(FileReaderLibav& reader)
{
    int64_t frames = 0;
    for (int i = 0; i < 100000; ++i) {
        Chunk chunk = reader.read(1000);
        if (chunk.empty())
            return frames;
        frames += chunk.frames();
    }
    ADD_FAILURE() << "the reader never ends";
    return frames;
}

// Replaces every box type `from` with `to` in an MP4 file's bytes.
void rename_boxes(std::vector<uint8_t>& bytes, const char* from, const char* to)
{
    for (size_t i = 4; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, from, 4) == 0)
            std::memcpy(bytes.data() + i, to, 4);
    }
}

TEST(LibavRefusals, EachSaysWhy)
{
    const std::string m4a = make_libav_fixture(libav_fixtures()[0]);
    const std::vector<uint8_t> song = read_bytes(m4a);

    // iTunes-protected songs: the sample entry 'drms', and one with a
    // scheme box ('sinf', which turns a 'drms' entry back into 'mp4a' for
    // libav; here in place of the user data box).
    std::vector<uint8_t> drms = song;
    rename_boxes(drms, "mp4a", "drms");
    std::vector<uint8_t> sinf = song;
    rename_boxes(sinf, "udta", "sinf");
    // A video without sound.
    const std::string silent_video = work_path("video_without_sound.mp4");
    ASSERT_TRUE(run_tool({ "ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
        "testsrc=size=96x64:rate=10:duration=1", "-c:v", "libx264", "-preset", "ultrafast", silent_video }));
    std::vector<uint8_t> noise(100000);
    uint32_t seed = 12345;
    for (uint8_t& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    const std::string text = "#EXTM3U\n#EXTINF:10,\n" + m4a + "\n";

    const struct {
        std::string path;
        Refusal refusal;
    } cases[] = {
        { write_file("empty.m4a", {}), Refusal::NotMedia },
        { write_file("protected.m4p", drms), Refusal::Protected },
        { silent_video, Refusal::NoAudioStream },
        { write_file("noise.m4a", noise), Refusal::NotMedia },
        // A playlist naming a real song: libav could follow it, the reader
        // knows no playlists.
        { write_file("playlist.m4a", std::vector<uint8_t>(text.begin(), text.end())), Refusal::NotMedia },
        // Only the first 3000 bytes of an M4A whose movie box comes last.
        { write_file("cut_before_index.m4a", std::vector<uint8_t>(song.begin(), song.begin() + 3000)),
            Refusal::NotMedia },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileReaderLibav reader(u16(c.path));
        EXPECT_EQ(reader.refusal(), c.refusal) << FileReaderLibav::refusal_text(reader.refusal());
        expect_refused(reader);
    }
    ASSERT_NE(std::search(song.begin(), song.end(), "udta", "udta" + 4), song.end());
    {
        FileReaderLibav reader(u16(write_file("protected_scheme.m4p", sinf)));
        EXPECT_EQ(reader.refusal(), Refusal::Protected);
    }
    EXPECT_STREQ(FileReaderLibav::refusal_text(Refusal::NoAudioStream), "no audio stream");
    EXPECT_STREQ(FileReaderLibav::refusal_text(Refusal::Protected), "protected");
    // Through open_media a video without sound opens as nothing.
    EXPECT_FALSE(open_media(u16(silent_video)));
    EXPECT_FALSE(open_media(u16(work_path("protected.m4p"))));
}

TEST(LibavRefusals, TruncatedAndCorruptedFilesReadToWhereTheyBreak)
{
    for (const LibavFixture& fixture : libav_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::vector<uint8_t> whole = read_bytes(make_libav_fixture(fixture));
        ASSERT_GT(whole.size(), 4000u);
        std::vector<uint8_t> corrupted = whole;
        // Bytes of every kind, all through the file but its first 200.
        uint32_t seed = 99;
        for (size_t i = 200; i < corrupted.size(); i += 97) {
            seed = seed * 1664525u + 1013904223u;
            corrupted[i] = uint8_t(seed >> 24);
        }
        const std::vector<std::vector<uint8_t>> damaged {
            std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)),
            std::vector<uint8_t>(whole.begin(), whole.end() - 1000),
            corrupted,
        };
        for (size_t i = 0; i < damaged.size(); ++i) {
            const std::string path
                = write_file(std::string("damaged_") + std::to_string(i) + "_" + fixture.name, damaged[i]);
            FileReaderLibav reader(u16(path));
            if (!reader.is_open()) {
                expect_refused(reader);
                continue;
            }
            const int64_t total = reader.size();
            // What is read is what ffmpeg decodes from the same bytes.
            std::vector<int16_t> ours;
            for (Chunk chunk = reader.read(1000); !chunk.empty(); chunk = reader.read(1000)) {
                const std::vector<int16_t> got
                    = as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
                ours.insert(ours.end(), got.begin(), got.end());
            }
            EXPECT_LE(int64_t(ours.size()) / reader.channels(), total);
            std::vector<std::string> argv { "ffmpeg", "-v", "quiet", "-nostdin", "-i", path };
            if (fixture.channels > 2)
                argv.insert(argv.end(), { "-ac", "2" });
            argv.insert(argv.end(), { "-f", "s16le", "-" });
            std::string out;
            run_tool(argv, &out);
            EXPECT_TRUE(ours == as_s16(std::vector<uint8_t>(out.begin(), out.end()))) << path;
            EXPECT_TRUE(reader.is_end());
            reader.seek(total / 2);
            EXPECT_LE(read_all(reader), total - total / 2);
            reader.seek(0);
            EXPECT_LE(read_all(reader), total);
        }
    }
}

}
}
