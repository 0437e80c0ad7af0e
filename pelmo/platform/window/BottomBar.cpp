/*
 * Draws the screen's bottom bar and routes pen and key input to it. When the active window has a
 * visible child whose class carries CS_BOTTOM_BAR, painting, presses, releases, soft keys and Back
 * go to that window as messages and it draws its own buttons; otherwise the active window's plain
 * soft keys are drawn in equal parts, and a press posts their command directly. The button drawing
 * shared with the menu bar lives here too: text without ampersands, an optional image blended by
 * straight alpha, sizes scaled by menu_scale.
 */
#include "pelmo/platform/window/BottomBar.h"

#include <algorithm>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Palette.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/platform/window/WindowState.h"

namespace pelmo::platform {

namespace {

// The bar's look, in the platform's palette: the surface colour with a
// hairline above, the accent under a pressed button.
using namespace palette;

std::u16string shown_text(const BarButtonLook& button)
{
    std::u16string text;
    // Every '&' is dropped, so "&Menu" shows as "Menu".
    for (char16_t c : button.text) {
        if (c != u'&')
            text += c;
    }
    // A drop-down gets a small up-pointing triangle, set off by a space when there is text.
    if (button.drop_down)
        text += text.empty() ? u"\u25B4" : u" \u25B4";
    return text;
}

bool has_image(const BarButtonLook& button)
{
    // The index must be within 0 to image_count - 1 and the image row must exist.
    return button.images && button.image >= 0 && button.image < button.image_count;
}

// Straight-alpha image over what is drawn.
void blend_image(DeviceContext& dc, const BarButtonLook& button, int x, int y)
{
    Bitmap* target = dc.target();
    if (!target)
        return;
    const int size = button.image_size;
    Rect clip = dc.drawable_area();
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            int tx = x + column, ty = y + row;
            // Pixels outside the target bitmap or the current clip are skipped.
            if (!target->contains(tx, ty) || !clip.contains({ tx, ty }))
                continue;
            Color source = button.images->at(button.image * size + column, row);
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

// The active window's bar window when it shows; null otherwise.
WindowHandle active_bar_window()
{
    detail::WindowState* active = detail::find(get_active_window());
    if (!active)
        return nullptr;
    // The first child with the bottom-bar style decides: when it is hidden the result is null even
    // if another such child follows.
    for (WindowHandle child : active->children) {
        detail::WindowState* c = detail::find(child);
        if (c && (c->class_style & CS_BOTTOM_BAR))
            return detail::really_visible(child) ? child : nullptr;
    }
    return nullptr;
}

std::vector<SoftKey> plain_soft_keys()
{
    WindowHandle active = get_active_window();
    return active ? get_menu_bar(active) : std::vector<SoftKey> {};
}

}

Rect soft_key_part(const Rect& bar, int index, int count)
{
    if (count <= 0)
        return {};
    // Multiplying before dividing lets the parts meet exactly: width 240, count 3, index 1 gives
    // 80 to 160.
    int left = bar.left + bar.width() * index / count;
    int right = bar.left + bar.width() * (index + 1) / count;
    return { left, bar.top, right, bar.bottom };
}

FontHandle bar_font()
{
    // Made once, with the scale at the first call; the negative height asks for character height
    // rather than cell height.
    static FontHandle font = [] {
        LogFont description;
        description.height = -12 * menu_scale();
        description.weight = 700;
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

// A pixel smaller, for a text that would otherwise touch its key's edges
// (a long word on the narrowest screen).
FontHandle narrow_bar_font()
{
    static FontHandle font = [] {
        LogFont description;
        description.height = -11 * menu_scale();
        description.weight = 700;
        description.face = u"Tahoma";
        return create_font(description);
    }();
    return font;
}

// What a key's text keeps free at either side.
int bar_text_margin() { return 6 * menu_scale(); }

FontHandle font_for(const std::u16string& text, int room)
{
    // Example with a margin of 6: text 90 wide in room 100 needs 102, so the narrower font is
    // used.
    return text_extent(bar_font(), text).width + 2 * bar_text_margin() <= room ? bar_font()
                                                                               : narrow_bar_font();
}

int bar_button_content_width(const BarButtonLook& button)
{
    const std::u16string text = shown_text(button);
    // Image, a gap of 4 scaled pixels when both are present, then the text measured in the regular
    // font.
    int content = has_image(button) ? button.image_size : 0;
    if (!text.empty()) {
        if (content)
            content += 4 * menu_scale();
        content += text_extent(bar_font(), text).width;
    }
    return content;
}

void draw_bar_button(DeviceContext& dc, const Rect& r, const BarButtonLook& button)
{
    int scale = menu_scale();
    if (button.pressed)
        fill_rect(dc, { r.left + 2 * scale, r.top + 3 * scale, r.right - 2 * scale, r.bottom - 3 * scale },
            accent_color);
    Color color = !button.enabled ? disabled_color : button.pressed ? on_accent_color : text_color;
    const std::u16string text = shown_text(button);
    const bool image = has_image(button);
    // The content is centred; content wider than the key starts at its left edge.
    int x = r.left + std::max(0, (r.width() - bar_button_content_width(button)) / 2);
    // Clipped to the key, so an image or a long text never draws over its neighbours.
    dc.set_clip(r);
    if (image) {
        blend_image(dc, button, x, r.top + (r.height() - button.image_size) / 2);
        x += button.image_size + 4 * scale;
    }
    if (!text.empty()) {
        // With an image the text is left-aligned after it in the regular font; without one it is
        // centred, inset 4 scaled pixels, may use the narrow font, and ends in an ellipsis when
        // still too long.
        dc.select_font(image ? bar_font() : font_for(text, r.width()));
        dc.set_text_color(color);
        dc.set_background_mode(TRANSPARENT);
        Rect text_rect { image ? x : r.left + 4 * scale, r.top, image ? r.right : r.right - 4 * scale,
            r.bottom };
        draw_text(dc, text, text_rect,
            (image ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.clear_clip();
}

void detail::draw_bottom_bar(DeviceContext& dc, const Rect& rect)
{
    if (rect.is_empty())
        return;
    dc.clear_clip();
    // The surface with a one-pixel edge line along the top.
    fill_rect(dc, rect, surface_color);
    fill_rect(dc, { rect.left, rect.top, rect.right, rect.top + 1 }, edge_color);
    if (WindowHandle bar = active_bar_window()) {
        const BarPaint paint { &dc, rect };
        // The paint description lives on this stack frame, which the synchronous send keeps alive;
        // the clip is cleared afterwards so the bar's drawing cannot limit later screen drawing.
        send_message(bar, WM_BAR_PAINT, 0, reinterpret_cast<intptr_t>(&paint));
        dc.clear_clip();
        return;
    }
    const std::vector<SoftKey> keys = plain_soft_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        BarButtonLook look;
        look.text = keys[i].text;
        look.enabled = keys[i].enabled;
        draw_bar_button(dc, soft_key_part(rect, int(i), int(keys.size())), look);
    }
}

void detail::bottom_bar_press(const Rect& bar_rect, Point p)
{
    if (WindowHandle bar = active_bar_window()) {
        send_message(bar, WM_BAR_PRESS, 0, make_lparam(p.x, p.y));
        return;
    }
    const std::vector<SoftKey> keys = plain_soft_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Plain soft keys act on the press, not the release: every enabled key whose part holds
        // the point posts its command with lparam 0.
        if (keys[i].enabled && soft_key_part(bar_rect, int(i), int(keys.size())).contains(p))
            post_message(get_active_window(), WM_COMMAND, keys[i].command, 0);
    }
}

void detail::bottom_bar_release(Point p)
{
    // Only a bar window has a release to finish.
    if (WindowHandle bar = active_bar_window())
        send_message(bar, WM_BAR_RELEASE, 0, make_lparam(p.x, p.y));
}

bool detail::bottom_bar_soft_key(int key, bool down)
{
    WindowHandle bar = active_bar_window();
    // True only when a bar exists and its procedure returned nonzero.
    return bar && send_message(bar, WM_BAR_SOFT_KEY, uintptr_t(key), down ? 1 : 0) != 0;
}

bool detail::bottom_bar_back_key(bool down)
{
    WindowHandle bar = active_bar_window();
    return bar && send_message(bar, WM_BAR_BACK_KEY, 0, down ? 1 : 0) != 0;
}

}
