#include "pelmo/platform/shell/MenuBar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Palette.h"
#include "pelmo/platform/shell/MenuBarScreen.h"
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

// The bar's look, in the platform's palette: the surface colour with a
// hairline above, the accent under a pressed button.
using namespace palette;

struct BarState {
    WindowHandle owner { nullptr };
    bool tool_bar { false };
    bool override_back { false };
    std::vector<MenuBarButton> buttons;
    Bitmap images; // a row of square images with straight alpha
    int image_size { 0 };
    int image_count { 0 };
    int pressed { -1 };
};

int g_back_count = 0;

BarState* state_of(WindowHandle bar)
{
    detail::WindowState* w = detail::find(bar);
    if (!w || w->class_name != bar_class)
        return nullptr;
    return static_cast<BarState*>(w->data);
}

void changed() { detail::screen_changed(); }

FontHandle bar_font()
{
    static FontHandle font = [] {
        LogFont description;
        description.height = -12 * menu_scale();
        description.weight = 700;
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

std::u16string without_ampersands(std::u16string_view text)
{
    std::u16string plain;
    for (char16_t c : text) {
        if (c != u'&')
            plain += c;
    }
    return plain;
}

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

void destroy_state(BarState* bar)
{
    for (MenuBarButton& button : bar->buttons) {
        if (button.popup)
            destroy_menu(button.popup);
    }
    delete bar;
}

// The buttons' rectangles inside the bar: soft keys share the bar in
// equal parts; tool-bar buttons stand side by side from the left, each
// at least a thumb wide.
std::vector<Rect> layout(const BarState& bar, const Rect& rect)
{
    std::vector<Rect> rects;
    int count = int(bar.buttons.size());
    if (!bar.tool_bar) {
        for (int i = 0; i < count; ++i) {
            int left = rect.left + rect.width() * i / count;
            int right = rect.left + rect.width() * (i + 1) / count;
            rects.push_back({ left, rect.top, right, rect.bottom });
        }
        return rects;
    }
    int scale = menu_scale();
    int padding = 8 * scale;
    int x = rect.left;
    for (const MenuBarButton& button : bar.buttons) {
        int content = 0;
        if (button.image >= 0 && button.image < bar.image_count)
            content += bar.image_size;
        if (!button.text.empty()) {
            if (content)
                content += 4 * scale;
            content += text_extent(bar_font(), without_ampersands(button.text)).width;
        }
        int width = std::max(rect.height() * 3 / 2, content + 2 * padding);
        rects.push_back({ x, rect.top, std::min(rect.right, x + width), rect.bottom });
        x += width;
    }
    return rects;
}

// Straight-alpha image over what is drawn.
void blend_image(DeviceContext& dc, const BarState& bar, int index, int x, int y)
{
    Bitmap* target = dc.target();
    if (!target)
        return;
    Rect clip = dc.drawable_area();
    for (int row = 0; row < bar.image_size; ++row) {
        for (int column = 0; column < bar.image_size; ++column) {
            int tx = x + column, ty = y + row;
            if (!target->contains(tx, ty) || !clip.contains({ tx, ty }))
                continue;
            Color source = bar.images.at(index * bar.image_size + column, row);
            uint32_t alpha = alpha_of(source);
            if (alpha == 0)
                continue;
            Color& dest = target->at(tx, ty);
            auto mix
                = [alpha](uint32_t s, uint32_t d) { return (s * alpha + d * (255 - alpha) + 127) / 255; };
            dest = rgb(uint8_t(mix(red_of(source), red_of(dest))),
                uint8_t(mix(green_of(source), green_of(dest))), uint8_t(mix(blue_of(source), blue_of(dest))));
        }
    }
}

void draw_button(DeviceContext& dc, const BarState& bar, const MenuBarButton& button, Rect r, bool pressed)
{
    int scale = menu_scale();
    if (pressed)
        fill_rect(dc, { r.left + 2 * scale, r.top + 3 * scale, r.right - 2 * scale, r.bottom - 3 * scale },
            accent_color);
    Color color = !button.enabled ? disabled_color : pressed ? on_accent_color : text_color;
    std::u16string text = without_ampersands(button.text);
    if (button.drop_down)
        text += text.empty() ? u"\u25B4" : u" \u25B4";
    bool has_image = button.image >= 0 && button.image < bar.image_count;
    int content = has_image ? bar.image_size : 0;
    int text_width = text.empty() ? 0 : text_extent(bar_font(), text).width;
    if (has_image && text_width)
        content += 4 * scale;
    content += text_width;
    int x = r.left + std::max(0, (r.width() - content) / 2);
    dc.set_clip(r);
    if (has_image) {
        blend_image(dc, bar, button.image, x, r.top + (r.height() - bar.image_size) / 2);
        x += bar.image_size + 4 * scale;
    }
    if (!text.empty()) {
        dc.select_font(bar_font());
        dc.set_text_color(color);
        dc.set_background_mode(TRANSPARENT);
        Rect text_rect { has_image ? x : r.left + 4 * scale, r.top, has_image ? r.right : r.right - 4 * scale,
            r.bottom };
        draw_text(dc, text, text_rect,
            (has_image ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.clear_clip();
}

// The visible bar of the active window, or null.
WindowHandle active_bar()
{
    WindowHandle active = get_active_window();
    WindowHandle bar = active ? find_menu_bar(active) : nullptr;
    return bar && detail::really_visible(bar) ? bar : nullptr;
}

void carry_out(WindowHandle window, BarState& bar, int index)
{
    if (index < 0 || index >= int(bar.buttons.size()))
        return;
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
    bool right_half = (r.left + r.right) / 2 > (bottom_bar_rect().left + bottom_bar_rect().right) / 2;
    Point at { right_half ? r.right : r.left, r.top };
    uint32_t flags = (right_half ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | TPM_BOTTOMALIGN;
    uint32_t chosen = track_popup_menu(owner, button.popup, at, flags);
    if (chosen && is_window(owner))
        send_message(owner, WM_COMMAND, chosen, 0);
}

intptr_t bar_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    BarState* bar = state_of(window);
    switch (message) {
    case WM_BAR_ACTIVATE:
        if (bar)
            carry_out(window, *bar, int(wparam));
        return 0;
    case WM_SHOWWINDOW:
        changed();
        return 0;
    case WM_DESTROY:
        if (bar) {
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
        if (b.popup >= 0 && size_t(b.popup) < description->menu.size())
            button.popup = menu_from_resource(description->menu[size_t(b.popup)].items);
        bar.buttons.push_back(std::move(button));
    }
    return true;
}

MenuBarButton* button_by_command(BarState* bar, uint32_t command)
{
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
    if (!is_window(owner) || find_menu_bar(owner))
        return nullptr;
    auto bar = std::make_unique<BarState>();
    bar->owner = owner;
    if (!fill_from_resource(*bar, resource_id, source)) {
        log() << u"MenuBar: no menu-bar resource " << resource_id << u"\n";
        for (MenuBarButton& button : bar->buttons) {
            if (button.popup)
                destroy_menu(button.popup);
        }
        return nullptr;
    }
    register_class({ std::u16string(bar_class), 0, bar_proc });
    // A child of no size: it never covers anything, is shown and hidden
    // with its owner and dies with it; the screen draws it in the bottom bar.
    WindowHandle window = create_window(bar_class, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, owner);
    if (!window) {
        destroy_state(bar.release());
        return nullptr;
    }
    set_window_data(window, bar.release());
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
    if (!state || !bitmap || image_size <= 0 || bitmap->height != image_size
        || bitmap->width % image_size != 0)
        return -1;
    if (state->image_count > 0 && state->image_size != image_size)
        return -1;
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
    if (!state)
        return false;
    state->override_back = override_key;
    return true;
}

bool send_back_to_focus_window(uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message != WM_HOTKEY)
        return false;
    bool release = (low_word(uintptr_t(lparam)) & MOD_KEYUP) != 0;
    WindowHandle focus = get_focus();
    std::u16string focus_class = focus ? get_class_name(focus) : std::u16string();
    if (focus_class == u"EDIT" || focus_class == u"CAPEDIT") {
        // The edit deletes a character, as for its own Backspace key.
        if (release) {
            send_message(focus, WM_KEYUP, VK_BACK, 1 | (1 << 30) | intptr_t(1u << 31));
        } else {
            send_message(focus, WM_KEYDOWN, VK_BACK, 1);
            send_message(focus, WM_CHAR, 0x08, 1);
        }
        return true;
    }
    if (release) {
        ++g_back_count;
        log() << u"Shell: back to the previous application\n";
        minimize_screen();
    }
    return true;
}

int shell_back_count() { return g_back_count; }

// ---- The screen's and the input layer's side ----

void detail::draw_bottom_bar(DeviceContext& dc, const Rect& rect)
{
    if (rect.is_empty())
        return;
    dc.clear_clip();
    fill_rect(dc, rect, surface_color);
    fill_rect(dc, { rect.left, rect.top, rect.right, rect.top + 1 }, edge_color);
    WindowHandle window = active_bar();
    if (BarState* bar = state_of(window)) {
        std::vector<Rect> rects = layout(*bar, rect);
        for (size_t i = 0; i < rects.size(); ++i)
            draw_button(dc, *bar, bar->buttons[i], rects[i], int(i) == bar->pressed);
        return;
    }
    // Soft keys given as a plain list (set_menu_bar).
    WindowHandle active = get_active_window();
    std::vector<SoftKey> keys = active ? get_menu_bar(active) : std::vector<SoftKey> {};
    BarState plain;
    for (const SoftKey& key : keys)
        plain.buttons.push_back({ key.command, key.text, -1, key.enabled, false, false, nullptr });
    std::vector<Rect> rects = layout(plain, rect);
    for (size_t i = 0; i < rects.size(); ++i)
        draw_button(dc, plain, plain.buttons[i], rects[i], false);
}

bool detail::bottom_bar_press(Point p)
{
    WindowHandle window = active_bar();
    BarState* bar = state_of(window);
    if (!bar) {
        WindowHandle active = get_active_window();
        std::vector<SoftKey> keys = active ? get_menu_bar(active) : std::vector<SoftKey> {};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].enabled && soft_key_rect(int(i), int(keys.size())).contains(p))
                post_message(active, WM_COMMAND, keys[i].command, 0);
        }
        return false;
    }
    std::vector<Rect> rects = layout(*bar, bottom_bar_rect());
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(p) && bar->buttons[i].enabled) {
            bar->pressed = int(i);
            changed();
            break;
        }
    }
    return true;
}

