/*
 * Keeps every window's state in one shared table keyed by handle, guarded by a mutex for lookups,
 * beside a front-to-back list of top-level windows and per-window lists of children. Popups are
 * top-level windows whose parent is their owner; only WS_CHILD windows hang in a parent's children
 * list, and their rects are relative to that parent. Sent messages call the window procedure
 * directly, but only on the thread that created the window. Posted messages, timers and text set
 * from other threads go through the owning thread's queue. Changes to order, activation, titles,
 * bars or geometry call screen_changed so the screen is composed again.
 */
#include "pelmo/platform/window/Window.h"

#include <algorithm>
#include <optional>

#include "pelmo/platform/window/SystemClasses.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/DeviceFacts.h"

namespace pelmo::platform {

using detail::find;
using detail::windows;
using detail::WindowState;

namespace detail {

WindowSystem& windows()
{
    // Allocated once and never deleted, so the system stays usable even from code that runs during
    // program exit.
    static WindowSystem* system = new WindowSystem;
    return *system;
}

WindowState* find(WindowHandle window)
{
    // A null handle is answered without taking the lock; the returned pointer is used after the
    // lock is released.
    if (!window)
        return nullptr;
    WindowSystem& s = windows();
    std::lock_guard guard(s.mutex);
    auto found = s.table.find(window);
    return found == s.table.end() ? nullptr : found->second.get();
}

WindowHandle top_level_of(WindowHandle window)
{
    WindowState* w = find(window);
    // Climbs only through WS_CHILD links, so a popup counts as its own top level and is not folded
    // into its owner.
    while (w && w->is_child() && find(w->parent))
        w = find(w->parent);
    return w ? w->handle : nullptr;
}

Bitmap& surface_of(WindowState& w)
{
    const int width = std::max(0, w.rect.width()), height = std::max(0, w.rect.height());
    // Created lazily and white, and only for a non-empty size: a 240x0 window keeps whatever
    // surface it had, which resize_surface has already reset.
    if (width > 0 && height > 0 && (w.surface.width() != width || w.surface.height() != height))
        w.surface.create(width, height, rgb(255, 255, 255));
    return w.surface;
}

bool really_visible(WindowHandle window)
{
    // Only the WS_CHILD chain is checked; a popup's owner being hidden does not make the popup
    // invisible here.
    for (WindowState* w = find(window); w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->visible())
            return false;
    }
    // The loop alone would say true for an unknown handle, so existence is checked separately.
    return find(window) != nullptr;
}

bool really_enabled(WindowHandle window)
{
    for (WindowState* w = find(window); w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->enabled())
            return false;
    }
    return find(window) != nullptr;
}

Rect screen_rect(WindowHandle window)
{
    WindowState* w = find(window);
    if (!w)
        return {};
    Rect r = w->rect;
    // Adds each ancestor's offset: a child at (5,10) inside a top-level window at (0,26) ends up
    // at (5,36) on the screen.
    for (WindowState* p = w->is_child() ? find(w->parent) : nullptr; p;
         p = p->is_child() ? find(p->parent) : nullptr)
        r = r.offset(p->rect.left, p->rect.top);
    return r;
}

}

