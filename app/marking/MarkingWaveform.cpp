/*
 * Chooses which stretch of audio each marking stage's waveform control shows, gets its peaks from
 * a WaveformFeed, and draws the marks and the played position over them. update() drives
 * everything: a new stage or file drops the old work, the wanted stretch is worked out (and held
 * still while a mark is dragged), and its peaks are requested or reused. In Start and Finish the
 * next stretch is fetched ahead. The feed's worker posts a message to the window, and Hook passes
 * it to on_ready on the window's thread, which shows the peaks only if they still belong to
 * m_range.
 */
#include "app/marking/MarkingWaveform.h"

#include "app/marking/Marking.h"
#include "pelmo/platform/window/Window.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

namespace {

// Posted to the main form's window: a waveform is ready to collect.
constexpr uint32_t WM_TONARO_WAVEFORM = pelmo::platform::WM_APP + 0x52;

// Where the stretch around a played position begins: on the grid of the
// step, the position in its middle half.
double page_from(double played)
{
    // Snaps to the step grid and backs off by half the surplus of the loop over the step. With a 4
    // s loop, 5.3 s snaps to 4 and backs off 1, giving 3..7, so 5.3 lies in the middle half 4..6;
    // near the file's start the stretch is clamped to 0.
    const double step = MarkingWaveform::page_step_seconds;
    return std::max(0.0, step * std::floor(played / step) - (loop_seconds - step) / 2);
}

}

class MarkingWaveform::Hook final : public pelmo::WindowHook {
public:
    Hook(MarkingWaveform& owner, pelmo::platform::WindowHandle window)
        : m_owner(owner)
    {
        attach(window);
    }
    // Only the waveform message is handled here; call_default is cleared so the default handling
    // does not also run, and every other message passes on.
    intptr_t window_proc(uint32_t message, uintptr_t, intptr_t, bool& call_default) override
    {
        if (message != WM_TONARO_WAVEFORM)
            return 0;
        call_default = false;
        m_owner.on_ready();
        return 0;
    }

private:
    MarkingWaveform& m_owner;
};

// The feed's notice runs on its worker thread, so it only posts a message, and the Hook picks that
// message up on the window's thread.
MarkingWaveform::MarkingWaveform(pelmo::platform::WindowHandle window, ControlOf control_of)
    : m_control_of(std::move(control_of))
    , m_feed([window] { pelmo::platform::post_message(window, WM_TONARO_WAVEFORM, 0, 0); })
    , m_hook(std::make_unique<Hook>(*this, window))
{
}

MarkingWaveform::~MarkingWaveform() { m_hook.reset(); }

std::optional<WaveformRange> MarkingWaveform::wanted_range(int columns, Marking& marking) const
{
    const double window = loop_seconds;
    const double lead = window * mark_lead_fraction;
    auto seconds = [&marking](int64_t units) { return units_to_seconds(marking.media(), units); };
    switch (m_stage) {
    case Stage::Start:
    case Stage::Finish: {
        // Before playback begins the stretch is the file's beginning.
        const double played = marking.has_media() ? seconds(marking.played_position()) : 0.0;
        const double from = page_from(played);
        return WaveformRange { m_path, from, from + window, columns };
    }
    case Stage::ExactStart: {
        // Without media the stretch already shown stays.
        if (!marking.has_media())
            return m_range;
        const double start = seconds(marking.start_mark());
        // With a 4 s loop the lead is 0.5 s: a start at 10 s shows 9.5..14.
        return WaveformRange { m_path, std::max(0.0, start - lead), start + window, columns };
    }
    case Stage::ExactFinish: {
        if (!marking.has_media())
            return m_range;
        const MarkSpans spans = MarkSpans::of(marking.media());
        const int64_t loop_start
            = finish_loop_start(marking.start_mark(), marking.finish_mark(), spans.loop_window);
        // The stretch runs from where the finish loop begins to one lead past the finish mark.
        return WaveformRange { m_path, seconds(loop_start), seconds(marking.finish_mark()) + lead, columns };
    }
    // These stages want no stretch, so update() stops before drawing.
    case Stage::File:
    case Stage::Save:
        break;
    }
    return std::nullopt;
}

