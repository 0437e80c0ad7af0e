#pragma once
// One of the five parts of a scroll bar: a button (its looks from the skin
// kind the bar names) that steps the bar when pressed and repeats while
// held, or, for the thumb, drags it. A press steps once at once; the part's
// form timer then ticks every 0.1 s and the steps repeat from the sixth
// tick on (about 0.6 s after the press), every tick, until the release.
// A page zone stops repeating once the thumb has reached the pointer.

#include "pelmo/ui/ControlButton.h"

namespace pelmo {

class ControlScrollBar;

class ScrollBarPart final : public ControlButton {
public:
    enum class Role { MinArrow, MaxArrow, PageBefore, PageAfter, Thumb };

    static constexpr double repeat_interval = 0.1;
    // Ticks that only count down before the first repeat.
    static constexpr int repeat_delay_ticks = 5;

    ScrollBarPart(ControlScrollBar& bar, Container& owner, Role role, std::u16string_view kind);

    Role role() const { return m_role; }
    // The length of the part's picture along the bar (the thumb's length).
    int picture_length(bool vertical) const;

    void on_primary_down(Point point, bool double_click) override;
    void on_pointer_move(Point point) override;
    void on_primary_up(Point point, bool double_click) override;
    void on_own_timer() override;

private:
    void step();

    ControlScrollBar& m_bar;
    Role m_role;
    int m_countdown { 0 };
    Point m_press_offset {};
    Point m_pointer {};
};

}
