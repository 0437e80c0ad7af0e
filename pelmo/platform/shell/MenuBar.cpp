/*
 * Implements menu bars as zero-size child windows of their owner, each keeping a BarState through
 * its window data: the buttons, their pop-up menus, one row of images and the pressed button. The
 * screen's bottom bar drives a bar only through messages to bar_proc (paint, pen press and
 * release, soft keys, Back). A press or key-down only marks a button, and the matching release
 * posts WM_BAR_ACTIVATE, so carry_out runs later from the queue and either sends WM_COMMAND to the
 * owner or tracks the button's pop-up menu. Public functions reach the state through state_of and
 * call changed() after each visible change so the bar is redrawn.
 */
#include "pelmo/platform/shell/MenuBar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/window/BottomBar.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/Log.h"
#include "resources/Resources.h"

namespace pelmo::platform {

namespace {

constexpr std::u16string_view bar_class = u"PelmoMenuBar";
// Posted to the bar: wparam = the index of the button to carry out.
constexpr uint32_t WM_BAR_ACTIVATE = WM_USER + 1;

// Owned by the bar window from create_menu_bar until WM_DESTROY, together with every pop-up menu
// in its buttons; `pressed` is -1 for none, else an index into `buttons`.
struct BarState {
    WindowHandle owner { nullptr };
    bool tool_bar { false };
    bool override_back { false };
    std::vector<MenuBarButton> buttons;
    Bitmap images; // a row of square images with straight alpha
    // Side of each square image and how many stand in the row; both stay 0 until
    // menu_bar_add_bitmap succeeds.
    int image_size { 0 };
    int image_count { 0 };
    int pressed { -1 };
};

// Counts only the Back releases that minimised the screen; read through shell_back_count.
int g_back_count = 0;

// Yields a state only for windows of this class, so any other handle gives null instead of misread
// data; after WM_DESTROY the data is null, so a dying bar gives null too.
BarState* state_of(WindowHandle bar)
{
    detail::WindowState* w = detail::find(bar);
    if (!w || w->class_name != bar_class)
        return nullptr;
    return static_cast<BarState*>(w->data);
}

void changed() { detail::screen_changed(); }

// Recursive: an item with its own items becomes a nested pop-up, built before it is appended to
// its parent.
MenuHandle menu_from_resource(std::span<const resources::MenuItem> items)
{
    MenuHandle menu = create_popup_menu();
    for (const resources::MenuItem& item : items) {
        MenuItem entry;
        entry.text = item.text;
        entry.command = item.command;
        if (!item.items.empty())
            entry.popup = menu_from_resource(item.items);
        append_menu(menu, std::move(entry));
    }
    return menu;
}

// The bar owns the pop-ups, so they go before the state itself.
void destroy_state(BarState* bar)
{
    for (MenuBarButton& button : bar->buttons) {
        if (button.popup)
            destroy_menu(button.popup);
    }
    delete bar;
}

// How a button of the bar looks now.
BarButtonLook look_of(const BarState& bar, const MenuBarButton& button, bool pressed)
{
    BarButtonLook look;
    look.text = button.text;
    look.enabled = button.enabled;
    look.pressed = pressed;
    look.drop_down = button.drop_down;
    look.images = &bar.images;
    look.image_size = bar.image_size;
    look.image_count = bar.image_count;
    look.image = button.image;
    return look;
}

// The buttons' rectangles inside the bar: soft keys share the bar in
// equal parts; tool-bar buttons stand side by side from the left, each
// at least a thumb wide (the drop-down arrow is drawn inside that room).
std::vector<Rect> layout(const BarState& bar, const Rect& rect)
{
    // Soft-key example: a bar 240 wide with 2 buttons gives 0 to 120 and 120 to 240. Tool-bar
    // example at scale 1: height 26 makes the minimum 39; content 50 plus padding 16 gives 66.
    std::vector<Rect> rects;
    int count = int(bar.buttons.size());
    if (!bar.tool_bar) {
        for (int i = 0; i < count; ++i)
            rects.push_back(soft_key_part(rect, i, count));
        return rects;
    }
    int padding = 8 * menu_scale();
    int x = rect.left;
    for (const MenuBarButton& button : bar.buttons) {
        BarButtonLook look = look_of(bar, button, false);
        look.drop_down = false;
        int width = std::max(rect.height() * 3 / 2, bar_button_content_width(look) + 2 * padding);
        // The rectangle is clipped at the bar's right edge, while x still advances by the full
        // width.
        rects.push_back({ x, rect.top, std::min(rect.right, x + width), rect.bottom });
        x += width;
    }
    return rects;
}

void carry_out(WindowHandle window, BarState& bar, int index)
{
    // The index came through a posted message; buttons may have been deleted since, so it is
    // checked again here.
    if (index < 0 || index >= int(bar.buttons.size()))
        return;
    // A copy, because the sent WM_COMMAND may run code that adds or deletes buttons and so moves
    // the vector's elements.
    MenuBarButton button = bar.buttons[size_t(index)];
    if (!button.enabled)
        return;
    WindowHandle owner = bar.owner;
    if (!(button.drop_down && button.popup)) {
        // Sent, as the shell does: what the command opens (a menu) sees
        // the input that follows the key.
        send_message(owner, WM_COMMAND, button.command, reinterpret_cast<intptr_t>(window));
        return;
    }
    std::vector<Rect> rects = layout(bar, bottom_bar_rect());
    Rect r = rects[size_t(index)];
    // Example: bar 0 to 240, button 120 to 240, centre 180 > 120, so the menu hangs from the
    // button's top right corner and opens up and to the left, staying on the screen.
    bool right_half = (r.left + r.right) / 2 > (bottom_bar_rect().left + bottom_bar_rect().right) / 2;
    Point at { right_half ? r.right : r.left, r.top };
    uint32_t flags = (right_half ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | TPM_BOTTOMALIGN;
    uint32_t chosen = track_popup_menu(owner, button.popup, at, flags);
    // Zero means nothing was chosen; the owner is checked again because it can be destroyed while
    // the menu is tracked.
    if (chosen && is_window(owner))
        send_message(owner, WM_COMMAND, chosen, 0);
}

// ---- The bar's part of the screen's bottom bar ----

void paint(const BarState& bar, const BarPaint& paint)
{
    // Lays out against the rectangle the screen passes for this paint.
    std::vector<Rect> rects = layout(bar, paint.rect);
    for (size_t i = 0; i < rects.size(); ++i)
        draw_bar_button(*paint.dc, rects[i], look_of(bar, bar.buttons[i], int(i) == bar.pressed));
}

void press(BarState& bar, Point p)
{
    std::vector<Rect> rects = layout(bar, bottom_bar_rect());
    // Only the first enabled button under the point is marked; a disabled one leaves nothing
    // pressed, so its release does nothing.
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(p) && bar.buttons[i].enabled) {
            bar.pressed = int(i);
            changed();
            break;
        }
    }
}

void release(WindowHandle window, BarState& bar, Point p)
{
    if (bar.pressed < 0)
        return;
    // The mark is cleared and redrawn first, so the button looks released even when the pen left
    // it and no command follows.
    int pressed = bar.pressed;
    bar.pressed = -1;
    changed();
    std::vector<Rect> rects = layout(bar, bottom_bar_rect());
    // Only a release inside the same button activates; sliding off cancels. Posting lets the
    // command run after the screen's input handling has returned.
    if (size_t(pressed) < rects.size() && rects[size_t(pressed)].contains(p))
        post_message(window, WM_BAR_ACTIVATE, uintptr_t(pressed), 0);
}

bool soft_key(WindowHandle window, BarState& bar, int key, bool down)
{
    if (bar.buttons.empty())
        return false;
    // Key 0 is the first button and any other key the last; with two buttons that is left and
    // right.
    int index = key == 0 ? 0 : int(bar.buttons.size()) - 1;
    if (key != 0 && bar.buttons.size() < 2)
        return true; // no right key: swallowed like a key without a command
    if (down) {
        // Key-down only marks an enabled button; the release activates only when that same button
        // was marked, so a disabled button does nothing.
        if (bar.buttons[size_t(index)].enabled && bar.pressed != index) {
            bar.pressed = index;
            changed();
        }
        return true;
    }
    if (bar.pressed == index) {
        bar.pressed = -1;
        changed();
        post_message(window, WM_BAR_ACTIVATE, uintptr_t(index), 0);
    }
    // Every key is reported as taken once the bar has buttons.
    return true;
}

intptr_t bar_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    BarState* bar = state_of(window);
    switch (message) {
    case WM_BAR_ACTIVATE:
        if (bar)
            carry_out(window, *bar, int(wparam));
        return 0;
    case WM_BAR_PAINT:
        if (bar && lparam)
            paint(*bar, *reinterpret_cast<const BarPaint*>(lparam));
        return 0;
    case WM_BAR_PRESS:
        if (bar)
            press(*bar, point_from_lparam(lparam));
        return 0;
    case WM_BAR_RELEASE:
        if (bar)
            release(window, *bar, point_from_lparam(lparam));
        return 0;
    case WM_BAR_SOFT_KEY:
        // A nonzero result tells the screen the bar took the key.
        return bar && soft_key(window, *bar, int(wparam), lparam != 0);
    case WM_BAR_BACK_KEY:
        // Zero leaves the Back key to the screen when the bar does not override it.
        if (!bar || !bar->override_back)
            return 0;
        // A nonzero lparam is a press; the release carries MOD_KEYUP in the low word, and the
        // owner gets it by post.
        post_message(bar->owner, WM_HOTKEY, HOTKEY_ID_BACK,
            make_lparam(lparam ? 0 : int(MOD_KEYUP), int(VK_TBACK)));
        return 1;
    case WM_SHOWWINDOW:
        // Showing or hiding the bar changes what the bottom bar shows.
        changed();
        return 0;
    case WM_DESTROY:
        if (bar) {
            // The data is cleared before the delete, so state_of never hands out the freed state
            // during the rest of the destruction.
            set_window_data(window, nullptr);
            destroy_state(bar);
        }
        changed();
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}

bool fill_from_resource(BarState& bar, uint32_t resource_id, MenuBarSource source)
{
    if (source == MenuBarSource::Shell) {
        if (resource_id != IDR_SHELL_SOFT_KEYS)
            return false;
        // Fields in declaration order: command, no text, no image, enabled, not checked, no
        // drop-down, no menu. Left comes first, so soft key 0 gives the left command and key 1 the
        // right.
        bar.buttons.push_back({ IDM_SHELL_SOFT_KEY_LEFT, u"", -1, true, false, false, nullptr });
        bar.buttons.push_back({ IDM_SHELL_SOFT_KEY_RIGHT, u"", -1, true, false, false, nullptr });
        return true;
    }
    const resources::MenuBar* description = resources::find_menu_bar(resource_id);
    if (!description)
        return false;
    bar.tool_bar = description->tool_bar;
    for (const resources::MenuBarButton& b : description->buttons) {
        MenuBarButton button;
        button.command = b.command;
        button.text = b.text;
        button.image = b.image;
        button.drop_down = b.drop_down;
        // A pop-up index outside the resource's menus leaves the button without a menu.
        if (b.popup >= 0 && size_t(b.popup) < description->menu.size())
            button.popup = menu_from_resource(description->menu[size_t(b.popup)].items);
        bar.buttons.push_back(std::move(button));
    }
    return true;
}

MenuBarButton* button_by_command(BarState* bar, uint32_t command)
{
    // Null in, null out, so callers can pass state_of's result straight in.
    if (!bar)
        return nullptr;
    for (MenuBarButton& button : bar->buttons) {
        if (button.command == command)
            return &button;
    }
    return nullptr;
}

}

