// Bad input of every kind: empty, random, truncated and corrupted files of
// each format. open_media must give none or a media whose PCM ends cleanly:
// no crash, no hang (every decode here is bounded and must finish well
// inside its bound), no read outside a buffer (the sanitizer build checks),
// no more frames than the intact file gives, and seeks that land inside
// the file.

#include "audio/MediaFile.h"
#include "audio/media/DecoderCheck.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace tonaro {
namespace {

using namespace tonaro::test;

// Made once: one small file of each kind from the same 1-second signal.
const std::vector<std::pair<std::string, std::vector<uint8_t>>>& good_files()
{
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!files.empty())
        return files;
    const std::string wav = work_path("bad_source.wav");
    EXPECT_TRUE(sox_make_wav(wav, 44100, 2, 16, 1.0));
    const std::vector<std::pair<std::string, std::vector<std::string>>> encoders = {
        { "adpcm.wav", { "sox", "-q", "-D", wav, "-e", "ms-adpcm", "OUT" } },
        { "gsm.wav", { "sox", "-q", "-D", wav, "-r", "8000", "-c", "1", "-e", "gsm-full-rate", "OUT" } },
        { "a.ogg", { "oggenc", "-Q", "-o", "OUT", wav } },
        { "a.mpc", { "mpcenc", "--silent", "--overwrite", wav, "OUT" } },
        { "a.flac", { "flac", "--silent", "--force", "-o", "OUT", wav } },
        { "a.opus", { "opusenc", "--quiet", wav, "OUT" } },
        { "a.mp3", { "lame", "--quiet", "-b", "64", wav, "OUT" } },
    };
    files.push_back({ "pcm.wav", read_bytes(wav) });
    for (auto [name, argv] : encoders) {
        const std::string out = work_path("bad_" + name);
        for (std::string& a : argv)
            a = a == "OUT" ? out : a;
        EXPECT_TRUE(run_tool(argv));
        files.push_back({ name, read_bytes(out) });
    }
    return files;
}

// Opens the bytes as a file and decodes whatever opens, in reads of at
// most 1024 frames: 2000 reads are far more than a 1-second file needs.
// Returns the frames it decoded (0 when nothing opened).
size_t open_and_drain(const std::string& label, const std::vector<uint8_t>& bytes)
{
    SCOPED_TRACE(label);
    const std::string path = work_path("bad_input.bin");
    if (!write_bytes(path, bytes)) {
        ADD_FAILURE() << "cannot write " << path;
        return 0;
    }
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    if (!media)
        return 0;
    constexpr int max_reads = 2000;
    int reads = 0;
    size_t frames = 0;
    for (; reads < max_reads; ++reads) {
        Chunk chunk = media->source().read(1024);
        if (chunk.empty())
            break;
        frames += size_t(std::max(chunk.frames(), 0));
    }
    EXPECT_LT(reads, max_reads) << "the media never ended";
    // Seeking around a damaged file is as safe as reading it, and lands
    // inside it.
    MediaControl& control = media->control();
    for (int64_t target : { control.size() / 2, control.size(), int64_t(0), int64_t(-5) }) {
        control.seek(target);
        EXPECT_GE(control.position(), 0) << "seek to " << target;
        EXPECT_LE(control.position(), control.size()) << "seek to " << target;
        media->reset();
        for (int i = 0; i < 8; ++i)
            media->source().read(512);
    }
    return frames;
}

TEST(BadInput, EmptyAndRandomFiles)
{
    open_and_drain("empty", {});
    std::mt19937 random(20261215);
    for (size_t size : { 1, 3, 4, 44, 100, 4096, 70000 }) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        open_and_drain("random " + std::to_string(size), bytes);
    }
    // Random bytes full of MPEG sync patterns.
    std::vector<uint8_t> syncs(20000);
    for (size_t i = 0; i < syncs.size(); ++i)
        syncs[i] = i % 7 == 0 ? 0xFF : i % 7 == 1 ? uint8_t(0xE0 | random()) : uint8_t(random());
    open_and_drain("sync soup", syncs);
}

TEST(BadInput, TruncatedFilesOfEveryKind)
{
    for (const auto& [name, bytes] : good_files()) {
        ASSERT_GT(bytes.size(), 1000u) << name;
        const size_t intact = open_and_drain(name, bytes);
        EXPECT_GT(intact, 0u) << name;
        for (size_t cut : { size_t(4), size_t(12), size_t(40), size_t(44), size_t(60), size_t(300),
                 bytes.size() / 3, bytes.size() / 2 + 1, bytes.size() - 1 }) {
            const size_t frames = open_and_drain(name + " cut at " + std::to_string(cut),
                std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(std::min(cut, bytes.size()))));
            EXPECT_LE(frames, intact) << name << " cut at " << cut;
        }
    }
}

TEST(BadInput, CorruptedFilesOfEveryKind)
{
    std::mt19937 random(4242);
    for (const auto& [name, bytes] : good_files()) {
        ASSERT_GT(bytes.size(), 1000u) << name;
        const size_t intact = open_and_drain(name, bytes);
        for (int round = 0; round < 12; ++round) {
            std::vector<uint8_t> damaged = bytes;
            // A burst of garbage somewhere, sometimes in the header.
            const size_t at = round < 4 ? size_t(random() % 64) : size_t(random() % damaged.size());
            const size_t length = 1 + random() % 64;
            for (size_t i = at; i < std::min(at + length, damaged.size()); ++i)
                damaged[i] = uint8_t(random());
            const size_t frames = open_and_drain(name + " damaged at " + std::to_string(at), damaged);
            EXPECT_LE(frames, intact) << name << " damaged at " << at;
        }
    }
}

}
}
