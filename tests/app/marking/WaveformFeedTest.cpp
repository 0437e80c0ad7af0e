// The background feed: a waveform arrives through the notice and is kept
// per file and range; a replaced or cancelled request never arrives and
// stops its decoding.

#include "audio/support/WaveformFixtures.h"

#include "app/marking/WaveformFeed.h"
#include "pelmo/system/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace tonaro;
using namespace tonaro::test;
using namespace std::chrono_literals;

namespace {

struct Noticed {
    pelmo::Event event;
    std::atomic<int> count { 0 };
    WaveformFeed::Notice notice()
    {
        return [this] {
            count.fetch_add(1);
            event.set();
        };
    }
};

}

TEST(WaveformFeed, AWaveformArrivesAndIsKeptPerFileAndRange)
{
    const std::string path = make_silent_then_loud("feed", 1.0, 2.0);
    ASSERT_FALSE(path.empty());
    Noticed noticed;
    WaveformFeed feed(noticed.notice());
    const WaveformRange range { u16(path), 0.5, 1.5, 100 };
    EXPECT_EQ(feed.request(range), nullptr);
    EXPECT_TRUE(feed.busy());
    // Asking again while it is worked out starts nothing new.
    EXPECT_EQ(feed.request(range), nullptr);
    ASSERT_TRUE(noticed.event.wait_for(10s));
    const std::optional<WaveformRange> ready = feed.collect();
    ASSERT_TRUE(ready);
    EXPECT_EQ(*ready, range);
    EXPECT_FALSE(feed.busy());
    const std::vector<WavePeak>* peaks = feed.request(range);
    ASSERT_NE(peaks, nullptr);
    ASSERT_EQ(peaks->size(), 100u);
    EXPECT_EQ((*peaks)[49].high, 0);
    EXPECT_GT((*peaks)[50].high, fixture_peak / 2);
    EXPECT_EQ(feed.scans_started(), 1);

    // Another range or another column count is another waveform.
    WaveformRange wider = range;
    wider.columns = 200;
    EXPECT_EQ(feed.request(wider), nullptr);
    ASSERT_TRUE(noticed.event.wait_for(10s));
    ASSERT_TRUE(feed.collect());
    EXPECT_EQ(feed.cached(wider)->size(), 200u);
    EXPECT_NE(feed.cached(range), nullptr);
    EXPECT_EQ(feed.scans_started(), 2);
}

// A long MP3 takes a while to decode: cancelled or replaced at once, it
// never finishes, and only the request that stands arrives.
TEST(WaveformFeed, CancelledAndReplacedRequestsNeverArrive)
{
    const std::string path = make_silent_then_loud("long", 1.0, 120.0, true);
    const std::string other = make_silent_then_loud("other", 1.0, 2.0);
    ASSERT_FALSE(path.empty());
    ASSERT_FALSE(other.empty());
    Noticed noticed;
    WaveformFeed feed(noticed.notice());
    const WaveformRange whole { u16(path), 0.0, 120.0, 480 };

    feed.request(whole);
    feed.cancel();
    EXPECT_FALSE(feed.busy());
    EXPECT_FALSE(noticed.event.wait_for(300ms));
    EXPECT_FALSE(feed.collect());
    EXPECT_EQ(feed.cached(whole), nullptr);

    // Replaced: the second request is the one that arrives.
    feed.request(whole);
    const WaveformRange short_range { u16(other), 0.0, 2.0, 50 };
    feed.request(short_range);
    ASSERT_TRUE(noticed.event.wait_for(10s));
    const std::optional<WaveformRange> ready = feed.collect();
    ASSERT_TRUE(ready);
    EXPECT_EQ(*ready, short_range);
    EXPECT_EQ(feed.cached(whole), nullptr);
    // The long scans stopped early (or never began); only the short one finished.
    EXPECT_EQ(feed.scans_finished(), 1);
    EXPECT_EQ(noticed.count.load(), 1);
}

// A file that no longer opens gives an empty waveform, not a request
// asked again and again.
TEST(WaveformFeed, AFileThatDoesNotOpenGivesAnEmptyWaveform)
{
    Noticed noticed;
    WaveformFeed feed(noticed.notice());
    const WaveformRange range { u16(work_path("missing.wav")), 0.0, 4.0, 10 };
    feed.request(range);
    ASSERT_TRUE(noticed.event.wait_for(10s));
    ASSERT_TRUE(feed.collect());
    const std::vector<WavePeak>* peaks = feed.cached(range);
    ASSERT_NE(peaks, nullptr);
    ASSERT_EQ(peaks->size(), 10u);
    EXPECT_TRUE(std::all_of(peaks->begin(), peaks->end(), [](const WavePeak& p) { return p.empty(); }));
}
