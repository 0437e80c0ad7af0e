/*
 * Drives the gallery form through a scripted tour in its own modal loop. Tour holds a queue of
 * steps, each a function that answers whether its state has been reached; act queues actions that
 * always succeed, and shot queues a screenshot. run arms a timer and enters the form's modal loop;
 * each tick runs the current step, moves on when it answers true, retries otherwise, and closes
 * the form after the last step. The two add_ functions inject pointer and key input at screen
 * points derived from form coordinates and wait for the matching control state before each
 * screenshot.
 */
#include "tools/gallery/GalleryTour.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/ui/Timer.h"
#include "tools/gallery/GalleryForm.h"

namespace gallery {

namespace {

using platform::Point;

// Steps 30 ms apart inside the form's modal loop; a step that answers
// false is tried again, for a second at most.
class Tour final : private TimerListener {
public:
    // The timer reports to this object as its listener, so the tour must outlive the timer's
    // ticks.
    Tour(GalleryForm& form, std::string folder, std::string prefix)
        : m_form(form)
        , m_folder(std::move(folder))
        , m_prefix(std::move(prefix))
        , m_timer(*this)
    {
    }

    void step(std::function<bool()> s) { m_steps.push_back(std::move(s)); }
    void act(std::function<void()> a)
    {
        // The action is captured by copy, so the queued step does not depend on the caller's
        // temporary.
        step([a] {
            a();
            return true;
        });
    }
    void shot(const std::string& state)
    {
        // For folder "build/screenshots", prefix "gallery-pocketpc" and state "01-initial" this
        // writes build/screenshots/gallery-pocketpc-01-initial.png; a failed save clears m_ok but
        // still counts as done, so the tour goes on.
        act([this, state] {
            const std::string path = m_folder + "/" + m_prefix + "-" + state + ".png";
            if (platform::save_screen_png(path))
                std::printf("%s\n", path.c_str());
            else
                m_ok = false;
        });
    }

    bool run()
    {
        // do_modal returns only when the form closes, which on_timer does after the last step or a
        // timeout.
        m_timer.start(0.05);
        m_form.do_modal();
        // A timeout also sets m_index to the end, so m_ok tells it apart; a form closed before the
        // end leaves m_index short and yields false.
        return m_ok && m_index == m_steps.size();
    }

private:
    void on_timer(Timer&) override
    {
        // Returning before the timer is restarted means no tick follows the close.
        if (m_index == m_steps.size()) {
            m_form.close();
            return;
        }
        if (m_steps[m_index]()) {
            ++m_index;
            m_tries = 0;
        } else if (++m_tries > 33) {
            std::fprintf(stderr, "gallery: tour step %zu not reached\n", m_index);
            m_ok = false;
            m_index = m_steps.size();
        }
        // The timer is restarted on every tick, after success and failure alike.
        m_timer.start(0.03);
    }