WindowHandle create_menu_bar(WindowHandle owner, uint32_t resource_id, MenuBarSource source)
{
    // One bar per owner: a second create for the same owner fails.
    if (!is_window(owner) || find_menu_bar(owner))
        return nullptr;
    auto bar = std::make_unique<BarState>();
    bar->owner = owner;
    if (!fill_from_resource(*bar, resource_id, source)) {
        log() << u"MenuBar: no menu-bar resource " << resource_id << u"\n";
        // Pop-ups already built for earlier buttons are destroyed before the state is dropped.
        for (MenuBarButton& button : bar->buttons) {
            if (button.popup)
                destroy_menu(button.popup);
        }
        return nullptr;
    }
    register_class({ std::u16string(bar_class), CS_BOTTOM_BAR, bar_proc });
    // A child of no size: it never covers anything, is shown and hidden
    // with its owner and dies with it; the screen draws it in the bottom bar.
    WindowHandle window = create_window(bar_class, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, owner);
    if (!window) {
        destroy_state(bar.release());
        return nullptr;
    }
    // From here the window owns the state; it is freed on WM_DESTROY.
    set_window_data(window, bar.release());
    // The font is made on its first call, which happens here rather than during the first paint.
    bar_font();
    prepare_popup_menus();
    changed();
    return window;
}

