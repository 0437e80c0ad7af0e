#pragma once
// A scroll area: a panel that places one content control inside its
// borders and shows a vertical and a horizontal scroll bar (skin kinds
// "KindScroll" and "KindHScroll") only when the content does not fit.
// "ScrollWidth"/"ScrollHeight" are the bars' thicknesses, "BorderMin"/
// "BorderMax" the content insets, "ScrollBorderMin"/"ScrollBorderMax" the
// bars' insets.

#include <memory>

#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ControlScrollBar.h"

namespace pelmo {

class ControlScrollArea : public ControlPanel {
public:
    ControlScrollArea(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlScrollArea() override;

    // Lays the content out for a content of `content_size` and shows the
    // bars it needs; the area keeps doing so when it is resized.
    void place_content(Control* content, Size content_size);

    ControlScrollBar& vertical_bar() { return *m_vertical; }
    ControlScrollBar& horizontal_bar() { return *m_horizontal; }
    const ControlScrollBar& vertical_bar() const { return *m_vertical; }
    const ControlScrollBar& horizontal_bar() const { return *m_horizontal; }
    Rect content_rect() const { return m_content_rect; }
    Point border_min() const { return m_border_min; }
    Point border_max() const { return m_border_max; }

    void set_rect(Point position, Size size) override;
    void reload() override;
    // What the content does not take scrolls the area: three lines a
    // notch, vertically where it scrolls so, else horizontally.
    bool on_wheel(Point point, int notches) override;

private:
    void read_area_properties();

    std::unique_ptr<ControlScrollBar> m_vertical;
    std::unique_ptr<ControlScrollBar> m_horizontal;
    int m_scroll_width { 0 };
    int m_scroll_height { 0 };
    Point m_border_min {};
    Point m_border_max {};
    Point m_scroll_border_min {};
    Point m_scroll_border_max {};
    Rect m_content_rect {};
    Control* m_content { nullptr };
    Size m_content_size {};
};

}
