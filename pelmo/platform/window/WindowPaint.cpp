// The paint cycle: invalid parts collect per window (as one bounding
// rectangle), WM_PAINT is made for them when the queue has nothing else,
// and begin_paint hands out a context on the window's own surface.

#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"

namespace pelmo::platform {

using detail::find;
using detail::surface_of;
using detail::WindowState;

namespace {

Rect client_of(const WindowState& w) { return { 0, 0, w.rect.width(), w.rect.height() }; }

// A window is painted before its children; top-level windows front first.
bool first_needing_paint(WindowHandle window, const MessageFilter& filter, WindowHandle& out)
{
    WindowState* w = find(window);
    if (!w || !w->visible() || w->thread != current_thread_id())
        return false;
    if (!w->invalid.is_empty()) {
        Message candidate;
        candidate.window = window;
        candidate.id = WM_PAINT;
        if (filter.matches(candidate)) {
            out = window;
            return true;
        }
    }
    for (WindowHandle child : w->children) {
        if (first_needing_paint(child, filter, out))
            return true;
    }
    return false;
}

}

bool detail::synthesize_paint(Message& message, const MessageFilter& filter)
{
    for (WindowHandle h : windows().z_order) {
        WindowHandle target = nullptr;
        if (first_needing_paint(h, filter, target)) {
            message = Message {};
            message.window = target;
            message.id = WM_PAINT;
            message.time = tick_count();
            return true;
        }
    }
    return false;
}

bool invalidate_rect(WindowHandle window, const Rect* rect, bool erase)
{
    WindowState* w = find(window);
    if (!w)
        return false;
    Rect area = rect ? rect->intersect(client_of(*w)) : client_of(*w);
    if (area.is_empty())
        return true;
    w->invalid = w->invalid.unite(area);
    w->erase = w->erase || erase;
    // A paint message is made when the queue is next looked at; make sure a
    // waiting loop looks.
    wake_thread(w->thread);
    return true;
}

bool validate_rect(WindowHandle window, const Rect* rect)
{
    WindowState* w = find(window);
    if (!w)
        return false;
    // One bounding rectangle: validating a part that covers it clears it.
    if (!rect
        || (rect->left <= w->invalid.left && rect->top <= w->invalid.top && rect->right >= w->invalid.right
            && rect->bottom >= w->invalid.bottom)) {
        w->invalid = {};
        w->erase = false;
    }
    return true;
}

bool update_window(WindowHandle window)
{
    WindowState* w = find(window);
    if (!w)
        return false;
    if (!w->invalid.is_empty() && detail::really_visible(window))
        send_message(window, WM_PAINT, 0, 0);
    return true;
}

Rect get_update_rect(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->invalid : Rect {};
}

bool begin_paint(WindowHandle window, PaintStruct& paint)
{
    WindowState* w = find(window);
    if (!w)
        return false;
    paint.paint = w->invalid;
    paint.erase = w->erase;
    w->invalid = {};
    w->erase = false;
    Bitmap& surface = surface_of(*w);
    paint.dc = DeviceContext(surface.is_valid() ? &surface : nullptr);
    paint.dc.set_clip(paint.paint);
    if (paint.erase)
        send_message(window, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&paint.dc), 0);
    return true;
}

void end_paint(WindowHandle window, PaintStruct& paint)
{
    paint.dc.select_bitmap(nullptr);
    if (detail::really_visible(window))
        detail::screen_changed();
}

bool get_dc(WindowHandle window, DeviceContext& dc)
{
    WindowState* w = find(window);
    if (!w)
        return false;
    Bitmap& surface = surface_of(*w);
    dc = DeviceContext(surface.is_valid() ? &surface : nullptr);
    return true;
}

void release_dc(WindowHandle window, DeviceContext& dc)
{
    dc.select_bitmap(nullptr);
    if (detail::really_visible(window))
        detail::screen_changed();
}

const Bitmap* window_surface(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? &surface_of(*w) : nullptr;
}

}
