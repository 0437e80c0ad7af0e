#pragma once
// The platform's single-line edit window, class "EDIT" (always registered):
// a caret, a selection made with Shift and the arrows or with the pen (a
// double tap selects a word), typed characters (WM_CHAR, so any text the
// keyboard or an input method gives), Backspace and Delete, Home and End,
// Ctrl with the arrows by words, Ctrl+C/X/V/A, and a horizontal scroll that
// keeps the caret in view. The window text is the edit's text
// (set_window_text replaces it and puts the caret at the end).
//
// Every change of the text is told to the parent as WM_COMMAND with
// wparam = make_wparam(0, EN_CHANGE) and lparam = the edit window.

#include <cstdint>
#include <string_view>

#include "pelmo/platform/window/Window.h"

namespace pelmo::platform {

constexpr std::u16string_view edit_class_name = u"EDIT";

// Messages of the edit window (the platform's numbers).
enum : uint32_t {
    WM_SETFONT = 0x0030, // wparam: a FontHandle (null: the default)
    EM_GETSEL = 0x00B0, // returns start | end << 16
    EM_SETSEL = 0x00B1, // wparam start, lparam end (-1: the end)
    EM_REPLACESEL = 0x00C2, // lparam: const std::u16string_view*
    EM_SETPASSWORDCHAR = 0x00CC, // wparam: the character, 0 for none
    EM_SETREADONLY = 0x00CF, // wparam: bool
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
};

// The change notification (high word of WM_COMMAND's wparam).
enum : uint32_t { EN_CHANGE = 0x0300 };

// Edit styles.
enum : uint32_t { ES_AUTOHSCROLL = 0x0080 };

constexpr uintptr_t make_wparam(int low, int high)
{
    return uintptr_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}

}
