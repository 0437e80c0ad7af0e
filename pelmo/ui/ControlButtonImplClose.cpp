/*
 * Closing a form from a button: the click writes a log line, then posts the close message to the
 * form's window so the form handles it later; without a form only the log line is written.
 */
#include "pelmo/ui/ControlButtonImplClose.h"

#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

void post_form_close(ControlButtonBase& button, std::u16string_view log_text)
{
    log() << log_text << u"\n";
    if (Form* form = button.form())
        platform::post_message(form->window(), platform::WM_CLOSE, 0, 0);
}

void ControlButtonImplClose::on_click()
{
    post_form_close(button(), u"ControlButtonImplClosePocket WM_CLOSE sent");
}

}
