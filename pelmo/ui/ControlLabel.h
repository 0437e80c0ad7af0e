#pragma once
// A label ("Auto.Frame"): text on an optional background picture, with word
// wrap (lines also end at a line feed or at the marker backslash-n), an
// ellipsis for what does not fit, automatic size and alignments. Labels
// never take the pointer, nor the focus (a focused label would hold the
// keys that belong to the stage's button).

#include <string>
#include <vector>

#include "pelmo/ui/Control.h"
#include "pelmo/ui/Look.h"

namespace pelmo {

class ControlLabel : public Control {
public:
    ControlLabel(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    virtual void set_text(std::u16string_view text);
    const std::u16string& label_text() const { return m_text; }
    const std::vector<std::u16string>& lines() const { return m_lines; }
    // What the text needs with the borders (0 text size without AutoSize).
    Size content_size() const { return m_content_size; }
    bool wraps() const { return m_wrap; }

    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool contains_point(Point point) const override;
    bool wants_focus() const override { return false; }
    void set_rect(Point position, Size size) override;
    Size get_min_size() const override;
    void reload() override;

private:
    void read_label_properties();
    void lay_out_text();
    int inner_width() const;
    void paint_one_line(platform::DeviceContext& dc, SkinColor colour) const;
    void paint_lines(platform::DeviceContext& dc, SkinColor colour) const;

    Point m_border_min {};
    Point m_border_max {};
    Look m_normal;
    SkinColor m_disabled_colour { 0, 0, 0, 255 };
    int m_h_alignment { 1 };
    int m_v_alignment { 1 };
    Size m_content_size {};
    std::vector<std::u16string> m_lines;
    bool m_wrap { false };
    bool m_auto_size { false };
    bool m_ellipsis { false };
    std::u16string m_text;
};

}
