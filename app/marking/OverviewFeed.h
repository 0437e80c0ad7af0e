#pragma once
// The whole file at a glance: the min/max waveform of every column of the
// position bar, worked out in the background while the file plays. The
// file is cut into pieces of a few columns each, taken in order by workers
// side by side (one per usable core, as the level scan measures its parts),
// each decoding through a MediaFile of its own, never the player's; so the
// overview fills in from the left while the first sound is already out.
// Workers run below the player's priority.
//
// Overviews are kept per file and column count: choosing a file again
// shows what was worked out, and only what is missing is decoded. The
// user-interface thread asks for a file and polls take(); nothing here
// calls back.

#include "audio/WaveformScan.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tonaro {

class OverviewFeed {
public:
    OverviewFeed();
    // Stops the workers and waits for them.
    ~OverviewFeed();
    OverviewFeed(const OverviewFeed&) = delete;
    OverviewFeed& operator=(const OverviewFeed&) = delete;

    // The overview of the file at `columns` columns: from the cache, and
    // whatever is missing worked out now, in place of any other file's.
    // An empty path or no columns stops the work.
    void show(std::u16string_view path, int columns);
    // The columns of the file shown when they changed since the last take
    // (columns not yet worked out are empty); false when nothing changed.
    bool take(std::vector<WavePeak>& columns);
    // Every column of the file shown is worked out (or could not be).
    bool complete() const;
    // Workers used for the file shown.
    int workers() const { return int(m_workers.size()); }

    // Pieces the file is cut into, at most; each covers a few columns.
    static constexpr int max_pieces = 48;
    // Overviews kept; the oldest goes first.
    static constexpr size_t cache_size = 8;

    struct Overview;

private:
    class Worker;
    void stop_workers();

    std::list<std::shared_ptr<Overview>> m_cache;
    std::shared_ptr<Overview> m_shown;
    uint64_t m_taken_version { 0 };
    std::vector<std::unique_ptr<Worker>> m_workers;
};

}
