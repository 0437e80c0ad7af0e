#pragma once
// The title action: the button is not shown; its text is the form window's
// title, set at creation and whenever the text changes. On a smartphone the
// shell's title bar is told to show the new title.

#include "pelmo/ui/ControlButtonImpl.h"

namespace pelmo {

class ControlButtonImplTitle final : public ControlButtonImpl {
public:
    explicit ControlButtonImplTitle(ControlButtonBase& button);
    void on_text_changed(std::u16string_view text) override;
};

}
