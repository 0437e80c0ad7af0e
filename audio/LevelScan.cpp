#include "audio/LevelScan.h"

#include "audio/MediaFile.h"
#include "pelmo/system/Event.h"
#include "pelmo/system/Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sched.h>
#include <thread>

namespace tonaro {

namespace {

// The end of a measuring chain: offers the PCM to a level filter's peak
// (none while warming up) and counts the frames in a row that decoded
// whole. In push mode each coded frame arrives as one chunk, empty when it
// did not decode.
class FrameTap : public DataSink {
public:
    explicit FrameTap(LevelFilter* filter)
        : m_filter(filter)
    {
    }
    Flow on_data(const Chunk& chunk) override
    {
        m_whole_in_a_row = chunk.empty() ? 0 : m_whole_in_a_row + 1;
        if (m_filter)
            m_filter->measure(chunk);
        return Flow::Ok;
    }
    int whole_in_a_row() const { return m_whole_in_a_row; }

private:
    LevelFilter* m_filter;
    int m_whole_in_a_row { 0 };
};

}

struct LevelScan::Part {
    MediaFile* media { nullptr };
    std::unique_ptr<MediaFile> own_media;
    int64_t decode_from { 0 }; // the lead-in starts here
    int64_t from { 0 }; // measuring starts at the first unit at or after this
    int64_t to { 0 }; // and ends at the first unit at or after this
    std::atomic<double> progress { 0.0 };

    // Results.
    PumpEnd pumped { PumpEnd::NoRange };
    bool covered { false };
    int64_t begin { 0 }; // the unit measuring began on
    int64_t end { 0 }; // the unit it stopped on
    int whole_before_begin { 0 }; // frames in a row decoded whole before `begin`
    int whole_before_end { 0 }; // and before `end`
    LevelFraction peak;

