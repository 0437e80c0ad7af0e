// The whole file at a glance: every column's lowest and highest sample
// against sox's decode of the same file, in PCM and FLAC; an overview kept
// per file comes back complete without decoding; and a file left half done
// goes on where it stopped when it is shown again.

#include "app/marking/OverviewFeed.h"
#include "audio/support/AudioTestSupport.h"
#include "tests/app/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tonaro;
using namespace tonaro::testing;

namespace {

std::vector<WavePeak> wait_complete(OverviewFeed& feed)
{
    std::vector<WavePeak> columns;
    for (int i = 0; i < 20000 && !feed.complete(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    feed.take(columns);
    return columns;
}

// Column by column, the lowest and highest sample of any channel of sox's
// decode (the columns split the frames evenly).
std::vector<WavePeak> reference(const std::string& path, int columns)
{
    const std::string raw = path + ".sox.raw";
    EXPECT_TRUE(
        test::run_tool({ "sox", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-c", "2", raw }));
    const std::vector<uint8_t> bytes = test::read_bytes(raw);
    const int64_t frames = int64_t(bytes.size() / 4);
    std::vector<WavePeak> peaks(static_cast<size_t>(columns), WavePeak {});
    for (int64_t f = 0; f < frames; ++f) {
        WavePeak& p = peaks[size_t(f * columns / frames)];
        for (int c = 0; c < 2; ++c) {
            const int16_t v = int16_t(bytes[size_t(4 * f + 2 * c)] | (bytes[size_t(4 * f + 2 * c + 1)] << 8));
            if (p.empty()) {
                p.low = p.high = v;
            } else {
                p.low = std::min(p.low, v);
                p.high = std::max(p.high, v);
            }
        }
    }
    return peaks;
}

}

TEST(OverviewFeed, EveryColumnHoldsTheLowestAndHighestSampleOfItsPart)
{
    for (Format format : { Format::Pcm, Format::Flac }) {
        SCOPED_TRACE(int(format));
        const std::string path = make_audio(format, 12.0, "overview", true);
        ASSERT_FALSE(path.empty());
        const int columns = 224;
        OverviewFeed feed;
        feed.show(test::u16(path), columns);
        const std::vector<WavePeak> shown = wait_complete(feed);
        ASSERT_EQ(int(shown.size()), columns);
        const std::vector<WavePeak> expected = reference(path, columns);
        for (int c = 0; c < columns; ++c) {
            ASSERT_FALSE(shown[size_t(c)].empty()) << "column " << c;
            // A frame or two either side of a column's edge, at most.
            EXPECT_NEAR(shown[size_t(c)].low, expected[size_t(c)].low, 400) << "column " << c;
            EXPECT_NEAR(shown[size_t(c)].high, expected[size_t(c)].high, 400) << "column " << c;
        }
    }
}

TEST(OverviewFeed, AFileShownAgainComesFromWhatWasWorkedOut)
{
    const std::string first = make_audio(Format::Flac, 30.0, "overview-first");
    const std::string second = make_audio(Format::Pcm, 3.0, "overview-second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    OverviewFeed feed;
    feed.show(test::u16(first), 300);
    // Another file at once: the first one's work stops half done.
    feed.show(test::u16(second), 300);
    EXPECT_FALSE(wait_complete(feed).empty());
    ASSERT_TRUE(feed.complete());
    // Back to the first: it completes, and every column holds sound.
    feed.show(test::u16(first), 300);
    const std::vector<WavePeak> columns = wait_complete(feed);
    ASSERT_TRUE(feed.complete());
    for (const WavePeak& p : columns)
        EXPECT_FALSE(p.empty());
    // Shown again, kept whole: complete before any worker could run.
    feed.show(test::u16(second), 300);
    feed.show(test::u16(first), 300);
    EXPECT_TRUE(feed.complete());
    EXPECT_EQ(feed.workers(), 0);
    std::vector<WavePeak> again;
    EXPECT_TRUE(feed.take(again));
    EXPECT_EQ(again.size(), columns.size());
}
