#pragma once
// The one loop that pumps a stretch of a media file through the chain its
// caller linked behind it: both passes of the conversion job, each part of
// the level scan and the waveform scan. It stands on MediaControl alone.
//
// - seek: to a unit less a lead-in (not before 0); the caller's restart
//   then gives the media a fresh decoder, and with a lead-in the media is
//   pumped one unit's worth at a time up to the unit (its PCM goes wherever
//   the caller linked the source, usually nowhere that counts).
// - run: pumps from where the media stands to the end of the range in
//   pumps of at most `units_per_pump`, storing the progress before each.
// Between pumps it asks the stop request once. A reader that neither moves
// nor ends for max_stalled_pumps pumps in a row (damaged data it cannot
// step over) counts as ended there. A chunk the chain refuses (a write
// failed downstream: the pump's last_flow() is Error) ends it at once.
//
// Used on one thread at a time; it keeps its own copy of the hooks, whose
// stop request may be shared with other threads (it must be safe to call
// from several at once).

#include "audio/MediaControl.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace tonaro {

struct PumpHooks {
    std::function<bool()> stop_requested; // empty: never stops
    std::atomic<double>* progress { nullptr }; // null: not reported
};

bool stop_wanted(const PumpHooks& hooks);

enum class PumpEnd {
    Covered, // the range's end was reached, or the media's data ended where it should
    SourceEnded, // the source ended before the range did: it shrank, or a read failed
    Stopped, // the stop request
    Refused, // the chain refused a chunk: nothing more can reach its end
    NoRange, // no media, or an empty range
};

class RangePump {
public:
    RangePump(MediaControl* control, const PumpHooks& hooks);

    // Seeks to `unit` less `lead_in` units, calls restart (may be empty)
    // and pumps through the lead-in up to `unit`. Covered when the media
    // stands at or past `unit` or its data ended (or stalled) before it.
    PumpEnd seek(int64_t unit, int64_t lead_in, const std::function<void()>& restart);
    // Pumps [position, finish); the progress is measured from start.
    PumpEnd run(int64_t start, int64_t finish, int64_t units_per_pump = block_units);

    // Where the media stood when the last seek or run ended.
    int64_t ended_at() const { return m_ended_at; }

    // Units pumped per round of a pass: bounds the time until a stop
    // request is seen.
    static constexpr int64_t block_units = 5000;
    // Pumps in a row that neither moved the reader nor ended its data.
    static constexpr int max_stalled_pumps = 4;

private:
    // How pumping up to `finish` ended once the media stopped short of it
    // or reached it: short of what of the range the file held when it was
    // opened, with the reader closed by a failed read or a length that no
    // longer reaches there, the source ended early.
    PumpEnd ending(int64_t finish);

    MediaControl* m_control;
    const PumpHooks m_hooks;
    int64_t m_ended_at { 0 };
};

}
