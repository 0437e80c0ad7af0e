#pragma once
// The platform message box: a small modal window of the dialog class
// "#32770" titled with the caption, showing the text and an OK button.
// It runs its own message loop (so timers and posted work go on) until OK
// is tapped or Enter or Esc is pressed; its owner is disabled meanwhile.

#include <cstdint>
#include <string_view>

#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

enum : uint32_t {
    MB_OK = 0x00,
    MB_ICONERROR = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// The platform's dialog-box class.
inline constexpr std::u16string_view dialog_class_name = u"#32770";

// Returns IDOK (1) once answered; 0 when the box could not be shown.
int message_box(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type);

// Makes the fatal error report show its box over the active window. On a
// headless screen nobody can answer, so the report only logs; a report from
// another thread than the user-interface thread shows no box either.
void install_fatal_error_box();
// Who owns the fatal error report's box (the running modal form's window);
// without one, the active window does.
using FatalErrorOwner = WindowHandle (*)();
void set_fatal_error_owner(FatalErrorOwner owner);

}
