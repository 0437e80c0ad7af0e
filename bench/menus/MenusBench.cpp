// Two figures of the control set, each printed with its target (there is
// no peer tool for these):
//   - opening a pop-up menu of 12 entries to its first composed frame
//     (the owner fills the menu when it opens, as a menu manager does);
//   - typing one character into an edit field to its repaint on the
//     composed screen, for the field the framework draws (Pocket PC) and for
//     the platform's edit window (smartphone), median of many.
//
//   bench_menus [skin]   (headless unless SDL_VIDEODRIVER says otherwise)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/EditWindow.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Menu.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/Paths.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/Form.h"

using namespace pelmo;
using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> ms;
    // The first run pays for fonts and surfaces made once.
    double first() const { return ms.front(); }
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double worst() { return *std::max_element(ms.begin(), ms.end()); }
};

// ---- The pop-up menu ----

Clock::time_point g_opened;
Figures g_menu;

intptr_t owner_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == WM_INITMENUPOPUP) {
        auto menu = reinterpret_cast<MenuHandle>(wparam);
        clear_menu(menu);
        for (int i = 0; i < 12; ++i)
            append_menu(menu,
                { u"Entry number " + std::u16string(1, char16_t(u'A' + i)), uint32_t(100 + i) });
        return 0;
    }
    if (message == WM_TIMER) {
        // Timers come after every paint: the menu has drawn itself.
        kill_timer(window, 1);
        screen_surface();
        g_menu.ms.push_back(ms_since(g_opened));
        if (WindowHandle menu = find_window(u"PelmoPopupMenu"))
            post_message(menu, WM_CLOSE, 0, 0);
        return 0;
    }
    return default_window_proc(window, message, wparam, lparam);
}

void bench_popup_menu()
{
    register_class({ u"BenchMenuOwner", 0, owner_proc });
    Rect work = screen_work_area();
    WindowHandle owner = create_window(u"BenchMenuOwner", u"", WS_POPUP | WS_VISIBLE, work.left, work.top,
        work.width(), work.height(), nullptr);
    // A form with a menu opens it from its bar.
    create_menu_bar(owner, 1117);
    MenuHandle menu = create_popup_menu();
    append_menu(menu, { u"#FakeId#", 0 });
    for (int run = 0; run < 60; ++run) {
        set_timer(owner, 1, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g_opened = Clock::now();
        track_popup_menu(owner, menu, { work.right, work.bottom }, TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
    }
    destroy_menu(menu);
    destroy_window(owner);
    double first = g_menu.first();
    std::printf(
        "pop-up menu of 12 entries to its first frame: median %.2f ms, worst %.2f ms, first (cold) %.2f ms "
        "(target <= 5 ms)\n",
        g_menu.median(), g_menu.worst(), first);
}

// ---- Typing into the platform's edit window ----

void run_pending()
{
    Message m;
    while (peek_message(m, true)) {
        translate_message(m);
        dispatch_message(m);
    }
}

void bench_native_edit()
{
    register_class({ u"BenchEditParent", 0, default_window_proc });
    Rect work = screen_work_area();
    WindowHandle parent = create_window(u"BenchEditParent", u"", WS_POPUP | WS_VISIBLE, work.left, work.top,
        work.width(), work.height(), nullptr);
    WindowHandle edit = create_window(edit_class_name, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 40,
        work.width() - 40, 30 * menu_scale(), parent);
    set_focus(edit);
    run_pending();
    Figures typing;
    for (int i = 0; i < 200; ++i) {
        Clock::time_point start = Clock::now();
        inject_text(i % 2 ? u"ж" : u"ä");
        run_pending();
        screen_surface();
        typing.ms.push_back(ms_since(start));
    }
    destroy_window(parent);
    std::printf(
        "typing a character into the platform's edit window to its repaint: median %.3f ms, worst %.3f ms "
        "(target <= 2 ms median)\n",
        typing.median(), typing.worst());
}

// ---- Typing into the field the framework draws (inside the modal loop) ----

class BenchForm : public Form {
public:
    explicit BenchForm(Properties& skin)
        : Form(nullptr, skin, u"Menus")
        , edit(*this, u"edtName")
    {
    }
    ControlEdit edit;
};

void bench_framework_edit(const char* skin_file)
{
    Properties skin(device_path(skin_file), screen_pixels());
    BenchForm form(skin);
    Figures typing;
    constexpr uint32_t WM_STEP = WM_APP + 0x53;
    static Clock::time_point start;
    static Figures* figures = &typing;
    static BenchForm* running = &form;
    static int remaining = 200;
    // Each step runs once the queue is empty: the character and its repaint
    // are done.
    register_class(
        { u"BenchStep", 0, [](WindowHandle window, uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
             if (message != WM_STEP)
                 return default_window_proc(window, message, w, l);
             Message pending;
             if (peek_message(pending, MessageFilter {}, true)) {
                 post_to_thread(current_thread_id(), pending, true);
                 post_message(window, WM_STEP, w, 0);
                 return 0;
             }
             if (w == 1) {
                 screen_surface();
                 figures->ms.push_back(ms_since(start));
             }
             if (remaining-- == 0) {
                 running->close();
                 return 0;
             }
             start = Clock::now();
             inject_text(remaining % 2 ? u"ж" : u"ä");
             post_message(window, WM_STEP, 1, 0);
             return 0;
         } });
    WindowHandle stepper = create_window(u"BenchStep", u"", WS_POPUP, 0, 0, 0, 0, nullptr);
    post_message(stepper, WM_STEP, 0, 0);
    form.edit.take_focus();
    form.do_modal();
    destroy_window(stepper);
    std::printf(
        "typing a character into the framework's edit field to its repaint: median %.3f ms, worst %.3f ms "
        "(target <= 2 ms median)\n",
        typing.median(), typing.worst());
}

}

int main(int argc, char** argv)
{
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const char* skin = argc > 1 ? argv[1] : MENUS_BENCH_SKIN;
    Application app(nullptr);
    if (!open_screen()) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    Size screen = screen_pixels();
    std::printf("screen %dx%d\n", screen.width, screen.height);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    bench_popup_menu();
    bench_native_edit();
    bench_framework_edit(skin);
    return 0;
}
