#pragma once
// The main-menu control a form places when it uses a menu bar ("MenuMain"):
// it registers with its form as the main menu, so that the form's menu
// manager builds and updates the bar, and never takes the focus. The bar
// itself is drawn by the shell in the bottom bar of the screen.

#include "pelmo/ui/Control.h"

namespace pelmo {

class ControlMenuMainImpl final : public Control {
public:
    ControlMenuMainImpl(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlMenuMainImpl() override;

    bool wants_focus() const override { return false; }
    bool contains_point(Point) const override { return false; }
};

}
