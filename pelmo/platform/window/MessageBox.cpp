/*
 * Shows a modal message box as a pop-up window of the dialog class and runs its own message loop
 * until the box is answered or closed. box_proc finds the box's state through the window data; it
 * paints the caption, the wrapped lines and one OK button. Any of Enter, Space, Esc, IDOK,
 * IDCANCEL, WM_CLOSE or a click released on the button ends the loop. The owner's top-level window
 * is disabled while the box runs and enabled again afterwards. fatal_box puts up such a box for
 * fatal errors once installed.
 */
#include "pelmo/platform/window/MessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Palette.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/ModalLoop.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

namespace {

// Lives on message_box's stack while the window data points to it; the pointer is cleared before
// the window is destroyed.
struct BoxState {
    std::u16string caption;
    std::vector<std::u16string> lines;
    FontHandle font { nullptr };
    int line_height { 16 };
    int caption_height { 20 };
    Rect ok {};
    bool pressed { false };
    bool done { false };
};

FontHandle box_font()
{
    // Created once, sized from the top bar: with work.top 26, the height is -(26*11/26) = -11;
    // with work.top 0, bar becomes 20, which gives 8, raised to 10.
    static FontHandle font = [] {
        LogFont description;
        int bar = std::max(20, screen_work_area().top);
        description.height = -std::max(10, bar * 11 / 26);
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

// Breaks the text at line ends and, where a line is too wide, between words.
std::vector<std::u16string> wrap(std::u16string_view text, FontHandle font, int width)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        std::u16string_view paragraph
            = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        std::u16string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t space = paragraph.find(u' ', at);
            size_t word_end = space == std::u16string_view::npos ? paragraph.size() : space;
            std::u16string candidate = line.empty()
                ? std::u16string(paragraph.substr(at, word_end - at))
                : line + u" " + std::u16string(paragraph.substr(at, word_end - at));
            if (!line.empty() && text_extent(font, candidate).width > width) {
                lines.push_back(line);
                line = std::u16string(paragraph.substr(at, word_end - at));
            } else {
                line = candidate;
            }
            // Skips the space; after the last word this passes the paragraph's end and ends the
            // loop.
            at = word_end + 1;
        }
        lines.push_back(line);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The platform's palette, as the menus and the edit field use it.
using namespace palette;

// Paints back to front: the surface, the caption bar and its text, the lines from half a line
// under the caption, the button with its edges, then the box's outer edges.
void paint(WindowHandle window, BoxState& box)
{
    PaintStruct ps;
    begin_paint(window, ps);
    DeviceContext& dc = ps.dc;
    Rect client = get_client_rect(window);
    fill_rect(dc, client, surface_color);
    Rect caption { 0, 0, client.right, box.caption_height };
    fill_rect(dc, caption, caption_color);
    dc.select_font(box.font);
    dc.set_background_mode(TRANSPARENT);
    dc.set_text_color(text_color);
    Rect caption_text = caption;
    caption_text.left += 6;
    draw_text(dc, box.caption, caption_text,
        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.set_text_color(text_color);
    int y = box.caption_height + box.line_height / 2;
    for (const std::u16string& line : box.lines) {
        Rect r { 8, y, client.right - 8, y + box.line_height };
        draw_text(dc, line, r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        y += box.line_height;
    }
    fill_rect(dc, box.ok, box.pressed ? accent_color : raised_color);
    const Color edge = edge_color;
    draw_line(dc, { box.ok.left, box.ok.top }, { box.ok.right, box.ok.top }, edge);
    draw_line(dc, { box.ok.left, box.ok.bottom - 1 }, { box.ok.right, box.ok.bottom - 1 }, edge);
    draw_line(dc, { box.ok.left, box.ok.top }, { box.ok.left, box.ok.bottom }, edge);
    draw_line(dc, { box.ok.right - 1, box.ok.top }, { box.ok.right - 1, box.ok.bottom }, edge);
    dc.set_text_color(box.pressed ? on_accent_color : text_color);
    Rect ok = box.ok;
    draw_text(dc, u"OK", ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Keep the border of the box visible on any background.
    draw_line(dc, { 0, client.bottom - 1 }, { client.right, client.bottom - 1 }, edge);
    draw_line(dc, { 0, 0 }, { 0, client.bottom }, edge);
    draw_line(dc, { client.right - 1, 0 }, { client.right - 1, client.bottom }, edge);
    end_paint(window, ps);
}

intptr_t box_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // Before set_window_data and after it is cleared, messages go to the default procedure.
    auto* box = static_cast<BoxState*>(get_window_data(window));
    if (!box)
        return default_window_proc(window, message, wparam, lparam);
    switch (message) {
    case WM_PAINT:
        paint(window, *box);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
        // Its one button answers Enter and Space as a focused button does,
        // and Esc (the smartphone's Back) as a dialog's cancel does.
        if (wparam == VK_RETURN || wparam == VK_SPACE || wparam == VK_ESCAPE)
            box->done = true;
        return 0;
    case WM_COMMAND:
        if (low_word(wparam) == IDOK || low_word(wparam) == IDCANCEL)
            box->done = true;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Capture makes sure the release arrives even off the button; the box is answered only
        // when that release lands on the button.
        if (box->ok.contains(point_from_lparam(lparam))) {
            box->pressed = true;
            set_capture(window);
            invalidate_rect(window, &box->ok, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (box->pressed) {
            box->pressed = false;
            release_capture();
            invalidate_rect(window, &box->ok, false);
            if (box->ok.contains(point_from_lparam(lparam)))
                box->done = true;
        }
        return 0;
    case WM_CLOSE:
        // WM_CLOSE only ends the loop; message_box destroys the window afterwards.
        box->done = true;
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}

FatalErrorOwner g_fatal_owner = nullptr;

// Shown only on the user-interface thread with a screen; the owner comes from the registered
// callback, else the active window.
void fatal_box(std::u16string_view message, std::u16string_view place)
{
    if (screen_is_headless() || ui_thread() != current_thread_id())
        return;
    WindowHandle owner = g_fatal_owner ? g_fatal_owner() : get_active_window();
    message_box(owner, message, place, MB_OK | MB_ICONERROR);
}

}

int message_box(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type)
{
    log() << u"MessageBox caption=" << caption << u" text=" << text << u" type=" << type << u"\n";
    if (!open_screen())
        return 0;
    register_class({ std::u16string(dialog_class_name), CS_DBLCLKS, box_proc });

    BoxState box;
    box.caption = caption;
    box.font = box_font();
    box.line_height = std::max(12, font_line_height(box.font));
    box.caption_height = box.line_height + 8;
    Rect work = screen_work_area();
    // With a 240-pixel work area the width is 240 - 20 = 220, leaving 204 for text; with a line
    // height of 14, the button is 26 high and max(52, 55) = 55 wide.
    int width = work.width() - std::max(8, work.width() / 12);
    box.lines = wrap(text, box.font, width - 16);
    int button_height = box.line_height + 12;
    int button_width = std::max(button_height * 2, width / 4);
    // Two lines at height 14 give 22 + 7 + 28 + 7 + 26 + 10 = 100, and the button then sits at
    // (82, 66).
    int height = box.caption_height + box.line_height / 2 + int(box.lines.size()) * box.line_height
        + box.line_height / 2 + button_height + 10;
    // Clamped to the work area; lines that do not fit are cut off at the bottom.
    height = std::min(height, work.height());
    box.ok = Rect::from_size({ (width - button_width) / 2, height - button_height - 8 },
        { button_width, button_height });

    WindowHandle top_owner = owner ? detail::top_level_of(owner) : nullptr;
    WindowHandle window
        = create_window(dialog_class_name, caption, WS_POPUP, work.left + (work.width() - width) / 2,
            work.top + (work.height() - height) / 2, width, height, top_owner);
    if (!window)
        return 0;
    set_window_data(window, &box);
    set_ok_button(window, true);
    // A disabled owner gets no pointer or key input, since the input targets refuse disabled
    // windows.
    bool owner_was_enabled = top_owner && is_window_enabled(top_owner);
    if (owner_was_enabled)
        enable_window(top_owner, false);
    show_window(window, SW_SHOW);
    set_focus(window);

    const ModalLoop loop;
    Message message;
    while (!box.done && is_window(window)) {
        if (!get_message(message)) {
            // The quit message ends the box and goes on to the outer loop.
            post_quit_message(int(message.wparam));
            break;
        }
        translate_message(message);
        dispatch_message(message);
    }

    // The owner is enabled again before the box is destroyed, and it is brought forward only when
    // it still exists and is visible.
    if (owner_was_enabled && is_window(top_owner))
        enable_window(top_owner, true);
    if (is_window(window)) {
        set_window_data(window, nullptr);
        destroy_window(window);
    }
    if (owner_was_enabled && is_window(top_owner) && is_window_visible(top_owner))
        set_foreground_window(top_owner);
    log() << u"MessageBox answered caption=" << caption << u"\n";
    // Every answer is IDOK, whatever ended the box; 0 only when there was no screen or no window.
    return IDOK;
}

void set_fatal_error_owner(FatalErrorOwner owner) { g_fatal_owner = owner; }

// From now on fatal errors show this box.
void install_fatal_error_box() { pelmo::set_fatal_error_box(fatal_box); }

}
