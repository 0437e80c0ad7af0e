#pragma once
// The framework's button: a ControlButtonBase whose action object comes
// from the action factory (ButtonAction.h). What "Auto.Button" creates and
// what the application uses for ordinary buttons. The action is rebuilt
// when the button's wish for the focus changes or the skin reloads, since
// the choice depends on both.

#include "pelmo/ui/ControlButtonBase.h"

namespace pelmo {

class ControlButton : public ControlButtonBase {
public:
    ControlButton(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    void set_want_focus(bool want) override;
    void reload() override;

protected:
    void rebuild_action();
};

}
