// Min/max per column: exactly what an independent decode (sox) gives for
// PCM, the onset of sound in the column where it is for MP3, whatever
// stretch of the file is asked for; and a stop request ends the scan.

#include "audio/support/WaveformFixtures.h"

#include "audio/MediaFile.h"
#include "audio/WaveformScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace tonaro;
using namespace tonaro::test;

namespace {

// The reference: sox's samples folded into columns of equal time.
std::vector<WavePeak> reference_peaks(const std::vector<int16_t>& interleaved, int channels,
    int64_t first_frame, int64_t frame_count, int columns)
{
    std::vector<WavePeak> peaks(columns);
    const double per_column = double(frame_count) / columns;
    for (int64_t f = 0; f < frame_count; ++f) {
        const int column = std::min<int>(columns - 1, int(f / per_column));
        for (int c = 0; c < channels; ++c) {
            const size_t at = size_t(first_frame + f) * channels + c;
            if (at >= interleaved.size())
                continue;
            const int16_t v = interleaved[at];
            WavePeak& p = peaks[column];
            if (p.empty())
                p = { v, v };
            p.low = std::min(p.low, v);
            p.high = std::max(p.high, v);
        }
    }
    return peaks;
}

// The first column whose peak reaches half the loud part's amplitude.
int onset_column(const std::vector<WavePeak>& peaks)
{
    for (size_t i = 0; i < peaks.size(); ++i) {
        if (!peaks[i].empty() && peaks[i].high > fixture_peak / 2)
            return int(i);
    }
    return -1;
}

}

TEST(WaveformScan, PcmColumnsMatchAnIndependentDecodeOverAnyStretch)
{
    const std::string path = make_silent_then_loud("pcm", 1.0, 2.0);
    ASSERT_FALSE(path.empty());
    const std::vector<int16_t> samples = sox_decode_s16(path);
    ASSERT_EQ(samples.size(), size_t(2 * fixture_rate) * 2);
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    MediaControl& control = media->control();
    struct Case {
        double from, to; // seconds
        int columns;
        int onset; // the column the sound begins in
    };
    const Case cases[] = {
        { 0.0, 2.0, 200, 100 }, // the whole file
        { 0.5, 1.5, 480, 240 }, // the onset in the middle of a stretch
        { 0.75, 1.25, 7, 3 }, // columns of uneven length
        { 1.5, 2.0, 50, 0 }, // loud throughout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to << " at " << c.columns);
        const int32_t from = seconds_to_units(control, c.from), to = seconds_to_units(control, c.to);
        const std::optional<std::vector<WavePeak>> peaks = scan_waveform(*media, from, to, c.columns);
        ASSERT_TRUE(peaks);
        ASSERT_EQ(peaks->size(), size_t(c.columns));
        const int block = control.channels() * control.bits() / 8;
        const std::vector<WavePeak> expected
            = reference_peaks(samples, 2, from / block, (to - from) / block, c.columns);
        for (int i = 0; i < c.columns; ++i) {
            ASSERT_EQ((*peaks)[i].low, expected[i].low) << "column " << i;
            ASSERT_EQ((*peaks)[i].high, expected[i].high) << "column " << i;
        }
        EXPECT_EQ(onset_column(*peaks), c.onset);
        if (c.onset > 0) {
            EXPECT_EQ((*peaks)[c.onset - 1].high, 0); // silence before it: a flat line
        }
    }
}

// Past the file's end there is nothing to draw: those columns stay empty.
TEST(WaveformScan, ColumnsPastTheEndStayEmpty)
{
    const std::string path = make_silent_then_loud("short", 0.5, 1.0);
    ASSERT_FALSE(path.empty());
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    MediaControl& control = media->control();
    const std::optional<std::vector<WavePeak>> peaks
        = scan_waveform(*media, 0, seconds_to_units(control, 2.0), 100);
    ASSERT_TRUE(peaks);
    EXPECT_EQ(onset_column(*peaks), 25);
    EXPECT_FALSE((*peaks)[49].empty());
    EXPECT_TRUE((*peaks)[50].empty());
    EXPECT_TRUE((*peaks)[99].empty());
}

// The program's MP3 units are file bytes: the sound still begins in the
// column of its time (the encoder's delay and a frame's length apart).
TEST(WaveformScan, Mp3OnsetLandsInItsColumn)
{
    const std::string path = make_silent_then_loud("mp3", 2.0, 4.0, true);
    ASSERT_FALSE(path.empty());
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    ASSERT_EQ(media->type_name(), u"mp3");
    MediaControl& control = media->control();
    // mpg123's decode (an independent decoder) places the onset too.
    std::string raw;
    ASSERT_TRUE(run_tool({ "mpg123", "-q", "-s", path }, &raw));
    const std::vector<int16_t> reference = as_s16(std::vector<uint8_t>(raw.begin(), raw.end()));
    const std::vector<WavePeak> whole = reference_peaks(reference, 2, 0, int64_t(4.0 * fixture_rate), 400);
    const int reference_onset = onset_column(whole);
    EXPECT_NEAR(reference_onset, 200, 2);
    for (double from : { 0.0, 1.0, 1.5 }) {
        SCOPED_TRACE(from);
        const int32_t a = seconds_to_units(control, from), b = seconds_to_units(control, from + 1.0);
        const std::optional<std::vector<WavePeak>> peaks = scan_waveform(*media, a, b, 100);
        ASSERT_TRUE(peaks);
        const int expected = int(std::lround((2.0 - from) * 100));
        if (expected >= 100) {
            EXPECT_EQ(onset_column(*peaks), -1);
        } else {
            // 10 ms columns: within a frame (26 ms) and the encoder's delay.
            EXPECT_NEAR(onset_column(*peaks), expected, 5);
            EXPECT_LT((*peaks)[std::max(0, expected - 8)].high, fixture_peak / 8);
        }
    }
}

TEST(WaveformScan, AStopRequestEndsTheScan)
{
    const std::string path = make_silent_then_loud("stop", 1.0, 2.0);
    ASSERT_FALSE(path.empty());
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    int asked = 0;
    const std::optional<std::vector<WavePeak>> peaks
        = scan_waveform(*media, 0, media->control().size(), 100, [&asked] { return ++asked > 3; });
    EXPECT_FALSE(peaks);
    // It stopped at once, not after decoding the rest.
    EXPECT_LT(media->control().position(), media->control().size());
    EXPECT_LE(asked, 6);
    // Nothing to scan: no waveform.
    EXPECT_FALSE(scan_waveform(*media, 100, 100, 10));
    EXPECT_FALSE(scan_waveform(*media, 0, 1000, 0));
}
