/*
 * Computes waveforms on one background worker for the user-interface thread. request() and
 * cancel() raise m_generation and put or clear m_job under m_lock, then wake the worker. The
 * worker takes the job, scans it with a stop test that fires when the generation moves, and files
 * m_finished only if the generation still matches; then it calls the notice. collect(), on the
 * user-interface thread, takes m_finished into a cache of at most 16 entries that only that thread
 * touches.
 */
#include "app/marking/WaveformFeed.h"

#include "audio/MediaFile.h"

#include <algorithm>

namespace tonaro {

class WaveformFeed::Worker final : public pelmo::Thread {
public:
    explicit Worker(WaveformFeed& feed)
        : m_feed(feed)
    {
    }

protected:
    void run() override { m_feed.work(*this); }

private:
    WaveformFeed& m_feed;
};

WaveformFeed::WaveformFeed(Notice notice)
    : m_notice(std::move(notice))
    , m_worker(std::make_unique<Worker>(*this))
{
    // Below the player's worker: the waveform may wait, the sound may not.
    m_worker->set_priority(-1);
    m_worker->start();
}

WaveformFeed::~WaveformFeed()
{
    m_worker->request_stop();
    // Raising the generation stops a scan that is running, and the wake releases a worker that is
    // waiting, so join returns.
    m_generation.fetch_add(1);
    m_wake.set();
    m_worker->join();
}

const std::vector<WavePeak>* WaveformFeed::cached(const WaveformRange& range) const
{
    for (const auto& [kept, peaks] : m_cache) {
        if (kept == range)
            return &peaks;
    }
    return nullptr;
}

const std::vector<WavePeak>* WaveformFeed::request(const WaveformRange& range)
{
    if (const std::vector<WavePeak>* peaks = cached(range))
        return peaks;
    // The same range already under way is left to go on rather than restarted.
    if (m_pending == range)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Raising the generation under the lock makes a scan that is finishing right now drop its
        // result.
        m_generation.fetch_add(1);
        m_job = range;
        m_finished.reset();
    }
    m_pending = range;
    m_wake.set();
    return nullptr;
}

void WaveformFeed::cancel()
{
    if (!m_pending)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_generation.fetch_add(1);
    m_job.reset();
    m_finished.reset();
    m_pending.reset();
}

std::optional<WaveformRange> WaveformFeed::collect()
{
    std::optional<Finished> finished;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A result from an older generation was replaced or cancelled and is dropped.
        if (!m_finished || m_finished->generation != m_generation.load())
            return std::nullopt;
        finished = std::move(m_finished);
        m_finished.reset();
    }
    m_pending.reset();
    if (m_cache.size() >= cache_size)
        m_cache.pop_front();
    m_cache.emplace_back(finished->range, std::move(finished->peaks));
    return finished->range;
}

// ---- Worker thread ----

void WaveformFeed::work(Worker& worker)
{
    while (!worker.stop_requested()) {
        // One wake may cover several requests; only the latest m_job is left to take.
        m_wake.wait();
        std::optional<WaveformRange> job;
        uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            job = std::move(m_job);
            m_job.reset();
            // The job and its generation are read under one lock, so they belong together.
            generation = m_generation.load();
        }
        if (job && !worker.stop_requested())
            scan(*job, generation);
    }
    m_media.reset();
}

void WaveformFeed::scan(const WaveformRange& range, uint64_t generation)
{
    m_scans_started.fetch_add(1);
    // The file is reopened only when the path changes.
    if (!m_media || m_media_path != range.path) {
        m_media.reset();
        m_media = open_media(range.path);
        m_media_path = range.path;
    }
    std::optional<std::vector<WavePeak>> peaks;
    if (m_media) {
        MediaControl& control = m_media->control();
        const int64_t from = seconds_to_units(control, std::max(range.from, 0.0));
        const int64_t to = seconds_to_units(control, std::max(range.to, 0.0));
        // The stop test fires once a newer request or a cancel moves the generation on.
        peaks = scan_waveform(*m_media, from, to, range.columns,
            [this, generation] { return m_generation.load() != generation; });
    }
    if (!peaks && m_generation.load() != generation)
        return; // replaced or cancelled: nobody waits for it
    if (!peaks) {
        // A file that no longer opens, or an empty range: an empty
        // waveform, so the stage does not keep asking for it.
        peaks = std::vector<WavePeak>(std::max(range.columns, 0));
    }
    m_scans_finished.fetch_add(1);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Checked again under the lock, since a request or cancel may have come in while the scan
        // ran.
        if (m_generation.load() != generation)
            return;
        m_finished = Finished { generation, range, std::move(*peaks) };
    }
    // The notice is called outside the lock.
    if (m_notice)
        m_notice();
}

}
