/*
 * Implements the EDIT window class. Each window owns an EditState, created on WM_CREATE and
 * deleted on WM_DESTROY, that wraps a LineEditing model along with scroll, focus, drag and display
 * settings. Keys, characters, pen input and the EM_ and clipboard messages change the model. Then
 * edited() or move_caret() rebuild the cached widths, restart the caret blink and scroll the caret
 * into view before repainting. paint() draws only from that state, using widths[] to place the
 * text, the selection band and the caret. Text changes are copied into the window's title and
 * reported to the parent as EN_CHANGE.
 */
#include "pelmo/platform/window/EditWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Palette.h"
#include "pelmo/platform/window/Clipboard.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/SystemClasses.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/LineEditing.h"

namespace pelmo::platform {

namespace {

// Each tick of this timer flips the caret, so one on-off cycle takes a second.
constexpr uintptr_t blink_timer = 1;
constexpr uint32_t blink_milliseconds = 500;

// The platform's palette: the field on its surface, the accent for the
// focus and the selection; a lighter edge and a dimmer read-only text
// of its own.
using namespace palette;
constexpr Color field_edge_color = rgb(0x5A, 0x65, 0x70);
constexpr Color readonly_text_color = rgb(0xA9, 0xB4, 0xBE);

// Stored as the window's data: the window owns it from WM_CREATE until WM_DESTROY deletes it.
struct EditState {
    LineEditing line; // the text, caret and selection
    int scroll { 0 }; // pixels of text hidden at the left
    bool caret_on { false };
    bool focused { false };
    bool dragging { false };
    bool readonly { false };
    // Shown in place of every character; when nonzero it also blocks copy and cut.
    char16_t password { 0 };
    FontHandle font { nullptr };
    // Holds one entry per UTF-16 unit plus one. It must be rebuilt by measure() after any change
    // of text, font or mask, because caret placement, hit tests and painting index it directly.
    std::vector<int> widths; // widths[i]: width of the first i characters as shown
};

EditState* state_of(WindowHandle window) { return static_cast<EditState*>(get_window_data(window)); }

FontHandle font_of(const EditState& edit)
{
    if (edit.font)
        return edit.font;
    // Built once, on first use, with the scale of that moment, and shared by every edit that has
    // no font of its own.
    static FontHandle font = [] {
        LogFont description;
        description.height = -13 * menu_scale();
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

int inset() { return 4 * menu_scale(); }

std::u16string shown_text(const EditState& edit)
{
    // One mask character per UTF-16 unit, so a surrogate pair shows as two.
    return edit.password ? std::u16string(edit.line.text().size(), edit.password) : edit.line.text();
}

void measure(EditState& edit)
{
    // Each prefix is measured whole rather than as a sum of characters, so the widths match the
    // drawn run; this costs one measurement per unit.
    std::u16string shown = shown_text(edit);
    edit.widths.assign(shown.size() + 1, 0);
    FontHandle font = font_of(edit);
    for (size_t i = 1; i <= shown.size(); ++i)
        edit.widths[i] = text_extent(font, std::u16string_view(shown).substr(0, i)).width;
}

size_t selection_start(const EditState& edit) { return edit.line.selection_start(); }
size_t selection_end(const EditState& edit) { return edit.line.selection_end(); }

// Keeps the caret inside the field and no empty room at the right of a
// scrolled text.
void scroll_to_caret(WindowHandle window, EditState& edit)
{
    // The room is the client width less both insets and one pixel for the caret. Example with room
    // 200: text 300 wide, scroll 50 and caret at 280 give scroll 80. If the text then shrinks to
    // 150 with scroll 80, the first test sets scroll to 0.
    int room = get_client_rect(window).width() - 2 * inset() - 1;
    int whole = edit.widths.back();
    int caret = edit.widths[edit.line.caret()];
    if (whole - edit.scroll < room)
        edit.scroll = std::max(0, whole - room);
    // The caret tests run last, so keeping the caret visible wins over filling the right edge.
    if (caret - edit.scroll < 0)
        edit.scroll = caret;
    if (caret - edit.scroll > room)
        edit.scroll = caret - room;
}

void redraw(WindowHandle window, EditState& edit)
{
    scroll_to_caret(window, edit);
    // No erase is asked for: WM_ERASEBKGND is answered as handled, and paint fills the whole
    // client.
    invalidate_rect(window, nullptr, false);
}

void restart_blink(WindowHandle window, EditState& edit)
{
    // Shows the caret at once after any move or edit; only a focused field runs the blink timer.
    edit.caret_on = edit.focused;
    if (edit.focused)
        set_timer(window, blink_timer, blink_milliseconds);
}

void notify_change(WindowHandle window)
{
    // The message is sent, not posted, so the parent sees the new text before the edit goes on; a
    // window with no parent notifies no one.
    WindowHandle parent = get_parent(window);
    if (parent)
        send_message(parent, WM_COMMAND, make_wparam(0, EN_CHANGE), reinterpret_cast<intptr_t>(window));
}

// After an edit of the model: the window text follows, and the parent is
// told when the text changed.
void edited(WindowHandle window, EditState& edit, bool changed)
{
    // The title is written directly, not through WM_SETTEXT, whose handler would call set_text on
    // the model again.
    if (detail::WindowState* w = detail::find(window))
        w->title = edit.line.text();
    // The widths must be rebuilt before redraw, because scroll_to_caret reads them.
    measure(edit);
    restart_blink(window, edit);
    redraw(window, edit);
    if (changed)
        notify_change(window);
}

void replace_selection(WindowHandle window, EditState& edit, std::u16string_view insert)
{
    edited(window, edit, edit.line.replace_selection(insert));
}

size_t hit_index(WindowHandle window, const EditState& edit, int x)
{
    // The click's offset into the whole text, in the same coordinates as widths[].
    int a = x - inset() + edit.scroll;
    if (a < 0)
        return 0;
    // A surrogate pair is one character.
    const size_t n = edit.line.text().size();
    for (size_t i = 0; i < n; i = edit.line.next_character(i)) {
        // A click lands before a character when it falls in that character's left half. Example
        // with widths 0, 8, 16: a=3 gives 0, a=5 gives 1 (the midpoint is 4), and a=13 gives 2.
        if (a < (edit.widths[i] + edit.widths[edit.line.next_character(i)]) / 2)
            return i;
    }
    return n;
}

void copy(const EditState& edit)
{
    // A password field, or an empty selection, leaves the clipboard as it was.
    if (edit.password || !edit.line.has_selection())
        return;
    set_clipboard_text(edit.line.selected_text());
}

void paste(WindowHandle window, EditState& edit)
{
    if (edit.readonly)
        return;
    std::optional<std::u16string> text = get_clipboard_text();
    if (!text)
        return;
    replace_selection(window, edit, LineEditing::one_line(*text));
}

void move_caret(WindowHandle window, EditState& edit, size_t to, bool extend)
{
    edit.line.move_caret(to, extend);
    restart_blink(window, edit);
    redraw(window, edit);
}

void key_down(WindowHandle window, EditState& edit, uint32_t key)
{
    bool shift = is_key_down(VK_SHIFT);
    bool ctrl = is_key_down(VK_CONTROL);
    switch (key) {
    case VK_LEFT: {
        const LineEditing& line = edit.line;
        // Without Shift or Ctrl, Left collapses a selection to its start instead of moving the
        // caret; with Shift the selection extends.
        if (!shift && !ctrl && line.has_selection())
            move_caret(window, edit, line.selection_start(), false);
        else
            move_caret(window, edit, ctrl ? line.previous_word() : line.previous_character(line.caret()),
                shift);
        break;
    }
    case VK_RIGHT: {
        const LineEditing& line = edit.line;
        if (!shift && !ctrl && line.has_selection())
            move_caret(window, edit, line.selection_end(), false);
        else
            move_caret(window, edit, ctrl ? line.next_word() : line.next_character(line.caret()), shift);
        break;
    }
    case VK_HOME:
        move_caret(window, edit, 0, shift);
        break;
    case VK_END:
        move_caret(window, edit, edit.line.text().size(), shift);
        break;
    case VK_DELETE:
        if (!edit.readonly)
            edited(window, edit, edit.line.erase_after());
        break;
    case 'A':
        if (ctrl) {
            edit.line.select_all();
            // select_all sets the anchor. Moving the caret to the end with extend keeps the whole
            // text selected and scrolls to the end.
            move_caret(window, edit, edit.line.text().size(), true);
        }
        break;
    case 'C':
        if (ctrl)
            copy(edit);
        break;
    case 'X':
        if (ctrl && !edit.readonly && !edit.password) {
            copy(edit);
            replace_selection(window, edit, u"");
        }
        break;
    case 'V':
        if (ctrl)
            paste(window, edit);
        break;
    default:
        break;
    }
}

void character(WindowHandle window, EditState& edit, char16_t c)
{
    if (edit.readonly || edit.dragging)
        return;
    // Backspace arrives as WM_CHAR 0x08 and erases before the caret.
    if (c == 0x08) {
        edited(window, edit, edit.line.erase_before());
        return;
    }
    // Other control characters, Enter and Tab among them, and DEL are not inserted.
    if (c < 32 || c == 0x7F)
        return;
    // Characters come one UTF-16 unit at a time: the model holds a high
    // surrogate back until its low half arrives.
    edited(window, edit, edit.line.type(std::u16string_view(&c, 1)));
}

void select_word(WindowHandle window, EditState& edit, size_t at)
{
    // The word's bounds become anchor and caret, leaving the caret at the word's end.
    auto [start, end] = edit.line.word_at(at);
    edit.line.move_caret(start, false);
    move_caret(window, edit, end, true);
}

void paint(WindowHandle window, EditState& edit)
{
    PaintStruct ps;
    begin_paint(window, ps);
    DeviceContext& dc = ps.dc;
    Rect client = get_client_rect(window);
    int scale = menu_scale();
    // The edge colour fills the client, then the accent when focused, then the surface inset by
    // the ring. This leaves a 1-scale edge, or a 2-scale accent ring when focused.
    fill_rect(dc, client, field_edge_color);
    int ring = edit.focused ? 2 * scale : scale;
    if (edit.focused)
        fill_rect(dc, client, accent_color);
    Rect inner { client.left + ring, client.top + ring, client.right - ring, client.bottom - ring };
    fill_rect(dc, inner, surface_color);

    FontHandle font = font_of(edit);
    int line = font_line_height(font);
    int x0 = inset() - edit.scroll;
    // The text is centred vertically: a 24-pixel client with a 13-pixel line starts at 5.
    int top = (client.height() - line) / 2;
    Rect text_area { inset(), client.top + ring, client.right - inset(), client.bottom - ring };
    std::u16string shown = shown_text(edit);
    // The clip keeps scrolled text inside the margins, so the draws can pass DT_NOCLIP.
    dc.intersect_clip(text_area);
    dc.select_font(font);
    dc.set_background_mode(TRANSPARENT);
    dc.set_text_color(edit.readonly ? readonly_text_color : text_color);
    Rect whole { x0, top, x0 + edit.widths.back() + 1, top + line };
    draw_text(dc, shown, whole, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    size_t start = selection_start(edit), end = selection_end(edit);
    if (edit.focused && start != end) {
        // The band is filled over the drawn text, then the selected slice is drawn again at the
        // same x in the contrast colour, so it lines up with the rest.
        Rect band { x0 + edit.widths[start], top, x0 + edit.widths[end], top + line };
        fill_rect(dc, band, accent_color);
        dc.set_text_color(on_accent_color);
        Rect piece { band.left, top, band.right + 1, top + line };
        draw_text(dc, std::u16string_view(shown).substr(start, end - start), piece,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    // The caret is hidden during a drag and is drawn at least one pixel wide.
    if (edit.focused && edit.caret_on && !edit.dragging) {
        int cx = x0 + edit.widths[edit.line.caret()];
        fill_rect(dc, { cx, top, cx + std::max(1, scale), top + line }, text_color);
    }
    end_paint(window, ps);
}

intptr_t edit_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // The data is null before WM_CREATE and after WM_DESTROY; such messages go to the default
    // procedure.
    EditState* edit = state_of(window);
    if (message == WM_CREATE) {
        edit = new EditState;
        edit->line.set_text(get_window_text(window));
        measure(*edit);
        set_window_data(window, edit);
        return 0;
    }
    if (!edit)
        return default_window_proc(window, message, wparam, lparam);
    switch (message) {
    case WM_DESTROY:
        // The data is detached before the delete, so no later message reaches freed state.
        set_window_data(window, nullptr);
        delete edit;
        return 0;
    case WM_PAINT:
        paint(window, *edit);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        redraw(window, *edit);
        return 0;
    case WM_SETFOCUS:
        edit->focused = true;
        restart_blink(window, *edit);
        redraw(window, *edit);
        return 0;
    case WM_KILLFOCUS:
        edit->focused = false;
        edit->caret_on = false;
        kill_timer(window, blink_timer);
        redraw(window, *edit);
        return 0;
    case WM_TIMER:
        if (wparam == blink_timer) {
            edit->caret_on = !edit->caret_on;
            invalidate_rect(window, nullptr, false);
        }
        return 0;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const std::u16string_view*>(lparam);
        // A null lparam clears the text. The default procedure stores the title, then the model
        // takes the same text; EN_CHANGE follows only when set_text reports a change.
        std::u16string next = text ? std::u16string(*text) : std::u16string();
        default_window_proc(window, message, wparam, lparam);
        bool changed = edit->line.set_text(next);
        measure(*edit);
        redraw(window, *edit);
        if (changed)
            notify_change(window);
        return 1;
    }
    case WM_SETFONT:
        // A null handle falls back to the shared default font in font_of; the widths depend on the
        // font, so they are measured again.
        edit->font = reinterpret_cast<FontHandle>(wparam);
        measure(*edit);
        redraw(window, *edit);
        return 0;
    case WM_KEYDOWN:
        key_down(window, *edit, uint32_t(wparam));
        return 0;
    case WM_CHAR:
        character(window, *edit, char16_t(wparam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A tap takes the focus first, so the caret and the selection are shown.
        if (get_focus() != window)
            set_focus(window);
        Point p = point_from_lparam(lparam);
        size_t at = hit_index(window, *edit, p.x);
        if (message == WM_LBUTTONDBLCLK) {
            select_word(window, *edit, at);
            return 0;
        }
        // A single tap starts a drag. The capture keeps moves coming while the pen is outside the
        // field, and Shift extends from the current anchor.
        edit->dragging = true;
        set_capture(window);
        move_caret(window, *edit, at, is_key_down(VK_SHIFT));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (edit->dragging)
            move_caret(window, *edit, hit_index(window, *edit, point_from_lparam(lparam).x), true);
        return 0;
    case WM_LBUTTONUP:
        if (edit->dragging) {
            edit->dragging = false;
            if (get_capture() == window)
                release_capture();
            restart_blink(window, *edit);
            redraw(window, *edit);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends the drag without a redraw; the caret comes back at the next
        // blink tick.
        edit->dragging = false;
        return 0;
    case EM_GETSEL:
        // Start in the low 16 bits, end in the high: a selection from 2 to 5 returns 0x00050002.
        return intptr_t(selection_start(*edit) | (selection_end(*edit) << 16));
    case EM_SETSEL: {
        size_t n = edit->line.text().size();
        // A negative lparam means the end of the text, so EM_SETSEL 0, -1 selects everything.
        edit->line.set_selection(size_t(wparam), lparam < 0 ? n : size_t(lparam));
        redraw(window, *edit);
        return 0;
    }
    case EM_REPLACESEL:
        if (const auto* text = reinterpret_cast<const std::u16string_view*>(lparam))
            replace_selection(window, *edit, *text);
        return 0;
    case EM_SETREADONLY:
        // Read-only changes only the text colour, not the widths, so a repaint is enough.
        edit->readonly = wparam != 0;
        invalidate_rect(window, nullptr, false);
        return 1;
    case EM_SETPASSWORDCHAR:
        edit->password = char16_t(wparam);
        measure(*edit);
        redraw(window, *edit);
        return 0;
    case WM_COPY:
        copy(*edit);
        return 0;
    case WM_CUT:
        if (!edit->readonly && !edit->password && edit->line.has_selection()) {
            copy(*edit);
            replace_selection(window, *edit, u"");
        }
        return 0;
    case WM_PASTE:
        paste(window, *edit);
        return 0;
    case WM_CLEAR:
        if (!edit->readonly)
            replace_selection(window, *edit, u"");
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}

}

bool detail::register_system_class(std::u16string_view name)
{
    // Answers true for EDIT whatever register_class returns, and false for any other name.
    if (name != edit_class_name)
        return false;
    return register_class({ std::u16string(edit_class_name), CS_DBLCLKS, edit_proc }) || true;
}

}
