#pragma once
// A check box: a button with a checked state, a second set of six looks
// ("Checked" before each look name) and a text for each state. Every click
// toggles the state before the click event.

#include "pelmo/ui/ControlButtonBase.h"

namespace pelmo {

class ControlCheckBox : public ControlButtonBase {
public:
    ControlCheckBox(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    virtual void set_checked(bool checked);
    // Raises `checked_changed`.
    virtual void on_checked_changed();
    // Sets the text shown in one state, then shows the current state's text.
    virtual void set_state_text(std::u16string_view text, bool checked);

    bool is_checked() const override { return m_checked; }
    // Sets both states' texts.
    void set_text(std::u16string_view text) override;
    void activate(platform::Point point) override;
    const Looks& current_looks() const override;
    void set_want_focus(bool want) override;
    void reload() override;

private:
    void read_check_box_properties();
    void rebuild_action();
    void show_state_text();

    std::u16string m_unchecked_text;
    std::u16string m_checked_text;
    bool m_checked { false };
    Looks m_checked_looks;
};

}