    void run(const PumpHooks& hooks, bool leads_in, LevelMode mode)
    {
        MediaControl& control = media->control();
        DataSource& source = media->source();
        PumpHooks own = hooks;
        own.progress = &progress;
        RangePump pump(&control, own);
        // Frame by frame through the lead-in up to the part's start; the
        // PCM goes nowhere, only the frames that decoded whole are counted.
        FrameTap warm(nullptr);
        connect(source, &warm);
        pump.seek(from, leads_in ? from - decode_from : 0, [this] { media->reset(); });
        whole_before_begin = leads_in ? warm.whole_in_a_row() : 0;
        begin = control.position();
        const std::unique_ptr<LevelFilter> filter = LevelFilter::create(mode);
        FrameTap tap(filter.get());
        connect(source, &tap);
        pumped = begin < to ? pump.run(begin, to) : PumpEnd::NoRange;
        covered = pumped == PumpEnd::Covered;
        end = control.position();
        whole_before_end = tap.whole_in_a_row();
        peak = filter->peak();
        connect(source, nullptr);
        progress.store(1.0);
    }
};

namespace {

// Runs one part on a thread of its own and says when it is done.
class PartThread : public pelmo::Thread {
public:
    PartThread(std::function<void()> work, std::atomic<int>& finished, pelmo::Event& done)
        : m_work(std::move(work))
        , m_finished(finished)
        , m_done(done)
    {
    }

protected:
    void run() override
    {
        m_work();
        m_finished.fetch_add(1);
        m_done.set();
    }

private:
    std::function<void()> m_work;
    std::atomic<int>& m_finished;
    pelmo::Event& m_done;
};

// How often the caller's thread reports the parts' progress.
constexpr std::chrono::milliseconds progress_interval { 50 };

}

LevelScan::LevelScan(MediaFile& media, int64_t start, int64_t finish)
    : m_media(media)
    , m_start(start)
    , m_finish(finish)
{
}

std::vector<int64_t> LevelScan::split_points(int64_t start, int64_t finish, int parts)
{
    std::vector<int64_t> points;
    for (int k = 1; k < parts; ++k)
        points.push_back(start + (finish - start) * k / parts);
    return points;
}

int LevelScan::automatic_parts(double seconds, int cores)
{
    if (cores < 2 || !(seconds > 0))
        return 1;
    const double by_length = seconds / min_part_seconds;
    return std::clamp(static_cast<int>(std::min<double>(by_length, max_parts)), 1,
        std::min(cores, max_parts));
}

int LevelScan::usable_cores()
{
    // The cores the process may run on (taskset, cgroups), not the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

std::optional<LevelFraction> LevelScan::run(const PumpHooks& hooks)
{
    m_parts_used = 0;
    m_measured_again = false;
    m_end = PumpEnd::NoRange;
    m_ended_at = 0;
    if (m_start >= m_finish)
        return std::nullopt;
    int parts = m_requested_parts;
    if (parts <= 0) {
        const double per_second = m_media.control().units_per_second();
        const double seconds = per_second > 0 ? (double(m_finish) - m_start) / per_second : 0.0;
        parts = automatic_parts(seconds, usable_cores());
    }
    if (parts > 1 && m_media.handover().possible)
        return side_by_side(std::min(parts, max_parts), hooks);
    m_parts_used = 1;
    return one_pass(hooks);
}

std::optional<LevelFraction> LevelScan::one_pass(const PumpHooks& hooks)
{
    DataSource& source = m_media.source();
    RangePump pump(&m_media.control(), hooks);
    // A decoder that was used before must not carry its state across the
    // jump into the measurement.
    pump.seek(m_start, 0, [this] { m_media.reset(); });
    const std::unique_ptr<LevelFilter> filter = LevelFilter::create(m_mode);
    FrameTap tap(filter.get());
    connect(source, &tap);
    m_end = pump.run(m_start, m_finish);
    m_ended_at = pump.ended_at();
    connect(source, nullptr);
    if (m_end != PumpEnd::Covered)
        return std::nullopt;
    return filter->peak();
}

std::optional<LevelFraction> LevelScan::side_by_side(int parts, const PumpHooks& hooks)
{
    const Handover handover = m_media.handover();
    const std::vector<int64_t> points = split_points(m_start, m_finish, parts);

    // Part 0 measures with the caller's media; every other part opens its
    // own. A part without lead-in starts on the unit its media seeks to,
    // and the part before it ends there.
    std::vector<std::unique_ptr<Part>> part_list;
    for (int k = 0; k < parts; ++k) {
        auto part = std::make_unique<Part>();
        if (k == 0) {
            part->media = &m_media;
            part->decode_from = part->from = m_start;
        } else {
            part->own_media = m_media.open_again();
            if (!part->own_media) {
                m_parts_used = 1;
                return one_pass(hooks);
            }
            part->media = part->own_media.get();
            part->from = points[size_t(k - 1)];
            if (handover.lead_in == 0) {
                part->media->control().seek(part->from);
                part->from = part->media->control().position();
            }
            part->decode_from = std::max<int64_t>(part->from - handover.lead_in, 0);
            part_list.back()->to = part->from;
        }
        part_list.push_back(std::move(part));
    }
    part_list.back()->to = m_finish;

    pelmo::Event done(pelmo::Event::Reset::Auto);
    std::atomic<int> finished { 0 };
    std::vector<std::unique_ptr<PartThread>> threads;
    std::vector<Part*> on_this_thread;
    for (size_t k = 0; k < part_list.size(); ++k) {
        Part* part = part_list[k].get();
        const bool leads_in = k > 0 && handover.lead_in > 0;
        auto thread = std::make_unique<PartThread>([part, &hooks, leads_in,
                                                       mode = m_mode] { part->run(hooks, leads_in, mode); },
            finished, done);
        if (thread->start())
            threads.push_back(std::move(thread));
        else
            on_this_thread.push_back(part);
    }
    m_parts_used = parts;

    const double range = double(m_finish) - m_start;
    auto report_progress = [&] {
        if (!hooks.progress)
            return;
        double covered = 0;
        for (const auto& part : part_list)
            covered += part->progress.load() * (double(part->to) - part->from);
        hooks.progress->store(std::clamp(covered / range, 0.0, 1.0));
    };
    // Parts whose thread could not start run here, one after the other.
    for (size_t k = 0; k < part_list.size(); ++k) {
        if (std::find(on_this_thread.begin(), on_this_thread.end(), part_list[k].get())
            != on_this_thread.end())
            part_list[k]->run(hooks, k > 0 && handover.lead_in > 0, m_mode);
    }
    while (finished.load() < static_cast<int>(threads.size())) {
        done.wait_for(progress_interval);
        report_progress();
    }
    for (auto& thread : threads)
        thread->join();
    report_progress();

    if (stop_wanted(hooks)) {
        m_end = PumpEnd::Stopped;
        return std::nullopt;
    }
    // A part whose source ended before its range did: measuring again
    // would meet the same shorter file.
    for (const auto& part : part_list) {
        if (part->pumped == PumpEnd::SourceEnded) {
            m_end = PumpEnd::SourceEnded;
            m_ended_at = part->end;
            return std::nullopt;
        }
    }
    // Each boundary must be one unit seen alike from both sides, with the
    // frames before it decoded whole on both sides.
    bool confirmed = true;
    for (size_t k = 0; k < part_list.size(); ++k) {
        const Part& part = *part_list[k];
        confirmed = confirmed && part.covered;
        if (k == 0)
            continue;
        const Part& before = *part_list[k - 1];
        confirmed = confirmed && before.end == part.begin && part.whole_before_begin >= handover.whole_frames
            && before.whole_before_end >= handover.whole_frames;
    }
    if (!confirmed) {
        m_measured_again = true;
        return one_pass(hooks);
    }
    // In order: a later part's peak replaces the one so far only when it
    // is louder, as a later frame does in one pass.
    LevelFraction peak;
    for (const auto& part : part_list) {
        const LevelFraction p = part->peak;
        if (p.denominator != 0 && (peak.denominator == 0 || LevelFilter::greater(p, peak)))
            peak = p;
    }
    m_end = PumpEnd::Covered;
    m_ended_at = part_list.back()->end;
    return peak;
}

}
