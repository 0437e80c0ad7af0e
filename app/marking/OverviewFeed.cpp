/*
 * Builds the min/max overview of a whole file in the background, one WavePeak per column. show()
 * takes an Overview from a most-recent-first cache, or makes one, and starts workers that share
 * it. Each worker claims the next piece through the atomic counter, decodes its columns with its
 * own media file, and writes them into peaks under the Overview's lock, raising version each time.
 * take() copies the peaks on the user-interface thread whenever version has moved. The Overview is
 * held by shared_ptr, so its workers keep it alive even after it leaves the cache.
 */
#include "app/marking/OverviewFeed.h"

#include "audio/LevelScan.h"
#include "audio/MediaFile.h"
#include "pelmo/system/Thread.h"

#include <algorithm>
#include <mutex>

namespace tonaro {

struct OverviewFeed::Overview {
    std::u16string path;
    int columns { 0 };
    // Unit sizes are known once a worker has opened the file.
    std::mutex lock;
    // One entry per column; columns not yet worked out keep a default WavePeak.
    std::vector<WavePeak> peaks;
    // Per piece: worked out (or failed, which leaves it empty for good).
    std::vector<bool> done;
    int pieces { 0 };
    // Raised for each finished piece and on each show(), and compared with m_taken_version by
    // take().
    uint64_t version { 0 };
    // The next piece to claim; show() sets it back to 0, and pieces already done are skipped.
    std::atomic<int> next { 0 };
    std::atomic<int> remaining { 0 };

    // Columns [first, last) of a piece.
    int first_column(int piece) const { return int(int64_t(piece) * columns / pieces); }
};

class OverviewFeed::Worker final : public pelmo::Thread {
public:
    explicit Worker(std::shared_ptr<Overview> overview)
        : m_overview(std::move(overview))
    {
    }

protected:
    void run() override
    {
        Overview& o = *m_overview;
        std::unique_ptr<MediaFile> media = open_media(o.path);
        // A file that does not open gives size 0, so every piece is marked done with empty peaks.
        const int64_t size = media ? media->control().size() : 0;
        for (;;) {
            const int piece = o.next.fetch_add(1);
            // fetch_add hands each piece number to exactly one worker.
            if (piece >= o.pieces || stop_requested())
                return;
            {
                std::lock_guard<std::mutex> guard(o.lock);
                if (o.done[size_t(piece)])
                    continue;
            }
            const int first = o.first_column(piece), last = o.first_column(piece + 1);
            std::optional<std::vector<WavePeak>> peaks;
            if (media && size > 0 && last > first) {
                // A column's first unit within the file: 1,000,000 units over 200 columns puts
                // column 50 at 250,000.
                const auto unit = [&](int column) { return size * column / o.columns; };
                peaks = scan_waveform(*media, unit(first), unit(last), last - first,
                    [this] { return stop_requested(); });
            }
            // A piece stopped midway is not marked done, so a later show() decodes it again.
            if (stop_requested())
                return;
            std::lock_guard<std::mutex> guard(o.lock);
            if (peaks)
                std::copy(peaks->begin(), peaks->end(), o.peaks.begin() + first);
            o.done[size_t(piece)] = true;
            o.remaining.fetch_sub(1);
            ++o.version;
        }
    }

private:
    std::shared_ptr<Overview> m_overview;
};

OverviewFeed::OverviewFeed() = default;

OverviewFeed::~OverviewFeed() { stop_workers(); }

void OverviewFeed::stop_workers()
{
    // Every worker is asked to stop before any is joined, so they wind down side by side.
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->request_stop();
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->join();
    m_workers.clear();
}

void OverviewFeed::show(std::u16string_view path, int columns)
{
    // The same file at the same width lets the running workers go on.
    if (m_shown && m_shown->path == path && m_shown->columns == columns)
        return;
    stop_workers();
    m_shown.reset();
    m_taken_version = 0;
    if (path.empty() || columns <= 0)
        return;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if ((*it)->path == path && (*it)->columns == columns) {
            m_shown = *it;
            // Moving the entry to the front keeps the most recently shown file last to be dropped.
            m_cache.splice(m_cache.begin(), m_cache, it);
            break;
        }
    }
    if (!m_shown) {
        auto made = std::make_shared<Overview>();
        made->path = path;
        made->columns = columns;
        made->peaks.assign(size_t(columns), WavePeak {});
        // 300 columns make 48 pieces of 6 or 7 columns; 20 columns make 20 pieces of one column.
        made->pieces = std::min(columns, max_pieces);
        made->done.assign(size_t(made->pieces), false);
        made->remaining = made->pieces;
        m_cache.push_front(made);
        if (m_cache.size() > cache_size)
            m_cache.pop_back();
        m_shown = made;
    }
    Overview& o = *m_shown;
    // Versions start above what any take() saw of another file.
    {
        std::lock_guard<std::mutex> guard(o.lock);
        ++o.version;
    }
    // A complete overview needs no workers.
    if (o.remaining.load() <= 0)
        return;
    o.next = 0;
    // Never more workers than pieces left, than LevelScan::max_parts, or than usable cores, and at
    // least one.
    const int count
        = std::clamp(LevelScan::usable_cores(), 1, std::min(LevelScan::max_parts, o.remaining.load()));
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>(m_shown);
        // Below the player's worker: the overview may wait, the sound may not.
        worker->set_priority(-1);
        worker->start();
        m_workers.push_back(std::move(worker));
    }
}

bool OverviewFeed::take(std::vector<WavePeak>& columns)
{
    if (!m_shown)
        return false;
    std::lock_guard<std::mutex> guard(m_shown->lock);
    if (m_shown->version == m_taken_version)
        return false;
    m_taken_version = m_shown->version;
    // The copy is made under the lock, so a piece being written is never half seen.
    columns = m_shown->peaks;
    return true;
}

bool OverviewFeed::complete() const { return m_shown && m_shown->remaining.load() <= 0; }

}