namespace {

bool on_owner_thread(const WindowState* w) { return w && w->thread == current_thread_id(); }

// A new size drops the old pixels; surface_of makes the new ones when the
// window is drawn on.
void resize_surface(WindowState& w)
{
    if (w.surface.width() != w.rect.width() || w.surface.height() != w.rect.height())
        w.surface.reset();
}

void remove_from_z_order(WindowHandle window)
{
    auto& z = windows().z_order;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
}

bool is_owned_by(WindowHandle window, WindowHandle owner)
{
    // Follows every parent link, child or owner, so popups owned by popups of `window` also count.
    for (WindowState* w = find(window); w && w->parent; w = find(w->parent)) {
        if (w->parent == owner)
            return true;
    }
    return false;
}

// Brings a top-level window to the front; the popups it owns stay above it.
void bring_to_top(WindowHandle window)
{
    auto& z = windows().z_order;
    std::vector<WindowHandle> owned;
    // The front of z_order is the topmost window, as window_from_point and activate_another read
    // it. With z = [A, W, P] and P owned by W, the result is [P, W, A]; owned windows keep their
    // relative order.
    for (WindowHandle h : z) {
        if (h != window && is_owned_by(h, window))
            owned.push_back(h);
    }
    remove_from_z_order(window);
    for (WindowHandle h : owned)
        remove_from_z_order(h);
    z.insert(z.begin(), window);
    z.insert(z.begin(), owned.begin(), owned.end());
    detail::screen_changed();
}

void activate(WindowHandle window)
{
    auto& s = windows();
    WindowHandle old = s.active;
    if (old == window)
        return;
    // Set before the messages go out, so WM_ACTIVATE handlers already see the new active window.
    // Each side receives the other window in lparam.
    s.active = window;
    if (find(old))
        send_message(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<intptr_t>(window));
    if (find(window))
        send_message(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<intptr_t>(old));
    else
        set_focus(nullptr);
    detail::screen_changed();
}

// After the active window went away or was hidden: its owner, else the
// front-most visible and enabled top-level window.
void activate_another(WindowHandle leaving, WindowHandle owner)
{
    WindowHandle next = nullptr;
    if (owner && detail::really_visible(owner) && detail::really_enabled(owner))
        next = owner;
    if (!next) {
        for (WindowHandle h : windows().z_order) {
            WindowState* c = find(h);
            // `leaving` is skipped explicitly because on the hide path it is still in z_order, and
            // windows being torn down are skipped so focus does not land on them.
            if (h != leaving && c && c->visible() && c->enabled() && !c->destroying) {
                next = h;
                break;
            }
        }
    }
    if (next)
        set_foreground_window(next);
    else
        activate(nullptr);
}

bool holds(WindowHandle outer, WindowHandle inner)
{
    // True when `inner` is `outer` itself or lies inside it through WS_CHILD links.
    for (WindowState* w = find(inner); w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (w->handle == outer)
            return true;
    }
    return false;
}

void destroy_one(WindowHandle window)
{
    auto& s = windows();
    WindowState* w = find(window);
    // The flag stops re-entry, for instance a WM_DESTROY handler or an owned popup calling back
    // into destruction of the same window.
    if (!w || w->destroying)
        return;
    w->destroying = true;

    // Popups owned by the window go first, as on the platform.
    std::vector<WindowHandle> owned;
    for (WindowHandle h : s.z_order) {
        WindowState* c = find(h);
        if (c && c->parent == window)
            owned.push_back(h);
    }
    for (WindowHandle h : owned)
        destroy_one(h);

    if (s.capture && holds(window, s.capture))
        release_capture();
    if (s.focus && holds(window, s.focus))
        s.focus = nullptr;
    // Read before WM_DESTROY, whose handler may change activation.
    bool was_active = s.active == window;

    send_message(window, WM_DESTROY, 0, 0);
    w = find(window);
    // Copied because each child's destruction erases it from this very vector.
    std::vector<WindowHandle> children = w ? w->children : std::vector<WindowHandle> {};
    for (WindowHandle child : children)
        destroy_one(child);

    w = find(window);
    if (!w)
        return;
    if (w->is_child()) {
        if (WindowState* p = find(w->parent))
            std::erase(p->children, window);
    } else {
        remove_from_z_order(window);
    }
    // Read before the erase below, which frees the state that `w` points to.
    ThreadId thread = w->thread;
    WindowHandle owner = w->is_child() ? nullptr : w->parent;
    {
        std::lock_guard guard(s.mutex);
        s.table.erase(window);
        // A text still waiting for the owning thread is dropped with the window, so a later
        // WM_POSTED_TEXT finds nothing to apply.
        s.posted_titles.erase(window);
    }
    queue_forget_window(thread, window);
    if (was_active) {
        s.active = nullptr;
        // `active` is cleared first so that activate sees a change and sends WM_ACTIVATE to the
        // new window.
        activate_another(window, owner);
    }
    detail::screen_changed();
}

}

bool register_class(const WindowClass& window_class)
{
    auto& classes = windows().classes;
    // Empty names and names already registered are refused; the first registration wins.
    if (window_class.name.empty() || classes.count(window_class.name))
        return false;
    WindowClass copy = window_class;
    if (!copy.procedure)
        copy.procedure = default_window_proc;
    classes.emplace(copy.name, copy);
    return true;
}

bool unregister_class(std::u16string_view name) { return windows().classes.erase(std::u16string(name)) > 0; }