void detail::bottom_bar_release(Point p)
{
    WindowHandle window = active_bar();
    BarState* bar = state_of(window);
    if (!bar || bar->pressed < 0)
        return;
    int pressed = bar->pressed;
    bar->pressed = -1;
    changed();
    std::vector<Rect> rects = layout(*bar, bottom_bar_rect());
    if (size_t(pressed) < rects.size() && rects[size_t(pressed)].contains(p))
        post_message(window, WM_BAR_ACTIVATE, uintptr_t(pressed), 0);
}

bool detail::bottom_bar_soft_key(int key, bool down)
{
    WindowHandle window = active_bar();
    BarState* bar = state_of(window);
    if (!bar || bar->buttons.empty())
        return false;
    int index = key == 0 ? 0 : int(bar->buttons.size()) - 1;
    if (key != 0 && bar->buttons.size() < 2)
        return true; // no right key: swallowed like a key without a command
    if (down) {
        if (bar->buttons[size_t(index)].enabled && bar->pressed != index) {
            bar->pressed = index;
            changed();
        }
        return true;
    }
    if (bar->pressed == index) {
        bar->pressed = -1;
        changed();
        post_message(window, WM_BAR_ACTIVATE, uintptr_t(index), 0);
    }
    return true;
}

WindowHandle detail::back_key_hot_key_target()
{
    BarState* bar = state_of(active_bar());
    return bar && bar->override_back ? bar->owner : nullptr;
}

}
