#pragma once
// The waveform under the marks: which stretch each marking stage shows,
// fed by a WaveformFeed, with the marks and the played position drawn
// over it.
//
// - Start and finish: four seconds around the played position, on a grid
//   of two seconds, so the position stays in the middle half as it plays;
//   the next stretch is worked out ahead while the current one shows.
// - Exact start and exact finish: the four-second loop with an eighth of
//   it outside the mark, so the mark and what leads up to it both show.
//
// Waveforms come from the feed's worker through a message posted to the
// form's window; the stage changing drops the work under way.

#include "app/marking/Stage.h"
#include "app/marking/WaveformFeed.h"
#include "pelmo/ui/ControlWaveform.h"
#include "pelmo/ui/WindowHook.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tonaro {

class Marking;

class MarkingWaveform {
public:
    // The waveform control of a stage, or null (no such stage, or a skin
    // without one). Asked each time: a skin reload replaces the controls.
    using ControlOf = std::function<pelmo::ControlWaveform*(Stage)>;

    // Ready waveforms are announced by a message posted to `window`.
    MarkingWaveform(pelmo::platform::WindowHandle window, ControlOf control_of);
    ~MarkingWaveform();
    MarkingWaveform(const MarkingWaveform&) = delete;
    MarkingWaveform& operator=(const MarkingWaveform&) = delete;

    // The stage now shown, the file marked and the marking state. Called
    // when the stage changes, on each tick and after a nudge; cheap when
    // nothing moved.
    void update(Stage stage, std::u16string_view path, Marking& marking);

    // The stretch the stage shows now (none outside the marking stages or
    // when the control has no room).
    const std::optional<WaveformRange>& range() const { return m_range; }
    WaveformFeed& feed() { return m_feed; }

    static constexpr double page_step_seconds = 2.0;
    static constexpr double mark_lead_fraction = 1.0 / 8;

private:
    class Hook;
    void on_ready();
    static void show(pelmo::ControlWaveform& control, const std::vector<WavePeak>& peaks);
    void draw_state(pelmo::ControlWaveform& control, Marking& marking);
    // The stretch the stage wants, from the played position and the marks.
    std::optional<WaveformRange> wanted_range(int columns, Marking& marking) const;

    ControlOf m_control_of;
    WaveformFeed m_feed;
    std::unique_ptr<Hook> m_hook;
    Stage m_stage { Stage::File };
    std::u16string m_path;
    // The stretch the stage shows.
    std::optional<WaveformRange> m_range;
};

}
