#pragma once
// A panel ("Auto.Panel"): a control that carries a whole skin section (its
// "FormTemplate") as an inner container laid out over the panel. Pointer,
// keys, text, timers, focus, visibility and enabled state reach the inner
// container; its events come back to the panel and go on to the panel's
// owner. The panel draws "Background" ("BackgroundFocus" while focused)
// under its controls.

#include <memory>

#include "pelmo/ui/Container.h"
#include "pelmo/ui/Control.h"

namespace pelmo {

class ControlPanel : public Control {
public:
    ControlPanel(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlPanel() override;

    Container& container() { return *m_container; }
    const Container& container() const { return *m_container; }

    bool on_form_activated() override;
    void on_focus_gained() override;
    void on_focus_lost(Control* next) override;
    void on_visible_changed(bool visible) override;
    bool wants_gesture(Point point) const override;
    void on_enabled_changed(bool enabled) override;
    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool contains_point(Point point) const override;
    void on_pointer_move(Point point) override;
    void on_pointer_leave(Control* next) override;
    void on_primary_down(Point point, bool double_click) override;
    void on_primary_up(Point point, bool double_click) override;
    void on_context_down(Point point, bool double_click) override;
    void on_context_up(Point point, bool double_click) override;
    void on_secondary_down(Point point, bool double_click) override;
    void on_secondary_up(Point point, bool double_click) override;
    void reserved_pointer(Point point, intptr_t value) override;
    bool on_wheel(Point point, int notches) override;
    bool on_text(std::u16string_view text) override;
    bool on_keydown(Key key) override;
    bool on_keyup(Key key) override;
    void on_timer(TimerId id) override;
    void set_rect(Point position, Size size) override;
    Size get_min_size() const override;
    void reload() override;

protected:
    const Picture& background() const { return m_background; }
    // Paints the background and the inner container, without the focus
    // picture (for panels that draw more on top).
    void paint_panel(platform::DeviceContext& dc, const Rect& dirty);

private:
    void read_backgrounds();

    std::unique_ptr<Container> m_container;
    Picture m_background;
    Picture m_background_focus;
};

}
