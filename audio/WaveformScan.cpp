#include "audio/WaveformScan.h"

#include "audio/DataNode.h"
#include "audio/MediaFile.h"
#include "audio/RangePump.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

namespace {

// Units per pump: small enough for a stop request to be seen soon.
constexpr int64_t pump_units = 4096;

// The end of the scanning chain: folds each pushed sample frame into the
// column its place in time falls in.
class PeakTap final : public DataSink {
public:
    PeakTap(int columns, double expected_frames)
        : m_peaks(columns)
        , m_frames_per_column(expected_frames / columns)
    {
    }

    Flow on_data(const Chunk& chunk) override
    {
        if (!m_measuring || chunk.empty() || chunk.channels <= 0)
            return Flow::Ok;
        const int channels = chunk.channels;
        const int32_t frames = chunk.frames();
        const uint8_t* data = chunk.data();
        const int columns = static_cast<int>(m_peaks.size());
        int32_t i = 0;
        while (i < frames) {
            const int column = static_cast<int>(m_seen / m_frames_per_column);
            if (column >= columns)
                return Flow::Ok;
            // The frames of this chunk that fall in this column.
            const double column_end = (column + 1) * m_frames_per_column;
            int32_t run = static_cast<int32_t>(std::ceil(column_end - m_seen));
            run = std::clamp<int32_t>(run, 1, frames - i);
            WavePeak& peak = m_peaks[column];
            int low = peak.empty() ? INT16_MAX : peak.low;
            int high = peak.empty() ? INT16_MIN : peak.high;
            const int32_t samples = run * channels;
            if (chunk.bits == 16) {
                const uint8_t* p = data + size_t(i) * channels * 2;
                for (int32_t s = 0; s < samples; ++s, p += 2) {
                    const int v = int16_t(uint16_t(p[0] | (p[1] << 8)));
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            } else if (chunk.bits == 8) {
                const uint8_t* p = data + size_t(i) * channels;
                for (int32_t s = 0; s < samples; ++s, ++p) {
                    const int v = (int(*p) - 128) * 256;
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            } else {
                return Flow::Ok; // no other PCM reaches the end of a chain
            }
            peak.low = int16_t(low);
            peak.high = int16_t(high);
            i += run;
            m_seen += run;
        }
        return Flow::Ok;
    }

    void start_measuring() { m_measuring = true; }
    std::vector<WavePeak>& peaks() { return m_peaks; }

private:
    std::vector<WavePeak> m_peaks;
    double m_frames_per_column;
    double m_seen { 0 };
    bool m_measuring { false };
};

}

std::optional<std::vector<WavePeak>> scan_waveform(MediaFile& media, int64_t from, int64_t to, int columns,
    const std::function<bool()>& stop)
{
    MediaControl& control = media.control();
    from = std::max<int64_t>(from, 0);
    if (columns <= 0 || to <= from || control.rate() <= 0 || control.units_per_second() <= 0)
        return std::nullopt;
    const double expected_frames = units_to_seconds(control, to - from) * control.rate();
    if (expected_frames < 1)
        return std::nullopt;
    PeakTap tap(columns, expected_frames);
    DataSource& source = media.source();
    connect(source, &tap);
    const Handover handover = media.handover();
    PumpHooks hooks;
    hooks.stop_requested = stop;
    RangePump pump(&control, hooks);
    // The lead-in frame by frame, its PCM dropped, then the range itself.
    // A source that ends early leaves the columns past its end empty.
    PumpEnd end = pump.seek(from, handover.possible ? handover.lead_in : 0, [&media] { media.reset(); });
    tap.start_measuring();
    if (end != PumpEnd::Stopped)
        end = pump.run(from, to, pump_units);
    connect(source, nullptr);
    if (end == PumpEnd::Stopped || stop_wanted(hooks))
        return std::nullopt;
    return std::move(tap.peaks());
}

}