    GalleryForm& m_form;
    std::string m_folder;
    std::string m_prefix;
    Timer m_timer;
    std::vector<std::function<bool()>> m_steps;
    size_t m_index { 0 };
    int m_tries { 0 };
    bool m_ok { true };
};

Point screen_point(const GalleryForm& form, Point point)
{
    const platform::Rect window = platform::get_window_rect(form.window());
    // Adds the window's top-left to a window-relative point: window at (10, 20) and point (5, 5)
    // give (15, 25).
    return { window.left + point.x, window.top + point.y };
}

Point centre(const Control& control)
{
    const platform::Rect r = control.rect();
    // Integer division rounds down for positive sums: left 10 and right 21 give x 15.
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

}

static void add_button_steps(Tour& tour, GalleryForm& form, const std::function<Point(Point)>& at);
static void add_value_steps(Tour& tour, GalleryForm& form, const std::function<Point(Point)>& at);

bool run_tour(GalleryForm& form, const std::string& folder, const std::string& prefix)
{
    Tour tour(form, folder, prefix);
    // The step lambdas capture at by reference, so it must live until tour.run returns, which it
    // does as a local of this function.
    const std::function<Point(Point)> at = [&form](Point p) { return screen_point(form, p); };
    // Queued first, so the first tick takes this screenshot before any input is injected.
    tour.shot("01-initial");
    // On a smartphone the button and the check box are soft-key entries,
    // not on the screen.
    const bool buttons_drawn = form.plain.contains_point(centre(form.plain));
    // When the buttons are not drawn, their steps are skipped and the screenshot numbers jump from
    // 01 to 05.
    if (buttons_drawn)
        add_button_steps(tour, form, at);
    add_value_steps(tour, form, at);
    return tour.run();
}

static void add_button_steps(Tour& tour, GalleryForm& form, const std::function<Point(Point)>& at)
{
    // Down and up are separate steps so the pressed state can be waited for and photographed while
    // the pen is held.
    tour.act([&] { platform::inject_pointer_down(at(centre(form.plain))); });
    tour.step([&] { return form.plain.is_pressed(); });
    tour.shot("02-button-pressed");
    tour.act([&] { platform::inject_pointer_up(at(centre(form.plain))); });
    tour.step([&] { return !form.plain.is_pressed(); });
    tour.shot("03-button-clicked-focused");
    // Down and up in one action make a full click, which should toggle the check box; the next
    // step waits for it to read checked.
    tour.act([&] {
        platform::inject_pointer_down(at(centre(form.option)));
        platform::inject_pointer_up(at(centre(form.option)));
    });
    tour.step([&] { return form.option.is_checked(); });
    tour.shot("04-check-box-checked");
}

static void add_value_steps(Tour& tour, GalleryForm& form, const std::function<Point(Point)>& at)
{
    tour.act([&] {
        const platform::Rect r = form.progress.rect();
        // The drag starts 20 pixels in and ends at three quarters of the width; the step accepts
        // anything above 0.7, below the 0.75 of the release point.
        platform::inject_pointer_down(at({ r.left + 20, r.top + 12 }));
        platform::inject_pointer_move(at({ r.left + r.width() * 3 / 4, r.top + 12 }));
        platform::inject_pointer_up(at({ r.left + r.width() * 3 / 4, r.top + 12 }));
    });
    tour.step([&] { return form.progress.value() > 0.7; });
    tour.shot("05-progress-dragged");
    tour.act([&] {
        const platform::Rect r = form.scroll.rect();
        // The press is held, and the step waits until the value has reached at least 6 before the
        // screenshot; the release comes only afterwards.
        platform::inject_pointer_down(at({ r.right - 16, r.top + 16 }));
    });
    tour.step([&] { return form.scroll.value() >= 6; });
    tour.shot("06-scroll-bar-arrow-held");
    tour.act([&] {
        platform::inject_pointer_up(at({ form.scroll.rect().right - 16, form.scroll.rect().top + 16 }));
    });
    tour.act([&] {
        const platform::Rect b = form.grid.body_rect();
        // Column 0 is 120 pixels wide, so x 200 falls in the second column; the step expects this
        // point to select row 1, the second row.
        platform::inject_pointer_down(at({ b.left + 200, b.top + 60 }));
        platform::inject_pointer_up(at({ b.left + 200, b.top + 60 }));
    });
    tour.step([&] { return form.grid.current_row() == 1; });
    tour.act([] {
        // Three Page Down presses, each a key down then up; the step only needs the current row to
        // pass 1.
        for (int i = 0; i < 3; ++i) {
            platform::inject_key(platform::VK_NEXT, true);
            platform::inject_key(platform::VK_NEXT, false);
        }
    });
    tour.step([&] { return form.grid.current_row() > 1; });
    tour.shot("07-grid-selected-after-paging");
    tour.act([&] {
        // The thumb is grabbed 4 pixels below its top at its horizontal middle and dragged 40
        // pixels down; over 10000 rows the step expects the top row past 1000.
        const platform::Rect thumb = form.grid.vertical_bar().part(ScrollBarPart::Role::Thumb).rect();
        const Point grip { (thumb.left + thumb.right) / 2, thumb.top + 4 };
        platform::inject_pointer_down(at(grip));
        platform::inject_pointer_move(at({ grip.x, grip.y + 40 }));
        platform::inject_pointer_up(at({ grip.x, grip.y + 40 }));
    });
    tour.step([&] { return form.grid.top_row() > 1000; });
    tour.shot("08-grid-thumb-dragged");
    // A long press of Enter asks for the context menu; the screenshot is
    // taken while the menu is open (its own loop runs this tour's timer),
    // then Esc dismisses it.
    tour.act([] { platform::inject_key(platform::VK_RETURN, true); });
    // Waits for the popup menu window to exist, found by that name.
    tour.step([] { return platform::find_window(u"PelmoPopupMenu") != nullptr; });
    tour.shot("09-grid-context-menu");
    tour.act([] {
        // Enter is released first, then Esc is pressed and released; the next step waits for the
        // popup window to be gone.
        platform::inject_key(platform::VK_RETURN, false);
        platform::inject_key(platform::VK_ESCAPE, true);
        platform::inject_key(platform::VK_ESCAPE, false);
    });
    tour.step([] { return platform::find_window(u"PelmoPopupMenu") == nullptr; });
    tour.act([&] {
        platform::inject_pointer_down(at(centre(form.name_field)));
        platform::inject_pointer_up(at(centre(form.name_field)));
    });
    tour.step([&] { return form.name_field.is_focused(); });
    // The text includes two non-ASCII characters, and the step compares the field's text with it
    // exactly.
    tour.act([] { platform::inject_text(u"Ring tone \u00e4\u0436"); });
    tour.step([&] { return form.name_field.text() == u"Ring tone \u00e4\u0436"; });
    tour.shot("10-edit-typed");
    tour.act([&] {
        // These states are set directly rather than by input, so no step waits before the final
        // screenshot; the tick after it closes the form.
        form.plain.set_enabled(false);
        form.option.set_enabled(false);
        form.progress.set_enabled(false);
        form.grid.set_enabled(false);
    });
    tour.shot("11-disabled");
}

}