WindowHandle create_window(std::u16string_view class_name, std::u16string_view title, uint32_t style, int x,
    int y, int width, int height, WindowHandle parent)
{
    auto& s = windows();
    auto found = s.classes.find(std::u16string(class_name));
    // Unknown names get one chance as a system class, registered on first use.
    if (found == s.classes.end() && detail::register_system_class(class_name))
        found = s.classes.find(std::u16string(class_name));
    if (found == s.classes.end())
        return nullptr;
    if (parent && !find(parent))
        return nullptr;
    if ((style & WS_CHILD) && !parent)
        return nullptr;
    detail::ensure_screen();
    // The first thread to create a window becomes the one ui_thread reports.
    if (s.thread == 0)
        s.thread = current_thread_id();
    ensure_message_queue();

    // A default position and size fill the work area.
    Size screen = { pelmo::screen_size().width, pelmo::screen_size().height };
    pelmo::WorkArea work = pelmo::default_work_area(screen.width, screen.height);
    // Only the x argument decides the default position, so a supplied y is overwritten. Children
    // start at the work area's x but at y 0 within their parent.
    if (x == CW_USEDEFAULT) {
        x = work.x;
        y = (style & WS_CHILD) ? 0 : work.y;
    }
    // Likewise only width decides the default size, and height follows it.
    if (width == CW_USEDEFAULT) {
        width = work.width;
        height = work.height;
    }

    auto record = std::make_unique<WindowState>();
    WindowState* w = record.get();
    w->thread = current_thread_id();
    w->class_name = found->second.name;
    w->class_style = found->second.style;
    w->class_icon = found->second.icon;
    w->procedure = found->second.procedure;
    w->title = title;
    // WS_VISIBLE is held back so that show_window at the end does the showing, with its
    // WM_SHOWWINDOW, z-order and activation.
    w->style = style & ~WS_VISIBLE;
    w->parent = parent;
    w->rect = Rect::from_size({ x, y }, { std::max(0, width), std::max(0, height) });
    resize_surface(*w);
    {
        std::lock_guard guard(s.mutex);
        // Handles are the counter shifted by four bits: counter 3 gives handle 0x30.
        w->handle = reinterpret_cast<WindowHandle>(s.next_handle++ << 4);
        s.table.emplace(w->handle, std::move(record));
    }
    WindowHandle handle = w->handle;
    if (w->is_child())
        find(parent)->children.insert(find(parent)->children.begin(), handle);
    else
        s.z_order.push_back(handle);

    // A WM_CREATE result of -1 cancels creation, and the half-made window is destroyed.
    if (send_message(handle, WM_CREATE, 0, 0) == -1) {
        destroy_window(handle);
        return nullptr;
    }
    // Each send below can run handlers that destroy the window, hence the repeated lookups.
    if (!find(handle))
        return nullptr;
    Rect r = find(handle)->rect;
    send_message(handle, WM_SIZE, SIZE_RESTORED, make_lparam(r.width(), r.height()));
    send_message(handle, WM_MOVE, 0, make_lparam(r.left, r.top));
    invalidate_rect(handle, nullptr, true);
    if (style & WS_VISIBLE)
        show_window(handle, SW_SHOW);
    return find(handle) ? handle : nullptr;
}

bool destroy_window(WindowHandle window)
{
    WindowState* w = find(window);
    // Only the owning thread may destroy; an unknown handle also fails here.
    if (!on_owner_thread(w))
        return false;
    destroy_one(window);
    return true;
}

bool is_window(WindowHandle window) { return find(window) != nullptr; }

intptr_t default_window_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    switch (message) {
    case WM_CLOSE:
        destroy_window(window);
        return 0;
    case WM_ACTIVATE:
        // The default reaction to activation is to give the window itself the focus.
        if (low_word(wparam) != WA_INACTIVE && is_window_enabled(window))
            set_focus(window);
        return 0;
    case WM_PAINT: {
        PaintStruct paint;
        // Begin and end with nothing drawn, so the pending invalid area is consumed.
        begin_paint(window, paint);
        end_paint(window, paint);
        return 0;
    }
    case WM_SETTEXT:
        if (WindowState* w = find(window); w && lparam) {
            // lparam is the address of a u16string_view, as set_window_text sends it; the function
            // returns 1 even when nothing was changed.
            w->title = *reinterpret_cast<const std::u16string_view*>(lparam);
            detail::screen_changed();
        }
        return 1;
    default:
        return 0;
    }
}

