#pragma once
// The About form of the dialogs skin. Its close button (a soft key on a
// smartphone), Enter and Esc (the smartphone's Back) close it. A close from
// outside (the desktop window's close box) only closes it, as it always did.

#include "app/forms/AppDialog.h"

namespace tonaro {

class FormAbout final : public AppDialog {
public:
    FormAbout(pelmo::Form& owner, pelmo::Properties& dialogs_skin);

protected:
    bool on_enter() override
    {
        finish();
        return true;
    }
};

}
