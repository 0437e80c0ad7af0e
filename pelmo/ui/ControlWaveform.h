#pragma once
// A waveform: the lowest and highest sample of each pixel column of a
// stretch of sound, with marks and the played position over it. The
// program hands it one column per pixel of the inner width (columns()) and
// places the marks and the position as fractions of the stretch; the
// control only draws.
//
// Skin properties: "Background" (picture under everything), "BorderMin" /
// "BorderMax" (insets of the drawn part), colours "Wave" (the sound not yet
// played), "Played" (the sound before the position; "Wave" when absent),
// "Position", "StartMark", "FinishMark", and "MarkWidth" (scaled, default
// 2). A skin without the control gives it size 0: it draws nothing and
// asks for no columns.
//
// A tap or a drag asks for a place: `value_requested` with the fraction of
// the stretch under the pen (the middle of its pixel column), on the press
// and on every move while the pen is down; the release asks once more,
// with is_dragging() already false, so the owner can tell the end.

#include "pelmo/ui/Control.h"

#include <cstdint>
#include <vector>

namespace pelmo {

class ControlWaveform : public Control {
public:
    // One pixel column; samples at 16-bit scale. low > high: no sound
    // there (not decoded, or past the file's end).
    struct Column {
        int16_t low { 1 };
        int16_t high { 0 };
    };
    // A mark or position that is not shown.
    static constexpr double none = -1.0;

    ControlWaveform(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    // The columns the waveform draws: its inner width (0 when it has no
    // room, as in a skin without it).
    int columns() const;
    // The columns of the stretch now shown; fewer or more than columns()
    // are spread over the width.
    void set_columns(std::vector<Column> columns);
    void clear();
    bool has_columns() const { return !m_columns.empty(); }
    const std::vector<Column>& column_data() const { return m_columns; }

    // Fractions of the stretch (0 = its start, 1 = its end); `none` (or
    // anything outside 0..1) hides it. Repaint only when a pixel moves.
    void set_position(double fraction);
    void set_marks(double start, double finish);
    double position_fraction() const { return m_position; }

    // The form x of a fraction of the stretch, and the drawn rectangle.
    int x_of(double fraction) const;
    Rect inner_rect() const;
    // The fraction of the stretch under a form x coordinate (0..1).
    double fraction_at(int x) const;
    // The pen is down on the waveform.
    bool is_dragging() const { return m_dragging; }

    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    void on_primary_down(Point point, bool double_click) override;
    void on_pointer_move(Point point) override;
    void on_primary_up(Point point, bool double_click) override;
    void reload() override;

private:
    void read_waveform_properties();
    // The pixel column a fraction lands on, or -1 when hidden.
    int pixel_of(double fraction) const;

    Picture m_background;
    Point m_border_min {};
    Point m_border_max {};
    SkinColor m_wave { 169, 180, 190, 255 };
    SkinColor m_played { 169, 180, 190, 255 };
    SkinColor m_position_colour { 242, 245, 247, 255 };
    SkinColor m_start_colour { 53, 196, 106, 255 };
    SkinColor m_finish_colour { 255, 90, 95, 255 };
    int m_mark_width { 2 };
    std::vector<Column> m_columns;
    double m_position { none };
    double m_start { none };
    double m_finish { none };
    bool m_dragging { false };
};

}