WindowProc get_window_proc(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->procedure : nullptr;
}

WindowProc set_window_proc(WindowHandle window, WindowProc procedure)
{
    WindowState* w = find(window);
    // A null procedure is refused, and nullptr then signals failure.
    if (!w || !procedure)
        return nullptr;
    WindowProc previous = w->procedure;
    w->procedure = procedure;
    return previous;
}

void set_window_data(WindowHandle window, void* data)
{
    if (WindowState* w = find(window))
        w->data = data;
}

void* get_window_data(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->data : nullptr;
}

bool post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    auto& s = windows();
    // Posting under the table's lock: a window destroyed meanwhile either
    // refuses the post or drops the message when it forgets its queue.
    std::lock_guard guard(s.mutex);
    auto found = s.table.find(window);
    if (found == s.table.end())
        return false;
    Message m;
    m.window = window;
    m.id = message;
    m.wparam = wparam;
    m.lparam = lparam;
    return post_to_thread(found->second->thread, m);
}

intptr_t send_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    WindowState* w = find(window);
    if (!on_owner_thread(w))
        return 0;
    // Runs the procedure synchronously; from another thread, or for an unknown window, the result
    // is 0, the same as a handler returning 0.
    return w->procedure(window, message, wparam, lparam);
}

bool translate_message(const Message& message)
{
    if (message.id != WM_KEYDOWN)
        return false;
    char16_t c = 0;
    // Only backspace, tab, return and escape key-downs produce a WM_CHAR; every other key yields
    // nothing.
    switch (message.wparam) {
    case 0x08:
        c = 8;
        break; // backspace
    case 0x09:
        c = 9;
        break; // tab
    case 0x0D:
        c = 13;
        break; // return
    case 0x1B:
        c = 27;
        break; // escape
    default:
        return false;
    }
    WindowState* w = find(message.window);
    if (!w)
        return false;
    Message character = message;
    character.id = WM_CHAR;
    character.wparam = c;
    // The character goes to the owner thread's queue as a copy of the key message with its id and
    // wparam replaced.
    return post_to_thread(w->thread, character, true);
}

intptr_t dispatch_message(const Message& message)
{
    if (!message.window)
        return 0;
    if (message.id == detail::WM_POSTED_TEXT) {
        // The text is taken out under the lock but applied after it is released, since
        // set_window_text takes the same lock.
        std::optional<std::u16string> text;
        {
            auto& s = windows();
            std::lock_guard guard(s.mutex);
            if (auto found = s.posted_titles.find(message.window); found != s.posted_titles.end()) {
                text = std::move(found->second);
                s.posted_titles.erase(found);
            }
        }
        if (text)
            set_window_text(message.window, *text);
        return 0;
    }
    return send_message(message.window, message.id, message.wparam, message.lparam);
}

bool set_timer(WindowHandle window, uintptr_t id, uint32_t milliseconds)
{
    WindowState* w = find(window);
    // Timers belong to the owning thread's queue, even when set from another thread.
    return w && queue_set_timer(w->thread, window, id, milliseconds);
}

bool kill_timer(WindowHandle window, uintptr_t id)
{
    WindowState* w = find(window);
    return w && queue_kill_timer(w->thread, window, id);
}

bool set_window_text(WindowHandle window, std::u16string_view text)
{
    {
        // Another thread never touches the window: the text waits beside
        // the table (the latest wins) until the owning thread dispatches
        // the message and sets it.
        auto& s = windows();
        std::lock_guard guard(s.mutex);
        auto found = s.table.find(window);
        if (!window || found == s.table.end())
            return false;
        const ThreadId owner = found->second->thread;
        if (owner != current_thread_id()) {
            // Repeated cross-thread calls overwrite each other; the first WM_POSTED_TEXT to be
            // dispatched consumes the latest text, and later ones find nothing and do nothing.
            s.posted_titles[window] = std::u16string(text);
            Message m;
            m.window = window;
            m.id = detail::WM_POSTED_TEXT;
            return post_to_thread(owner, m);
        }
    }
    // On the owning thread the text passes by pointer to the view; the result reports whether the
    // handler left the window alive.
    send_message(window, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&text));
    return is_window(window);
}

std::u16string get_window_text(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->title : std::u16string();
}

