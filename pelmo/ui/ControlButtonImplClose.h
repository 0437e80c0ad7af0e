#pragma once
// The close action: a click closes the button's form (through the window's
// close message, so the form may still refuse).

#include "pelmo/ui/ControlButtonImpl.h"

namespace pelmo {

class ControlButtonImplClose final : public ControlButtonImpl {
public:
    ControlButtonImplClose(ControlButtonBase& button, bool drawn, bool focusable)
        : ControlButtonImpl(button, drawn, focusable)
    {
    }
    void on_click() override;
};

// Posts the close message to the button's form window, with a log line
// naming who sent it.
void post_form_close(ControlButtonBase& button, std::u16string_view log_text);

}
