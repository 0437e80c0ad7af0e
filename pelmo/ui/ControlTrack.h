#pragma once
// The base of value bars: a value in [0, 1] that the application sets, and
// pointer dragging that only reports the wanted value (`value_requested`);
// the application decides and calls set_value, which raises
// `pressed_changed`. Pictures "Background", "Track" and "TrackDisabled".

#include "pelmo/ui/Control.h"

namespace pelmo {

class ControlTrack : public Control {
public:
    ControlTrack(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    // Raises `value_requested` with the wanted value.
    virtual void report_value(double value);
    // Raises `pressed_changed`.
    virtual void on_value_set();
    // The value the point stands for.
    virtual double value_at(Point point) const = 0;

    // Clamped to [0, 1]; a change raises on_value_set and repaints.
    void set_value(double value);
    double value() const { return m_value; }
    bool is_dragging() const { return m_dragging; }

    void on_primary_down(Point point, bool double_click) override;
    void on_pointer_move(Point point) override;
    void on_primary_up(Point point, bool double_click) override;
    void reload() override;

protected:
    const Picture& background() const { return m_background; }
    const Picture& track() const { return m_track; }
    const Picture& track_disabled() const { return m_track_disabled; }

private:
    void read_track_properties();

    Picture m_background;
    Picture m_track;
    Picture m_track_disabled;
    double m_value { 0 };
    bool m_dragging { false };
};

}