std::u16string get_class_name(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->class_name : std::u16string();
}

uint32_t get_window_style(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->style : 0;
}

uint32_t get_class_icon(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->class_icon : 0;
}

WindowHandle get_parent(WindowHandle window)
{
    WindowState* w = find(window);
    // A parent or owner that has been destroyed is reported as none.
    return w && find(w->parent) ? w->parent : nullptr;
}

// A copy, front-most first.
std::vector<WindowHandle> top_level_windows() { return windows().z_order; }

WindowHandle find_window(std::u16string_view class_name, std::u16string_view title)
{
    for (WindowHandle h : windows().z_order) {
        WindowState* w = find(h);
        // An empty title matches any title, and the front-most match wins.
        if (w && w->class_name == class_name && (title.empty() || w->title == title))
            return h;
    }
    return nullptr;
}

bool show_window(WindowHandle window, ShowCommand command)
{
    WindowState* w = find(window);
    if (!on_owner_thread(w))
        return false;
    bool was_visible = w->visible();
    if (command == SW_HIDE) {
        // Hiding a hidden window does nothing and reports false.
        if (!was_visible)
            return false;
        // WM_SHOWWINDOW goes out while the window is still visible; a handler that destroys it
        // ends the hide there.
        send_message(window, WM_SHOWWINDOW, 0, 0);
        if (!(w = find(window)))
            return true;
        w->style &= ~WS_VISIBLE;
        auto& s = windows();
        if (s.capture && holds(window, s.capture))
            release_capture();
        if (s.active == window)
            activate_another(window, w->is_child() ? nullptr : w->parent);
        else if (s.focus && holds(window, s.focus))
            set_focus(s.active);
        detail::screen_changed();
        return true;
    }
    if (!was_visible) {
        send_message(window, WM_SHOWWINDOW, 1, 0);
        if (!(w = find(window)))
            return false;
        w->style |= WS_VISIBLE;
        invalidate_rect(window, nullptr, true);
    }
    // Showing a top-level window always brings it to the front, even if it was already visible;
    // children keep their place.
    if (!w->is_child()) {
        bring_to_top(window);
        if (command != SW_SHOWNOACTIVATE && w->enabled())
            activate(window);
    }
    detail::screen_changed();
    // Returns the visibility before the call.
    return was_visible;
}

bool is_window_visible(WindowHandle window) { return detail::really_visible(window); }

bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint)
{
    WindowState* w = find(window);
    if (!on_owner_thread(w))
        return false;
    Rect old = w->rect;
    w->rect = Rect::from_size({ x, y }, { std::max(0, width), std::max(0, height) });
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = old.width() != w->rect.width() || old.height() != w->rect.height();
    if (sized) {
        resize_surface(*w);
        w->invalid = {};
        // The invalid area is dropped along with the old pixels, and WM_SIZE carries the requested
        // width and height.
        send_message(window, WM_SIZE, SIZE_RESTORED, make_lparam(width, height));
    }
    if (moved && find(window))
        send_message(window, WM_MOVE, 0, make_lparam(x, y));
    // A size change always repaints, whatever `repaint` says.
    if (find(window) && (repaint || sized))
        invalidate_rect(window, nullptr, true);
    detail::screen_changed();
    return true;
}

Rect get_window_rect(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->rect : Rect {};
}

Rect get_client_rect(WindowHandle window)
{
    WindowState* w = find(window);
    // Client coordinates start at (0,0); windows here have no frame.
    return w ? Rect { 0, 0, w->rect.width(), w->rect.height() } : Rect {};
}

Point client_to_screen(WindowHandle window, Point point)
{
    Rect r = detail::screen_rect(window);
    // For an unknown window the rect is empty, so the point comes back unchanged.
    return { point.x + r.left, point.y + r.top };
}

Point screen_to_client(WindowHandle window, Point point)
{
    Rect r = detail::screen_rect(window);
    return { point.x - r.left, point.y - r.top };
}

namespace {

WindowHandle deepest_child_at(WindowHandle window, Point screen_point)
{
    WindowState* w = find(window);
    if (!w)
        return nullptr;
    for (WindowHandle child : w->children) {
        WindowState* c = find(child);
        // Hidden children are skipped; the first child containing the point decides, and the
        // search goes on inside it.
        if (c && c->visible() && detail::screen_rect(child).contains(screen_point))
            return deepest_child_at(child, screen_point);
    }
    return window;
}

}

