#pragma once
// The OK registration action: the platform OK button clicks this button.

#include "pelmo/ui/ControlButtonImpl.h"
#include "pelmo/ui/OkButtonRegistration.h"

namespace pelmo {

class ControlButtonImplOK final : public ControlButtonImpl {
public:
    ControlButtonImplOK(ControlButtonBase& button, bool drawn, bool focusable)
        : ControlButtonImpl(button, drawn, focusable)
        , m_registration(button, drawn)
    {
    }

private:
    OkButtonRegistration m_registration;
};

}