void MarkingWaveform::update(Stage stage, std::u16string_view path, Marking& marking)
{
    // Cancelling first keeps a result for the old stage or file from being filed as current.
    if (stage != m_stage || path != m_path) {
        // A new stage: whatever was being worked out for the old one goes.
        m_feed.cancel();
        m_range.reset();
        m_stage = stage;
        m_path = path;
    }
    pelmo::ControlWaveform* control = m_control_of(m_stage);
    // Without a control, without room, or without a file, there is nothing to draw or fetch.
    if (!control || control->columns() <= 0 || m_path.empty())
        return;
    // While the pen moves a mark the stretch under it stays put, so that
    // the mark follows the pen.
    const std::optional<WaveformRange> wanted
        = control->is_dragging() ? m_range : wanted_range(control->columns(), marking);
    if (!wanted)
        return;
    // The comparison covers path, bounds and columns, so a resized control also asks for a new
    // waveform.
    if (wanted != m_range) {
        m_range = wanted;
        // Until the worker finishes, request gives null; the control is cleared so old peaks do
        // not show under the new stretch.
        if (const std::vector<WavePeak>* peaks = m_feed.request(*wanted))
            show(*control, *peaks);
        else
            control->clear();
    } else if (!control->has_columns()) {
        // Made anew by a skin reload, or the waveform arrived meanwhile.
        if (const std::vector<WavePeak>* peaks = m_feed.cached(*wanted))
            show(*control, *peaks);
    }
    // While the stretch shows, the one playback reaches next is worked out.
    if ((stage == Stage::Start || stage == Stage::Finish) && control->has_columns() && !m_feed.busy()) {
        WaveformRange next = *m_range;
        // With a 4 s loop and a 2 s step, from 3 gives page_from(6) = 5, so the next stretch is
        // 5..9, one step on.
        next.from = page_from(m_range->from + (loop_seconds + page_step_seconds) / 2);
        next.to = next.from + loop_seconds;
        // This runs only while nothing is pending, so it never replaces the shown stretch's
        // request; on_ready caches the result without showing it, because it differs from m_range.
        if (!m_feed.cached(next))
            m_feed.request(next);
    }
    draw_state(*control, marking);
}

void MarkingWaveform::draw_state(pelmo::ControlWaveform& control, Marking& marking)
{
    // m_range is set here, since update() returns earlier whenever no stretch is wanted.
    const double from = m_range->from, length = m_range->seconds();
    // Maps a position to its share of the stretch: from 3 with length 4 puts 5 s at 0.5; positions
    // outside the stretch fall below 0 or above 1.
    auto fraction = [&](int64_t units) {
        if (!marking.has_media() || length <= 0)
            return pelmo::ControlWaveform::none;
        return (units_to_seconds(marking.media(), units) - from) / length;
    };
    const bool exact_finish = m_stage == Stage::ExactFinish;
    const double start
        = marking.start_mark() >= 0 ? fraction(marking.start_mark()) : pelmo::ControlWaveform::none;
    // Only the exact-finish stage draws the finish mark.
    const double finish = exact_finish ? fraction(marking.finish_mark()) : pelmo::ControlWaveform::none;
    control.set_marks(start, finish);
    control.set_position(fraction(marking.played_position()));
}

void MarkingWaveform::show(pelmo::ControlWaveform& control, const std::vector<WavePeak>& peaks)
{
    std::vector<pelmo::ControlWaveform::Column> columns(peaks.size());
    for (size_t i = 0; i < peaks.size(); ++i)
        columns[i] = { peaks[i].low, peaks[i].high };
    control.set_columns(std::move(columns));
}

void MarkingWaveform::on_ready()
{
    const std::optional<WaveformRange> ready = m_feed.collect();
    // A stale or prefetched result is still cached by collect(), just not shown.
    if (!ready || ready != m_range)
        return;
    if (pelmo::ControlWaveform* control = m_control_of(m_stage))
        show(*control, *m_feed.cached(*ready));
}

}