WindowHandle find_menu_bar(WindowHandle owner)
{
    detail::WindowState* w = detail::find(owner);
    if (!w)
        return nullptr;
    // The first child that has bar state is the bar.
    for (WindowHandle child : w->children) {
        if (state_of(child))
            return child;
    }
    return nullptr;
}

int menu_bar_button_count(WindowHandle bar)
{
    BarState* state = state_of(bar);
    return state ? int(state->buttons.size()) : -1;
}

std::optional<MenuBarButton> get_menu_bar_button(WindowHandle bar, int index)
{
    BarState* state = state_of(bar);
    if (!state || index < 0 || index >= int(state->buttons.size()))
        return std::nullopt;
    return state->buttons[size_t(index)];
}

bool menu_bar_add_button(WindowHandle bar, MenuBarButton button)
{
    BarState* state = state_of(bar);
    // A pop-up that is not a live menu is refused; an accepted one now belongs to the bar.
    if (!state || (button.popup && !is_menu(button.popup)))
        return false;
    state->buttons.push_back(std::move(button));
    changed();
    return true;
}

bool menu_bar_delete_button(WindowHandle bar, int index)
{
    BarState* state = state_of(bar);
    if (!state || index < 0 || index >= int(state->buttons.size()))
        return false;
    if (state->buttons[size_t(index)].popup)
        destroy_menu(state->buttons[size_t(index)].popup);
    state->buttons.erase(state->buttons.begin() + index);
    // The indices after the deleted one shift down, so a kept mark could point at another button;
    // it is cleared.
    state->pressed = -1;
    changed();
    return true;
}