WindowHandle window_from_point(Point screen_point)
{
    for (WindowHandle h : windows().z_order) {
        WindowState* w = find(h);
        // Top-level rects are already in screen coordinates; disabled windows are still returned.
        if (w && w->visible() && w->rect.contains(screen_point))
            return deepest_child_at(h, screen_point);
    }
    return nullptr;
}

bool enable_window(WindowHandle window, bool enable)
{
    WindowState* w = find(window);
    if (!on_owner_thread(w))
        return false;
    // Returns the state before the call, true meaning it was disabled; asking for the current
    // state changes nothing and sends no message.
    bool was_disabled = !w->enabled();
    if (was_disabled == !enable)
        return was_disabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    auto& s = windows();
    // A disabled window must not keep the focus, whether the focus is on itself or one of its
    // children.
    if (!enable && s.focus && holds(window, s.focus))
        set_focus(nullptr);
    send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

bool is_window_enabled(WindowHandle window)
{
    WindowState* w = find(window);
    return w && w->enabled();
}

bool set_foreground_window(WindowHandle window)
{
    // Any window, child or top-level, brings forward and activates its top-level window.
    WindowHandle top = detail::top_level_of(window);
    WindowState* w = find(top);
    if (!on_owner_thread(w))
        return false;
    bring_to_top(top);
    activate(top);
    return true;
}

WindowHandle get_foreground_window() { return windows().active; }

WindowHandle get_active_window() { return windows().active; }

WindowHandle set_focus(WindowHandle window)
{
    auto& s = windows();
    WindowHandle old = s.focus;
    if (window) {
        WindowState* w = find(window);
        // A null window clears the focus; otherwise it must belong to this thread and be enabled
        // along its whole child chain, and refusal returns nullptr.
        if (!on_owner_thread(w) || !detail::really_enabled(window))
            return nullptr;
        WindowHandle top = detail::top_level_of(window);
        if (top != s.active) {
            // Focus lives in the active window; moving it there activates it.
            bring_to_top(top);
            activate(top);
            // Activation may already have moved the focus through the default WM_ACTIVATE
            // handling, so the previous focus is read again.
            old = s.focus;
        }
    }
    if (old == window)
        return old;
    s.focus = window;
    if (find(old))
        send_message(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(window), 0);
    // The check on s.focus stops WM_SETFOCUS when the WM_KILLFOCUS handler has already moved the
    // focus elsewhere.
    if (find(window) && s.focus == window)
        send_message(window, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
    return old;
}

WindowHandle get_focus() { return windows().focus; }

WindowHandle set_capture(WindowHandle window)
{
    auto& s = windows();
    WindowHandle old = s.capture;
    // An unknown window leaves capture unchanged and returns nullptr.
    if (!find(window))
        return nullptr;
    s.capture = window;
    // The previous holder is told with the new holder in lparam; setting capture to the same
    // window again sends nothing.
    if (old && old != window && find(old))
        send_message(old, WM_CAPTURECHANGED, 0, reinterpret_cast<intptr_t>(window));
    return old;
}

bool release_capture()
{
    auto& s = windows();
    WindowHandle old = s.capture;
    s.capture = nullptr;
    // Always succeeds; the previous holder hears WM_CAPTURECHANGED with lparam 0.
    if (old && find(old))
        send_message(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

WindowHandle get_capture() { return windows().capture; }

void set_ok_button(WindowHandle window, bool shown)
{
    if (WindowState* w = find(window)) {
        w->ok_button = shown;
        // The top bar shows the button, so the screen is composed again.
        detail::screen_changed();
    }
}

bool has_ok_button(WindowHandle window)
{
    WindowState* w = find(window);
    return w && w->ok_button;
}

void set_menu_bar(WindowHandle window, std::vector<SoftKey> keys)
{
    if (WindowState* w = find(window)) {
        // Replaces all soft keys at once; the bottom bar is composed again.
        w->menu_bar = std::move(keys);
        detail::screen_changed();
    }
}

std::vector<SoftKey> get_menu_bar(WindowHandle window)
{
    WindowState* w = find(window);
    return w ? w->menu_bar : std::vector<SoftKey> {};
}

// Zero until the first window is created.
ThreadId ui_thread() { return windows().thread; }

}
