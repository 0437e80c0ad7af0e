#pragma once
// Waveforms computed in the background for the marking stages. A worker
// thread decodes each requested stretch through a MediaFile of its own
// (never the player's) into min/max per pixel column; finished waveforms
// are kept per file and range, so going back to a stretch costs nothing.
//
// Requests come from the user-interface thread. A new request replaces
// the one being computed (its work stops at the next pump); cancel() drops
// it. When a waveform is ready the worker calls the notice (on its own
// thread: post a message from it); the user-interface thread then calls
// collect(), which files the result in the cache.

#include "audio/WaveformScan.h"
#include "pelmo/system/Event.h"
#include "pelmo/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tonaro {

class MediaFile;

// A stretch of a file, in seconds of its audio, at a number of columns.
struct WaveformRange {
    std::u16string path;
    double from { 0 };
    double to { 0 };
    int columns { 0 };

    friend bool operator==(const WaveformRange&, const WaveformRange&) = default;
    double seconds() const { return to - from; }
};

class WaveformFeed {
public:
    using Notice = std::function<void()>;

    explicit WaveformFeed(Notice notice);
    // Stops the work under way and waits for the worker.
    ~WaveformFeed();
    WaveformFeed(const WaveformFeed&) = delete;
    WaveformFeed& operator=(const WaveformFeed&) = delete;

    // The waveform of the range when it is cached. Otherwise starts it,
    // in place of any other under way, and gives null. A range being
    // computed already is left to go on.
    const std::vector<WavePeak>* request(const WaveformRange& range);
    // The cached waveform of a range, or null; starts nothing.
    const std::vector<WavePeak>* cached(const WaveformRange& range) const;
    // Drops the request under way: its waveform is neither kept nor noticed.
    void cancel();
    // After a notice: files the finished waveform; its range, or nothing
    // when what finished was cancelled or replaced meanwhile.
    std::optional<WaveformRange> collect();
    // Whether a request is under way (not yet collected).
    bool busy() const { return m_pending.has_value(); }

    // Counts, for tests and benchmarks: scans begun and scans that ran to
    // their end.
    int scans_started() const { return m_scans_started.load(); }
    int scans_finished() const { return m_scans_finished.load(); }

    // Waveforms kept; the oldest goes first.
    static constexpr size_t cache_size = 16;

private:
    class Worker;
    struct Finished {
        uint64_t generation { 0 };
        WaveformRange range;
        std::vector<WavePeak> peaks;
    };

    // ---- Worker thread ----
    void work(Worker& worker);
    void scan(const WaveformRange& range, uint64_t generation);

    Notice m_notice;
    // The request under way, on the user-interface thread's side.
    std::optional<WaveformRange> m_pending;
    std::list<std::pair<WaveformRange, std::vector<WavePeak>>> m_cache;

    // Shared with the worker, under m_lock.
    std::mutex m_lock;
    std::optional<WaveformRange> m_job;
    std::optional<Finished> m_finished;
    // Every request and cancel moves it on; a scan of an older one stops.
    std::atomic<uint64_t> m_generation { 0 };
    pelmo::Event m_wake;
    std::atomic<int> m_scans_started { 0 };
    std::atomic<int> m_scans_finished { 0 };

    // The worker's own media, kept while requests stay in one file.
    std::unique_ptr<MediaFile> m_media;
    std::u16string m_media_path;
    std::unique_ptr<Worker> m_worker;
};

}