bool menu_bar_set_button_text(WindowHandle bar, uint32_t command, std::u16string_view text)
{
    MenuBarButton* button = button_by_command(state_of(bar), command);
    if (!button)
        return false;
    button->text = text;
    changed();
    return true;
}

bool menu_bar_enable_button(WindowHandle bar, uint32_t command, bool enabled)
{
    MenuBarButton* button = button_by_command(state_of(bar), command);
    if (!button)
        return false;
    button->enabled = enabled;
    changed();
    return true;
}

MenuHandle menu_bar_sub_menu(WindowHandle bar, uint32_t command)
{
    MenuBarButton* button = button_by_command(state_of(bar), command);
    return button ? button->popup : nullptr;
}

int menu_bar_add_bitmap(WindowHandle bar, uint32_t bitmap_id, int image_size)
{
    BarState* state = state_of(bar);
    const resources::Bitmap* bitmap = resources::find_bitmap(bitmap_id);
    // All images in a bar share one size: the bitmap must be a single row of squares of that size,
    // and it must match the images the bar already has.
    if (!state || !bitmap || image_size <= 0 || bitmap->height != image_size
        || bitmap->width % image_size != 0)
        return -1;
    if (state->image_count > 0 && state->image_size != image_size)
        return -1;
    // Example: 3 images of 16 held and a bitmap 32 wide give 5 in all; the old 48 columns are
    // copied, the new images fill columns 48 to 79, and 3 is returned.
    int first = state->image_count;
    int total = state->image_count + bitmap->width / image_size;
    Bitmap images(total * image_size, image_size, 0);
    for (int y = 0; y < image_size; ++y) {
        for (int x = 0; x < first * image_size; ++x)
            images.at(x, y) = state->images.at(x, y);
        for (int x = 0; x < bitmap->width; ++x)
            images.at(first * image_size + x, y)
                = bitmap->pixels[size_t(y) * size_t(bitmap->width) + size_t(x)];
    }
    state->images = std::move(images);
    state->image_size = image_size;
    state->image_count = total;
    changed();
    return first;
}

int menu_bar_image_count(WindowHandle bar)
{
    BarState* state = state_of(bar);
    return state ? state->image_count : -1;
}

bool menu_bar_override_back_key(WindowHandle bar, bool override_key)
{
    BarState* state = state_of(bar);
    // False only when the window is no bar.
    if (!state)
        return false;
    state->override_back = override_key;
    return true;
}

bool send_back_to_focus_window(uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message != WM_HOTKEY)
        return false;
    // wparam is not looked at: any hot-key message is handled as Back.
    bool release = (low_word(uintptr_t(lparam)) & MOD_KEYUP) != 0;
    WindowHandle focus = get_focus();
    std::u16string focus_class = focus ? get_class_name(focus) : std::u16string();
    if (focus_class == u"EDIT" || focus_class == u"CAPEDIT") {
        // The edit deletes a character, as for its own Backspace key.
        if (release) {
            // lparam holds a repeat count of 1 with bits 30 and 31 set, the keystroke flags of a
            // key that was down and is being released.
            send_message(focus, WM_KEYUP, VK_BACK, 1 | (1 << 30) | intptr_t(1u << 31));
        } else {
            // The key-down followed by the backspace character, so the edit both sees the key and
            // deletes a character.
            send_message(focus, WM_KEYDOWN, VK_BACK, 1);
            send_message(focus, WM_CHAR, 0x08, 1);
        }
        return true;
    }
    // Outside an edit only the release acts; the press is still reported as handled.
    if (release) {
        ++g_back_count;
        log() << u"Shell: back to the previous application\n";
        minimize_screen();
    }
    return true;
}

int shell_back_count() { return g_back_count; }

}
