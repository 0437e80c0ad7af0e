#pragma once
// The conversion job's first pass: the loudest level of a range, as the
// level filter of the job's mode measures it (the loudest mono frame, or
// the loudest sample of any channel). A long range is cut into parts that are
// measured side by side, one per usable core, each through a MediaFile of
// its own, and the parts' peaks combine into exactly the peak one pass
// over the whole range finds:
// - each part decodes the very PCM the one pass would: its media takes
//   over at the part's first unit (an MP3 part starts a few frames early
//   so that its bit reservoir and filters are warm; see Handover), and the
//   part before it ends on that very unit;
// - the one pass keeps the first of equally loud frames, so the parts are
//   combined in order and a later part's peak wins only when louder.
// Where a take-over cannot be confirmed (a part boundary that the parts
// see differently, frames around it that do not decode, as in damaged
// data), the range is measured again in one pass. A short range, a format
// that allows no take-over and a single usable core get one pass.

#include "audio/LevelFilter.h"
#include "audio/RangePump.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tonaro {

class MediaFile;

class LevelScan {
public:
    // The media stays the caller's; it is sought, reset and pumped here.
    LevelScan(MediaFile& media, int64_t start, int64_t finish);

    // Parts to cut the range into; 0 (the default) decides by the range's
    // length and the usable cores. A format without take-over gets one.
    void set_parts(int parts) { m_requested_parts = parts; }
    // How the level is measured (the default: the loudest mono frame).
    void set_mode(LevelMode mode) { m_mode = mode; }

    // The peak of the range; nothing when the stop request ended the scan,
    // the source ended before the range did, or there is no range (end()
    // tells which). Runs on the caller's thread (one pass) or on a thread
    // per part while the caller's thread reports the progress.
    std::optional<LevelFraction> run(const PumpHooks& hooks);
    // After run(): how its pumping ended, and where the media stood then.
    PumpEnd end() const { return m_end; }
    int64_t ended_at() const { return m_ended_at; }

    // After run(): parts measured side by side (1: one pass only), and
    // whether the range was then measured again in one pass.
    int parts_used() const { return m_parts_used; }
    bool measured_again() const { return m_measured_again; }

    // Where parts 1..parts-1 of [start, finish) begin, before each is moved
    // to a unit its media can start on.
    static std::vector<int64_t> split_points(int64_t start, int64_t finish, int parts);
    // Parts for a range of `seconds` on `cores` usable cores.
    static int automatic_parts(double seconds, int cores);
    // Cores this process may run on.
    static int usable_cores();

    // No part is shorter than this, so thread and lead-in costs stay small.
    static constexpr double min_part_seconds = 10.0;
    static constexpr int max_parts = 8;

private:
    struct Part;
    std::optional<LevelFraction> one_pass(const PumpHooks& hooks);
    std::optional<LevelFraction> side_by_side(int parts, const PumpHooks& hooks);

    MediaFile& m_media;
    int64_t m_start;
    int64_t m_finish;
    int m_requested_parts { 0 };
    LevelMode m_mode { LevelMode::MonoMix };
    int m_parts_used { 0 };
    bool m_measured_again { false };
    PumpEnd m_end { PumpEnd::NoRange };
    int64_t m_ended_at { 0 };
};

}
