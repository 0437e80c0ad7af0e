#include "pelmo/platform/window/Screen.h"

#include <SDL.h>

#include <SDL_image.h>
#include <algorithm>
#include <cmath>

#include <atomic>
#include <cstring>
#include <deque>
#include <optional>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/window/BottomBar.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/FullScreen.h"
#include "pelmo/platform/window/Icons.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

namespace {

std::atomic<Color> g_desktop_color { rgb(0, 0, 0) };
// The largest scale the skins have pictures for.
constexpr int max_skin_scale = 4;
// The default skin's palette: a shade darker than its background, so
// the title bar frames the forms without competing with them.
constexpr Color top_bar_color = rgb(0x0A, 0x0D, 0x10);
constexpr Color top_bar_text = rgb(255, 255, 255);
// The skin's raised surface (its buttons).
constexpr Color ok_button_color = rgb(0x26, 0x30, 0x3A);

// The user-interface thread's queue hook: input from SDL, paint messages
// on demand, and (with a display) the wait inside SDL so that input and
// posts from other threads both end it without polling.
class ScreenHook final : public QueueHook {
public:
    void pump() override;
    bool synthesize(Message& message, const MessageFilter& filter, bool) override
    {
        return detail::synthesize_paint(message, filter);
    }
    bool owns_wait() const override;
    void wait(int timeout_ms) override;
    void wake() override;

    std::atomic<bool> m_wake_pending { false };
    std::deque<SDL_Event> m_pending;
};

struct ScreenState {
    bool open { false };
    bool headless { true };
    SDL_Window* window { nullptr };
    Size size {};
    // The zoom left to the blit: TONARO_ZOOM less what the screen draws in
    // its own pixels (pelmo::pixel_zoom()).
    int zoom { 1 };
    // The screen is the display's usable area, full screen.
    bool fills_display { false };
    // The window's own size changed: the screen follows it.
    bool resizing_window { false };
    pelmo::WorkArea work {};
    Bitmap surface;
    bool dirty { true };
    // A frame has reached the desktop window (said once in the log).
    bool presented { false };
    FontHandle title_font { nullptr };
    FontHandle key_font { nullptr };
    uint32_t wake_event { 0 };
    ScreenHook hook;
};

ScreenState& state()
{
    // Never destroyed: the process may end while windows still exist.
    static ScreenState* s = new ScreenState;
    return *s;
}

void present();

// The desktop window shows the icon of the first window class that has one.
void set_desktop_icon(SDL_Window* window)
{
    uint32_t icon_id = 0;
    for (WindowHandle h : detail::windows().z_order)
        icon_id = icon_id ? icon_id : get_class_icon(h);
    const Bitmap* icon = load_icon(icon_id ? icon_id : IDI_PROGRAM, 64);
    if (!icon)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->row(0)),
        icon->width(), icon->height(), 32, icon->stride() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

// Draws an icon with its alpha over what is there.
void draw_icon(DeviceContext& dc, const Bitmap& icon, Point at)
{
    Bitmap* target = dc.target();
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            Color c = icon.at(x, y);
            uint32_t a = alpha_of(c);
            if (a == 0 || !target->contains(at.x + x, at.y + y))
                continue;
            Color& d = target->at(at.x + x, at.y + y);
            auto mix = [&](int shift) {
                uint32_t s = (c >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                return ((t * (255 - a) + s * a) / 255) << shift;
            };
            d = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
}

// The desktop window appears with the first visible window, so that a
// start that only hands its command line over shows nothing.
void make_desktop_window(ScreenState& s)
{
    if (s.headless || s.window)
        return;
    bool anything_visible = false;
    for (WindowHandle h : detail::windows().z_order)
        anything_visible = anything_visible || is_window_visible(h);
    if (!anything_visible)
        return;
    // Resizable: a new size picks the nearest layout (window_resized).
    uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (s.fills_display)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(pelmo::is_smartphone() ? "Tonaro (Smartphone)" : "Tonaro",
        SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.size.width * s.zoom, s.size.height * s.zoom, flags);
    if (!s.window) {
        log() << u"Screen: no desktop window (" << SDL_GetError() << u"), running headless\n";
        s.headless = true;
    } else {
        set_desktop_icon(s.window);
        int width = 0, height = 0;
        SDL_GetWindowSize(s.window, &width, &height);
        log() << u"Screen: desktop window " << width << u"x" << height << u"\n";
    }
    s.dirty = true;
}

// Until the desktop window exists there is no input to wait for, and
// SDL could only poll: the queue's own wait serves.
bool ScreenHook::owns_wait() const { return state().window != nullptr; }

void ScreenHook::pump()
{
    make_desktop_window(state());
    m_wake_pending.store(false);
    while (!m_pending.empty()) {
        SDL_Event event = m_pending.front();
        m_pending.pop_front();
        detail::handle_sdl_event(event);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event))
        detail::handle_sdl_event(event);
}

void ScreenHook::wait(int timeout_ms)
{
    present();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms < 0 ? -1 : timeout_ms))
        m_pending.push_back(event);
}

