/*
 * Shows a pop-up menu as a popup window that holds the pointer capture, and runs a nested message
 * loop until an entry is chosen or the menu is dismissed. track lays out one row per entry, sizes
 * and clamps the window inside the work area, and hangs a MenuState on the window's data. It then
 * loops over get_message, sending key-downs straight to the menu and dispatching everything else.
 * menu_proc reads that state for paint, pointer and key messages; choose either ends the loop with
 * a command or calls track again for a sub-menu, then takes the capture back. The MenuState lives
 * on track's stack, so the window data is cleared before the window is destroyed.
 */
#include "pelmo/platform/window/WindowPopupMenu.h"

#include <algorithm>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Palette.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/ModalLoop.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

namespace {

constexpr std::u16string_view menu_class = u"PelmoPopupMenu";
// Pixels between the window edge and the rows; a sub-menu opens this far inside the right edge.
constexpr int border = 2;

// The platform's palette: the accent marks the entry under the pen or keys.
using namespace palette;

// Shared by track and menu_proc through the window data. rows runs parallel to *entries, whose
// vector must outlive the loop; -1 in highlighted or pressed means no row.
struct MenuState {
    WindowHandle notify { nullptr }; // who is told before a sub-menu opens
    const std::vector<MenuEntry>* entries { nullptr };
    std::vector<Rect> rows;
    FontHandle font { nullptr };
    // Width of the left column for the check mark; arrow_room is the right column for the sub-menu
    // arrow.
    int check_room { 0 };
    int arrow_room { 0 };
    int highlighted { -1 };
    int pressed { -1 };
    // True while a sub-menu's track runs, so its taking the capture does not end this menu.
    bool nested_open { false };
    bool done { false };
    uint32_t result { 0 };
};

// Declared ahead because choose opens sub-menus by calling track recursively.
uint32_t track(WindowHandle owner, WindowHandle notify, const std::vector<MenuEntry>& entries,
    Point screen_point, uint32_t flags);

FontHandle menu_font()
{
    // Built once on the first call; a later change of scale keeps this first font.
    static FontHandle font = [] {
        LogFont description;
        description.height = -13 * menu_scale();
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

bool has_sub_menu(const MenuEntry& entry) { return !entry.entries.empty() || entry.popup; }

bool choosable(const MenuEntry& entry) { return entry.enabled && !entry.separator; }

// Index of the first row holding p (client coordinates); -1 over the border or outside the window.
int row_at(const MenuState& menu, Point p)
{
    for (size_t i = 0; i < menu.rows.size(); ++i) {
        if (menu.rows[i].contains(p))
            return int(i);
    }
    return -1;
}

// A one-pixel outline just inside r.
void frame(DeviceContext& dc, Rect r, Color color)
{
    fill_rect(dc, { r.left, r.top, r.right, r.top + 1 }, color);
    fill_rect(dc, { r.left, r.bottom - 1, r.right, r.bottom }, color);
    fill_rect(dc, { r.left, r.top, r.left + 1, r.bottom }, color);
    fill_rect(dc, { r.right - 1, r.top, r.right, r.bottom }, color);
}

void paint(WindowHandle window, MenuState& menu)
{
    PaintStruct ps;
    begin_paint(window, ps);
    DeviceContext& dc = ps.dc;
    Rect client = get_client_rect(window);
    fill_rect(dc, client, surface_color);
    frame(dc, client, edge_color);
    dc.select_font(menu.font);
    dc.set_background_mode(TRANSPARENT);
    for (size_t i = 0; i < menu.rows.size(); ++i) {
        const MenuEntry& entry = (*menu.entries)[i];
        Rect row = menu.rows[i];
        if (entry.separator) {
            // The line sits at the row's middle, inset by half the check column on each side and
            // menu_scale pixels thick.
            int y = (row.top + row.bottom) / 2;
            fill_rect(dc,
                { row.left + menu.check_room / 2, y, row.right - menu.check_room / 2, y + menu_scale() },
                edge_color);
            continue;
        }
        // Disabled rows stay unlit even when highlighted.
        bool lit = int(i) == menu.highlighted && choosable(entry);
        if (lit)
            fill_rect(dc, row, accent_color);
        dc.set_text_color(!entry.enabled ? disabled_color : lit ? on_accent_color : text_color);
        Rect text { row.left + menu.check_room, row.top, row.right - menu.arrow_room, row.bottom };
        draw_text(dc, entry.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (entry.checked) {
            Rect mark { row.left, row.top, row.left + menu.check_room, row.bottom };
            draw_text(dc, u"\u2713", mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (has_sub_menu(entry)) {
            Rect arrow { row.right - menu.arrow_room, row.top, row.right, row.bottom };
            draw_text(dc, u"\u25B8", arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    end_paint(window, ps);
}

// The entries of a menu object as they are now (after its owner filled it).
std::vector<MenuEntry> entries_of(MenuHandle menu)
{
    // Copies each item's fields; a sub-menu stays a handle and is read only when its entry opens.
    std::vector<MenuEntry> entries;
    int count = get_menu_item_count(menu);
    for (int i = 0; i < count; ++i) {
        std::optional<MenuItem> item = get_menu_item(menu, i);
        MenuEntry entry;
        entry.text = item->text;
        entry.command = item->command;
        entry.enabled = item->enabled;
        entry.checked = item->checked;
        entry.separator = item->separator;
        entry.popup = item->popup;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void choose(WindowHandle window, MenuState& menu, int row)
{
    // Row -1 (nothing highlighted), a disabled entry or a separator does nothing.
    if (row < 0 || !choosable((*menu.entries)[size_t(row)]))
        return;
    const MenuEntry& entry = (*menu.entries)[size_t(row)];
    if (!has_sub_menu(entry)) {
        menu.result = entry.command;
        menu.done = true;
        return;
    }
    Rect r = detail::screen_rect(window);
    Rect row_rect = menu.rows[size_t(row)];
    // Beside this menu at the row's top, overlapping the right border: a menu at screen x 10..110
    // and y 20 with the row at top 42 opens the sub-menu at (108, 62).
    Point at { r.right - border, r.top + row_rect.top };
    menu.nested_open = true;
    uint32_t chosen = 0;
    if (entry.popup) {
        MenuHandle popup = entry.popup;
        // The owner may fill or destroy the menu while handling this (lparam is the row), hence
        // the is_menu check after it.
        if (menu.notify)
            send_message(menu.notify, WM_INITMENUPOPUP, reinterpret_cast<uintptr_t>(popup), row);
        if (is_menu(popup)) {
            std::vector<MenuEntry> sub = entries_of(popup);
            chosen = track(window, menu.notify, sub, at, TPM_LEFTALIGN | TPM_TOPALIGN);
        }
    } else {
        chosen = track(window, menu.notify, entry.entries, at, TPM_LEFTALIGN | TPM_TOPALIGN);
    }
    menu.nested_open = false;
    // The nested loop dispatches messages that may have destroyed this window; nothing more is
    // done to it then.
    if (!is_window(window))
        return;
    // The sub-menu took the capture and gave it up; taking it back keeps the pointer coming here.
    set_capture(window);
    // A dismissed sub-menu returns 0 and leaves this menu open; a chosen command closes this level
    // too and passes up.
    if (chosen) {
        menu.result = chosen;
        menu.done = true;
    }
}

void move_highlight(WindowHandle window, MenuState& menu, int step)
{
    int count = int(menu.entries->size());
    int at = menu.highlighted;
    for (int i = 0; i < count; ++i) {
        // Wraps around; with nothing highlighted, up starts at the last entry: count 4, at -1,
        // step -1 gives (4 - 1 + 4) % 4 = 3, while down gives 0. After count tries with nothing
        // choosable, the highlight is unchanged.
        at = ((at < 0 && step < 0 ? count : at) + step + count) % count;
        if (choosable((*menu.entries)[size_t(at)])) {
            menu.highlighted = at;
            invalidate_rect(window, nullptr, false);
            return;
        }
    }
}

intptr_t menu_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // Null before track sets the data and after it clears it; those messages go to the default
    // procedure.
    auto* menu = static_cast<MenuState*>(get_window_data(window));
    if (!menu)
        return default_window_proc(window, message, wparam, lparam);
    switch (message) {
    case WM_PAINT:
        paint(window, *menu);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        Point p = point_from_lparam(lparam);
        // A press outside the client area dismisses the menu.
        if (!get_client_rect(window).contains(p)) {
            menu->done = true;
            return 0;
        }
        menu->pressed = row_at(*menu, p);
        menu->highlighted = menu->pressed;
        invalidate_rect(window, nullptr, false);
        // An entry with sub-entries opens on the press; a plain entry is chosen only on release.
        if (menu->pressed >= 0 && has_sub_menu((*menu->entries)[size_t(menu->pressed)]))
            choose(window, *menu, menu->pressed);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int row = row_at(*menu, point_from_lparam(lparam));
        if (row != menu->highlighted) {
            menu->highlighted = row;
            invalidate_rect(window, nullptr, false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        int row = row_at(*menu, point_from_lparam(lparam));
        // Releasing over another row than the pressed one chooses nothing.
        if (row >= 0 && row == menu->pressed)
            choose(window, *menu, row);
        menu->pressed = -1;
        return 0;
    }
    case WM_KEYDOWN:
        // Esc and Left close only this level; a parent menu's loop carries on.
        if (wparam == VK_ESCAPE)
            menu->done = true;
        else if (wparam == VK_UP)
            move_highlight(window, *menu, -1);
        else if (wparam == VK_DOWN)
            move_highlight(window, *menu, 1);
        else if (wparam == VK_RETURN || wparam == VK_RIGHT)
            choose(window, *menu, menu->highlighted);
        else if (wparam == VK_LEFT)
            menu->done = true;
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the pointer (not a sub-menu of ours).
        if (!menu->nested_open && reinterpret_cast<WindowHandle>(lparam) != window)
            menu->done = true;
        return 0;
    case WM_CLOSE:
        menu->done = true;
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}

uint32_t track(WindowHandle owner, WindowHandle notify, const std::vector<MenuEntry>& entries,
    Point screen_point, uint32_t flags)
{
    // Nothing to show or no screen returns 0, the same as a dismissal.
    if (entries.empty() || !open_screen())
        return 0;
    // Repeated on every call; once the name is taken the call has no effect.
    register_class({ std::u16string(menu_class), 0, menu_proc });

    MenuState menu;
    menu.notify = notify;
    menu.entries = &entries;
    menu.font = menu_font();
    int scale = menu_scale();
    menu.check_room = 20 * scale;
    menu.arrow_room = 18 * scale;
    // Rows shrink (down to a line and a little air) so that a long menu
    // still fits between the top and bottom bars.
    Rect work = screen_work_area();
    // A separator counts as one half-row, an entry as two.
    int half_rows = 0;
    for (const MenuEntry& entry : entries)
        half_rows += entry.separator ? 1 : 2;
    // The row height that fits the work area: height 280, border 2 and 10 entries with 2
    // separators give half_rows 22 and (276 * 2) / 22 = 25.
    int fitting = half_rows ? (work.height() - 2 * border) * 2 / half_rows : menu_row_height();
    // Line height plus air, rounded up to even: a line of 15 at scale 1 gives 22.
    int smallest = (font_line_height(menu.font) + 6 * scale + 1) & ~1;
    // The standard row, cut to the fitting height made even, but never below smallest: 25 at scale
    // 1 gives max(20, min(32, 24)) = 24.
    int row_height = std::max(smallest, std::min(menu_row_height(), fitting & ~1));
    int width = 96 * scale;
    int y = border;
    for (const MenuEntry& entry : entries) {
        int height = entry.separator ? row_height / 2 : row_height;
        // The right edge is set once the widest text is known.
        menu.rows.push_back({ border, y, 0, y + height });
        y += height;
        if (!entry.separator)
            width = std::max(width,
                text_extent(menu.font, entry.text).width + menu.check_room + menu.arrow_room + 2 * border);
    }
    width = std::min(width, work.width());
    int height = std::min(y + border, work.height());
    for (Rect& row : menu.rows)
        row.right = width - border;

    // Inside the work area: the bars are drawn over everything else.
    int x = (flags & TPM_RIGHTALIGN) ? screen_point.x - width : screen_point.x;
    int top = (flags & TPM_BOTTOMALIGN) ? screen_point.y - height : screen_point.y;
    // The upper bound never drops below the left edge, so a menu wider than the area keeps to the
    // left.
    x = std::clamp(x, work.left, std::max(work.left, work.right - width));
    top = std::clamp(top, work.top, std::max(work.top, work.bottom - height));

    // The popup is owned by the owner's top-level window.
    WindowHandle top_owner = owner ? detail::top_level_of(owner) : nullptr;
    WindowHandle window = create_window(menu_class, u"", WS_POPUP, x, top, width, height, top_owner);
    if (!window)
        return 0;
    set_window_data(window, &menu);
    // As on the platform, the menu takes neither the activation nor the
    // focus: its loop takes the pointer through the capture and the keys
    // before they reach their window.
    show_window(window, SW_SHOWNOACTIVATE);
    set_capture(window);

    const ModalLoop loop;
    Message message;
    while (!menu.done && is_window(window)) {
        // A false return means the quit message was taken; posting it again lets the outer loops
        // end too.
        if (!get_message(message)) {
            post_quit_message(int(message.wparam));
            break;
        }
        // Keys go to the menu whatever window has the focus; only key-downs count, and characters
        // are dropped.
        if (message.id == WM_KEYDOWN || message.id == WM_KEYUP || message.id == WM_CHAR) {
            if (message.id == WM_KEYDOWN)
                send_message(window, WM_KEYDOWN, message.wparam, message.lparam);
            continue;
        }
        translate_message(message);
        dispatch_message(message);
    }

    if (get_capture() == window)
        release_capture();
    if (is_window(window)) {
        // Cleared first so messages during destruction never reach the stack-held state.
        set_window_data(window, nullptr);
        destroy_window(window);
    }
    log() << u"PopupMenu result=" << menu.result << u"\n";
    return menu.result;
}

}

int menu_scale()
{
    Size screen = screen_pixels();
    // One step per 240 pixels of the shorter side: 240x320 gives 1, 480x640 gives 2, and a smaller
    // screen still gives 1.
    return std::max(1, std::min(screen.width, screen.height) / 240);
}

int menu_row_height()
{
    // Rows of 32 pixels at scale 1: a thumb's width on a handheld. Even, so
    // that a separator is exactly half a row.
    return 32 * menu_scale();
}

void prepare_popup_menus()
{
    // Builds the static font now, so the first menu need not.
    if (open_screen())
        menu_font();
}

uint32_t track_popup_menu(WindowHandle owner, const std::vector<MenuEntry>& entries, Point screen_point,
    uint32_t flags)
{
    // The owner is also the one told before each sub-menu opens.
    return track(owner, owner, entries, screen_point, flags);
}

uint32_t track_popup_menu(WindowHandle owner, MenuHandle menu, Point screen_point, uint32_t flags)
{
    if (!is_menu(menu))
        return 0;
    if (owner)
        send_message(owner, WM_INITMENUPOPUP, reinterpret_cast<uintptr_t>(menu), 0);
    // Checked again because the owner may have destroyed the menu while handling WM_INITMENUPOPUP.
    if (!is_menu(menu))
        return 0;
    // A local copy, since track keeps a pointer to the entries until it returns.
    std::vector<MenuEntry> entries = entries_of(menu);
    return track(owner, owner, entries, screen_point, flags);
}

}
