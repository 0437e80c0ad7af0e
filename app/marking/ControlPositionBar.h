#pragma once
// The position bar of the marking stages ("pbPosition"): where playback
// stands in the file, and the marked part. "Right" fills the bar, "Left"
// covers it up to the start of the marked part, "Middle" draws the marked
// part from `from` to `to` (TrackWidth wide at least: the played position
// alone is a thumb). "BorderMin"/"BorderMax" inset the track.
//
// A tap or a drag asks for a position: `value_requested` with the fraction
// of the file under the pen.
//
// With an overview of the file (one min/max column per pixel of the
// track), the bar shows the whole song instead of the bare track: the
// columns before the marked part in "Played", the marked part in
// "Marked", the rest in "Wave", the start in "StartMark" and the position
// in "Position" (colours), "OverviewInset" (scaled) above and below.

#include "audio/WaveformScan.h"
#include "pelmo/ui/Control.h"

#include <algorithm>
#include <vector>

namespace tonaro {

class ControlPositionBar final : public pelmo::Control {
public:
    ControlPositionBar(pelmo::Container& owner, std::u16string_view name);

    // Both clamped to 0..1; repaints only when either changes.
    void set_range(double from, double to);
    // The range a .. b of `length` (0, 0 when length is 0 or less).
    void set_positions(double length, double a, double b);
    double from() const { return m_from; }
    double to() const { return m_to; }
    // The fraction of the track under a form x coordinate.
    double fraction_at(int x) const;
    // Columns the overview needs: one per pixel of the track.
    int columns() const { return std::max(0, inner_width()); }
    // The whole file's waveform (columns not yet worked out are empty);
    // none: the bare track.
    void set_overview(std::vector<WavePeak> columns);
    const std::vector<WavePeak>& overview() const { return m_overview; }

    void paint(pelmo::platform::DeviceContext& dc, const pelmo::Rect& dirty) override;
    void on_primary_down(pelmo::Point point, bool double_click) override;
    void on_pointer_move(pelmo::Point point) override;
    void on_primary_up(pelmo::Point point, bool double_click) override;
    void reload() override;

private:
    void read_bar_properties();
    void paint_overview(pelmo::platform::DeviceContext& dc, const pelmo::Rect& dirty);
    int inner_width() const;
    int inner_height() const;

    pelmo::Picture m_middle;
    pelmo::Picture m_left;
    pelmo::Picture m_right;
    pelmo::Point m_border_min {};
    pelmo::Point m_border_max {};
    int m_track_width { 0 };
    double m_from { 0 };
    double m_to { 0 };
    bool m_dragging { false };
    std::vector<WavePeak> m_overview;
    int m_overview_inset { 0 };
    pelmo::SkinColor m_wave { 169, 180, 190, 255 };
    pelmo::SkinColor m_played { 90, 101, 112, 255 };
    pelmo::SkinColor m_marked { 255, 122, 26, 255 };
    pelmo::SkinColor m_start_colour { 53, 196, 106, 255 };
    pelmo::SkinColor m_position_colour { 242, 245, 247, 255 };
};

}