void ScreenHook::wake()
{
    // One wake-up event is enough until the loop has looked again.
    if (m_wake_pending.exchange(true))
        return;
    SDL_Event event {};
    event.type = state().wake_event;
    SDL_PushEvent(&event);
}

void compose_window(DeviceContext& dc, WindowHandle handle, const Rect& clip)
{
    detail::WindowState* w = detail::find(handle);
    if (!w || !w->visible())
        return;
    Rect r = detail::screen_rect(handle);
    Rect area = r.intersect(clip);
    if (area.is_empty())
        return;
    dc.set_clip(area);
    if (w->surface.is_valid())
        bit_blt(dc, r.left, r.top, r.width(), r.height(), w->surface, 0, 0, SRCCOPY);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        compose_window(dc, *it, area);
}

void draw_text_in(DeviceContext& dc, FontHandle font, Color color, std::u16string_view text, Rect rect,
    uint32_t format)
{
    dc.clear_clip();
    dc.select_font(font);
    dc.set_text_color(color);
    dc.set_background_mode(TRANSPARENT);
    draw_text(dc, text, rect, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// The bars' fonts, made when the bars are first drawn.
void make_bar_fonts(ScreenState& s)
{
    if (s.title_font)
        return;
    LogFont title;
    // At least 12 pixels where the bar has room (a 20-pixel bar, as on
    // the small smartphone, has): smaller is hard to read.
    title.height = -std::max(s.work.y * 11 / 26, std::min(12, s.work.y * 3 / 5));
    title.weight = 700;
    title.face = u"Tahoma";
    s.title_font = create_font(title);
    LogFont key = title;
    key.weight = 400;
    s.key_font = create_font(key);
}

// A rectangle with its corners rounded by `radius`, row by row.
void fill_rounded(DeviceContext& dc, const Rect& r, int radius, Color color)
{
    radius = std::min({ radius, r.width() / 2, r.height() / 2 });
    for (int y = r.top; y < r.bottom; ++y) {
        const int from_edge = std::min(y - r.top, r.bottom - 1 - y);
        int inset = 0;
        if (from_edge < radius) {
            const double dy = radius - from_edge - 0.5;
            inset = int(std::lround(radius - std::sqrt(std::max(0.0, double(radius) * radius - dy * dy))));
        }
        fill_rect(dc, { r.left + inset, y, r.right - inset, y + 1 }, color);
    }
}

void draw_bars(DeviceContext& dc)
{
    ScreenState& s = state();
    Rect top = top_bar_rect();
    if (top.is_empty())
        return;
    make_bar_fonts(s);
    WindowHandle active = get_active_window();
    dc.clear_clip();
    fill_rect(dc, top, top_bar_color);
    Rect title = top;
    title.left += 6;
    if (active) {
        // The active window's icon, left of its title.
        int size = top.height() * 2 / 3;
        if (const Bitmap* icon = load_icon(get_class_icon(active), size)) {
            draw_icon(dc, *icon, { title.left, top.top + (top.height() - size) / 2 });
            title.left += size + 6;
        }
    }
    if (active && has_ok_button(active)) {
        Rect ok = ok_button_rect();
        title.right = ok.left - 4;
        // A raised button with round corners, as the skin draws its own.
        fill_rounded(dc, ok, ok.height() / 4, ok_button_color);
        draw_text_in(dc, s.title_font, top_bar_text, u"ok", ok, DT_CENTER);
    }
    if (active)
        draw_text_in(dc, s.title_font, top_bar_text, get_window_text(active), title, DT_LEFT);

    detail::draw_bottom_bar(dc, bottom_bar_rect());
}

void compose()
{
    ScreenState& s = state();
    if (!s.dirty)
        return;
    s.dirty = false;
    s.surface.fill(g_desktop_color.load());
    DeviceContext dc(&s.surface);
    Rect whole = Rect::from_size({ 0, 0 }, s.size);
    auto& z = detail::windows().z_order;
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        compose_window(dc, *it, whole);
    if (!active_window_is_full_screen())
        draw_bars(dc);
}

void present()
{
    ScreenState& s = state();
    if (!s.dirty)
        return;
    compose();
    if (s.headless || !s.window)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(s.surface.row(0), s.surface.width(),
        s.surface.height(), 32, s.surface.stride() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (target && source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (s.zoom == 1)
            SDL_BlitSurface(source, nullptr, target, nullptr);
        else
            SDL_BlitScaled(source, nullptr, target, nullptr);
        if (SDL_UpdateWindowSurface(s.window) == 0 && !s.presented) {
            s.presented = true;
            log() << u"Screen: first frame shown\n";
        }
    }
    if (source)
        SDL_FreeSurface(source);
}

// The display's usable area when the screen is to take it: asked for
// (TONARO_SCREEN=auto), or by default on a phone-sized display.
std::optional<pelmo::ScreenSize> display_screen()
{
    const pelmo::ScreenRequest request = pelmo::screen_request();
    // The phones' layouts are the Pocket PC edition's; the Smartphone
    // edition keeps the screens its layouts are made for.
    if (request == pelmo::ScreenRequest::Given || pelmo::is_smartphone())
        return std::nullopt;
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 64 || usable.h < 64)
        return std::nullopt;
    const pelmo::ScreenSize size { std::min(usable.w, 4096), std::min(usable.h, 4096) };
    if (request == pelmo::ScreenRequest::Unset && !pelmo::is_phone_sized(size))
        return std::nullopt;
    return size;
}

// How much of the zoom the screen draws in its own pixels: the largest
// divisor of it that keeps the skin within its largest scale.
int sharp_zoom(pelmo::ScreenSize size, int zoom)
{
    const int scale = pelmo::screen_pixel_scale(size.width, size.height);
    for (int sharp = zoom; sharp > 1; --sharp) {
        if (zoom % sharp == 0 && scale * sharp <= max_skin_scale && size.width * sharp <= 4096
            && size.height * sharp <= 4096)
            return sharp;
    }
    return 1;
}

bool start_video()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    // No display to talk to: go on without one.
    log() << u"Screen: no display (" << SDL_GetError() << u"), running headless\n";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}

bool open_screen()
{
    ScreenState& s = state();
    if (s.open)
        return true;
    if (!start_video())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    s.headless = !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    pelmo::ScreenSize size = pelmo::screen_size();
    int zoom = std::max(1, pelmo::screen_zoom());
    if (!s.headless) {
        if (std::optional<pelmo::ScreenSize> display = display_screen()) {
            size = *display;
            zoom = 1;
            s.fills_display = true;
        }
    }
    // The zoom drawn sharp: the same screen at more pixels, its skin at a
    // larger scale with that scale's pictures and fonts.
    const int sharp = sharp_zoom(size, zoom);
    s.zoom = zoom / sharp;
    size = { size.width * sharp, size.height * sharp };
    pelmo::set_pixel_zoom(sharp);
    if (size != pelmo::screen_size())
        pelmo::set_screen_size(size);
    s.size = { size.width, size.height };
    s.work = pelmo::default_work_area(size.width, size.height);
    s.surface.create(size.width, size.height, g_desktop_color.load());
    s.wake_event = SDL_RegisterEvents(1);

    SDL_StartTextInput();
    set_queue_hook(&s.hook);
    s.open = true;
    log() << u"Screen: " << size.width << u"x" << size.height << u" zoom " << s.zoom << u" sharp zoom "
          << sharp << (s.fills_display ? u" full screen" : u"") << u" driver " << (driver ? driver : "none")
          << u"\n";
    return true;
}

bool screen_is_headless() { return state().headless; }

Size screen_pixels() { return state().size; }

Rect screen_work_area()
{
    const pelmo::WorkArea& w = state().work;
    return Rect::from_size({ w.x, w.y }, { w.width, w.height });
}

Rect top_bar_rect()
{
    ScreenState& s = state();
    return { 0, 0, s.size.width, s.work.y };
}

Rect bottom_bar_rect()
{
    ScreenState& s = state();
    return { 0, s.work.y + s.work.height, s.size.width, s.size.height };
}

Rect ok_button_rect()
{
    Rect top = top_bar_rect();
    int inset = top.height() / 5;
    int width = top.height() * 3 / 2;
    return { top.right - inset - width, top.top + inset, top.right - inset, top.bottom - inset };
}

Rect soft_key_rect(int index, int count) { return soft_key_part(bottom_bar_rect(), index, count); }

const Bitmap& screen_surface()
{
    compose();
    return state().surface;
}

Cursor set_cursor(Cursor cursor)
{
    static Cursor current = Cursor::Arrow;
    // Each shape is made once and kept.
    static SDL_Cursor* shapes[int(Cursor::AppStarting) + 1] = {};
    static constexpr SDL_SystemCursor system_shapes[]
        = { SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAIT, SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_HAND,
              SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE,
              SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_NO,
              SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAITARROW };
    Cursor previous = current;
    current = cursor;
    if (!open_screen() || state().headless)
        return previous;
    SDL_Cursor*& shape = shapes[int(cursor)];
    if (!shape)
        shape = SDL_CreateSystemCursor(system_shapes[int(cursor)]);
    if (shape)
        SDL_SetCursor(shape);
    return previous;
}

void raise_screen()
{
    if (state().window)
        SDL_RaiseWindow(state().window);
}

void minimize_screen()
{
    if (state().window)
        SDL_MinimizeWindow(state().window);
}

void set_desktop_color(Color color)
{
    if (g_desktop_color.exchange(color) != color)
        state().dirty = true;
}

bool save_screen_png(const std::string& host_path)
{
    const Bitmap& bitmap = screen_surface();
    if (!bitmap.is_valid())
        return false;
    // Presentation ignores alpha; a PNG of the screen is opaque.
    Bitmap copy = bitmap.clone();
    for (int y = 0; y < copy.height(); ++y) {
        uint32_t* row = copy.row(y);
        for (int x = 0; x < copy.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(copy.row(0), copy.width(), copy.height(), 32,
        copy.stride() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    bool ok = IMG_SavePNG(surface, host_path.c_str()) == 0;
    SDL_FreeSurface(surface);
    log() << u"Screen: saved " << host_path << (ok ? u"" : u" failed") << u"\n";
    return ok;
}

void detail::screen_changed() { state().dirty = true; }

void detail::ensure_screen() { open_screen(); }

void detail::window_resized(Size window_size)
{
    ScreenState& s = state();
    if (!s.window)
        return;
    const Size size { window_size.width / s.zoom, window_size.height / s.zoom };
    if (size == s.size)
        return;
    // A rotation of the display, or the user's hand: the nearest layout for
    // the new size, as a rotation by F9 gets it.
    log() << u"Screen: the window is now " << window_size.width << u"x" << window_size.height << u"\n";
    s.resizing_window = true;
    change_screen_size(size);
    s.resizing_window = false;
}

void detail::resize_screen(Size size)
{
    ScreenState& s = state();
    s.size = size;
    s.work = pelmo::default_work_area(size.width, size.height);
    s.surface.create(size.width, size.height, g_desktop_color.load());
    // The bars' fonts follow the bar height.
    if (s.title_font) {
        delete_font(s.title_font);
        delete_font(s.key_font);
        s.title_font = s.key_font = nullptr;
    }
    if (s.window && !s.resizing_window && !s.fills_display)
        SDL_SetWindowSize(s.window, size.width * s.zoom, size.height * s.zoom);
    s.dirty = true;
    log() << u"Screen: now " << size.width << u"x" << size.height << u"\n";
}

uint32_t detail::wake_event_type() { return state().wake_event; }

int detail::screen_zoom_factor() { return state().zoom; }

}
