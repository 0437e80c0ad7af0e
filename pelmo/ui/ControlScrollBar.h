#pragma once
// A scroll bar: a panel of five part buttons (the min and max arrows, the
// page zones before and after the thumb, the thumb) over an integer range
// [min, max] with a page size: the value runs from min to max - page. The
// parts' looks come from the skin kinds named by "KindMin", "KindMax",
// "KindSpace" and "KindTrack"; "Vertical", "MinButtonSize" and
// "MaxButtonSize" shape the bar. "Min", "Max" and "Page" belong to the code.
//
// The thumb keeps its picture's length and travels the free length between
// the arrows: at min it touches the min arrow, at max - page the max arrow.

#include <array>
#include <memory>

#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ScrollBarPart.h"

namespace pelmo {

class ControlScrollBar : public ControlPanel {
public:
    ControlScrollBar(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlScrollBar() override;

    // Raises `scroll_changed`.
    virtual void on_value_changed();

    void set_range(int min, int max);
    void set_page(int page);
    void set_line(int line);
    void set_value(int value);
    // The thumb's top (left) edge is moved to the point: the value follows.
    void drag_thumb(Point thumb_origin);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int page() const { return m_page; }
    int line() const { return m_line; }
    int value() const { return m_value; }
    bool is_vertical() const { return m_vertical; }
    const ScrollBarPart& part(ScrollBarPart::Role role) const { return *m_parts[size_t(role)]; }

    // Clicks and presses of the parts stay inside the bar.
    bool clicked(Control& sender) override;
    bool pressed_changed(Control& sender) override;
    void set_rect(Point position, Size size) override;
    void reload() override;

private:
    void read_bar_properties();
    void create_parts();
    // Limits max, page and value; reports a changed value; lays the parts out
    // when the value changed or when forced.
    void apply(int value, bool force_layout);
    void lay_out_parts();
    int thumb_length() const;
    int bar_length() const;
    bool is_part(const Control& control) const;

    bool m_vertical { true };
    int m_min_button_size { 0 };
    int m_max_button_size { 0 };
    std::u16string m_kind_min, m_kind_max, m_kind_space, m_kind_track;
    int m_min { 0 };
    int m_max { 0 };
    int m_page { 1 };
    int m_line { 1 };
    int m_value { 0 };
    std::array<std::unique_ptr<ScrollBarPart>, 5> m_parts;
};

}
