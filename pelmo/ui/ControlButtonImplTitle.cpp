/*
 * Keeps the form window's title equal to the button's text: the constructor applies the current
 * text once and each text change sets it again, and on a smartphone a message is also posted to a
 * window found by name.
 */
#include "pelmo/ui/ControlButtonImplTitle.h"

#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

// The smartphone shell's message that makes it re-read the title.
constexpr uint32_t shell_title_changed = platform::WM_USER;

}

ControlButtonImplTitle::ControlButtonImplTitle(ControlButtonBase& button)
    : ControlButtonImpl(button, false, false)
{
    on_text_changed(button.text());
}

void ControlButtonImplTitle::on_text_changed(std::u16string_view text)
{
    Form* form = button().form();
    if (!form)
        return;
    form->set_title(text);
    platform::WindowHandle window = form->window();
    // The window handle is used only in the log line; the named window is looked up on every
    // change and skipped if not found.
    if (!is_smartphone())
        return;
    log() << u"Setting gext of hwnd=" << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window))
          << u" to {" << text << u"\n";
    if (platform::WindowHandle tray = platform::find_window(u"tray", u"tray"))
        platform::post_message(tray, shell_title_changed, 4, 0);
}

}
