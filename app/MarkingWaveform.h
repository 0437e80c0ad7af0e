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

#include "app/Stage.h"
#include "app/WaveformFeed.h"
#include "pelmo/ui/ControlWaveform.h"
#include "pelmo/ui/WindowHook.h"

#include <memory>
#include <string>

namespace tonaro {

class Marking;

class MarkingWaveform {
public:
    // Message posted to `window` when a waveform is ready.
    explicit MarkingWaveform(pelmo::platform::WindowHandle window);
    ~MarkingWaveform();
    MarkingWaveform(const MarkingWaveform&) = delete;
    MarkingWaveform& operator=(const MarkingWaveform&) = delete;

    // The stage now shown, its waveform control (null when the stage has
    // none), the file marked and the marking state. Called when the stage
    // changes and on each tick; cheap when nothing moved.
    void update(Stage stage, pelmo::ControlWaveform* control, std::u16string_view path, Marking& marking);

    // The stretch the stage shows now (none outside the marking stages or
    // when the control has no room).
    const std::optional<WaveformRange>& range() const { return m_range; }
    WaveformFeed& feed() { return m_feed; }

    static constexpr double page_step_seconds = 2.0;
    static constexpr double mark_lead_fraction = 1.0 / 8;

private:
    class Hook;
    void on_ready();
    void show(const std::vector<WavePeak>& peaks);
    void draw_state(Marking& marking);
    // The stretch the stage wants, from the played position and the marks.
    std::optional<WaveformRange> wanted_range(Stage stage, Marking& marking) const;

    pelmo::platform::WindowHandle m_window;
    WaveformFeed m_feed;
    std::unique_ptr<Hook> m_hook;
    Stage m_stage { Stage::File };
    pelmo::ControlWaveform* m_control { nullptr };
    Marking* m_marking { nullptr };
    std::u16string m_path;
    std::optional<WaveformRange> m_range;
};

}
