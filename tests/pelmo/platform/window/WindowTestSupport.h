/*
 * Gives tests windows that log every message they receive and paint their whole client area in one
 * colour. make_window registers the test classes, creates the window hidden, attaches the caller's
 * Recorder as window data and only then shows it, so the show and paint messages are logged.
 * recording_proc looks that Recorder up on each call and falls back to default_window_proc when
 * none is attached. The Recorder must outlive its window. run_pending and screen_pixel let a test
 * drive the loop and read back what reached the screen.
 */
#pragma once
// Windows that record what they receive and paint themselves in one colour.

#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "support/MessageLoop.h"

namespace window_test {

using namespace pelmo::platform;

// seen and painted keep arrival order. color defaults to pure red and can be changed before the
// next paint.
struct Recorder {
    std::vector<Message> seen;
    std::vector<Rect> painted;
    Color color { rgb(255, 0, 0) };

    // Each comparison adds 1 on a match and 0 otherwise, so the result is the number of matching
    // messages.
    int count(uint32_t id) const
    {
        int n = 0;
        for (const Message& m : seen)
            n += m.id == id;
        return n;
    }
    // Scanning from the back returns the newest match. The pointer points into seen, so the next
    // push_back may invalidate it.
    const Message* last(uint32_t id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->id == id)
                return &*it;
        }
        return nullptr;
    }
};

inline intptr_t recording_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    // Messages sent during create_window, before set_window_data runs, find no recorder and are
    // passed on unlogged.
    auto* recorder = static_cast<Recorder*>(get_window_data(window));
    if (recorder) {
        Message m;
        m.window = window;
        m.id = id;
        m.wparam = wparam;
        m.lparam = lparam;
        recorder->seen.push_back(m);
        // The logged area is the paint area from begin_paint, but the fill covers the whole client
        // rect, so every paint leaves the full window in color.
        if (id == WM_PAINT) {
            PaintStruct ps;
            begin_paint(window, ps);
            recorder->painted.push_back(ps.paint);
            fill_rect(ps.dc, get_client_rect(window), recorder->color);
            end_paint(window, ps);
            return 0;
        }
    }
    return default_window_proc(window, id, wparam, lparam);
}

inline void register_test_classes()
{
    // The second class differs only in having no class styles, which gives tests a window without
    // double clicks or resize redraws.
    register_class({ u"TestWindow", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, recording_proc });
    register_class({ u"TestNoDouble", 0, recording_proc });
}

inline WindowHandle make_window(Recorder& recorder, Rect rect, uint32_t style = WS_POPUP | WS_VISIBLE,
    WindowHandle parent = nullptr, const char16_t* class_name = u"TestWindow")
{
    register_test_classes();
    // WS_VISIBLE is stripped here and applied by show_window after the recorder is attached.
    // Otherwise the first show and paint would go unrecorded.
    WindowHandle w = create_window(class_name, u"test", style & ~WS_VISIBLE, rect.left, rect.top,
        rect.width(), rect.height(), parent);
    set_window_data(w, &recorder);
    if (style & WS_VISIBLE)
        show_window(w, SW_SHOW);
    return w;
}

// Runs everything that is waiting, paint messages included.
using message_loop::run_pending;

// Masking keeps the low 24 bits, so 0xFF123456 compares equal to a colour whose value is 0x123456.
inline Color screen_pixel(int x, int y) { return screen_surface().at(x, y) & 0x00FFFFFFu; }

}
