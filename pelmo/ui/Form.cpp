/*
 * A top-level window form: it joins a process-wide list, reads its background and start placement,
 * and owns a FormImpl holding the window. Construction follows a set order: FormImpl, list entry,
 * properties, placement, repaint, menu bar, auto controls, then listening to property changes,
 * which reload everything through reload. It also keeps the menu bar built from one main menu and
 * providers sorted by menu id, hands out timers with process-wide ids, and brings the window, or
 * an enabled window it owns, to the front.
 */
#include "pelmo/ui/Form.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/FormImpl.h"
#include "pelmo/ui/MenuItem.h"
#include "pelmo/ui/MenuManager.h"

namespace pelmo {

namespace {

std::vector<Form*>& forms()
{
    // Never deleted, so it stays valid for forms destroyed during program exit.
    static auto* list = new std::vector<Form*>;
    return *list;
}

// The next form timer's id.
TimerId g_next_timer = 1;

// The fatal error report's box belongs to the running modal form.
platform::WindowHandle fatal_error_owner()
{
    Form* running = Form::current();
    return running ? running->window() : nullptr;
}

}

Form::Form(Form* parent_form, Properties& properties, std::u16string_view name, Control* parent)
    : Container(properties, name, Binding::Ordinary, parent, this, AutoControls::Later)
    , m_parent_form(parent_form)
{
    platform::set_fatal_error_owner(fatal_error_owner);
    m_impl = std::make_unique<FormImpl>(*this);
    forms().push_back(this);
    read_form_properties();
    place();
    m_impl->invalidate_all();
    refresh_menu_bar();
    create_auto_controls();
    // Added last, so a property change cannot reload a form that is still being built.
    properties.add_listener(this);
}

Form::~Form()
{
    properties().remove_listener(this);
    std::erase(forms(), this);
    // The controls go before the window that their timers and repaints use.
    delete_auto_controls();
    m_impl.reset();
}

const std::vector<Form*>& Form::all() { return forms(); }

void Form::read_form_properties()
{
    m_background = properties().get_form_picture(name(), u"Background", Picture());
    int start = properties().get_form_int(name(), u"StartPosition", 0);
    // Each axis falls back to "StartPosition", then 0.
    m_start_position_x = Placement(properties().get_form_int(name(), u"StartPositionX", start));
    m_start_position_y = Placement(properties().get_form_int(name(), u"StartPositionY", start));
}

void Form::properties_changed(Properties&) { reload(); }

void Form::reload()
{
    Container::reload();
    read_form_properties();
    m_impl->invalidate_all();
    place();
    refresh_menu_bar();
}

void Form::on_activated() { }
void Form::on_deactivated() { }
bool Form::can_close() { return true; }

void Form::on_command_line(std::u16string_view) { bring_to_front(); }

void Form::on_picture_failed_to_load(const ImageKey& picture)
{
    // Only a form without a parent shows the box; child forms close themselves if modal and pass
    // the failure up the chain of parents.
    if (!m_parent_form) {
        std::u16string caption = properties().translate(u"on_picture_failed_to_load", u"Out of memory");
        std::u16string text;
        // The details are shown only when the picture has a name or an archive path.
        if (!picture.name.empty() || !picture.archive_path.empty())
            text = u"name=" + picture.name + u"\nscale=" + from_utf8(std::to_string(picture.scale))
                + u"\nbase_path=" + picture.archive_path;
        message_box(caption, text);
    }
    if (m_modal)
        close();
    if (m_parent_form)
        m_parent_form->on_picture_failed_to_load(picture);
}

// ---- Timers ----

TimerId Form::set_timer(double seconds)
{
    // Ids start at 1 and are shared by all forms, so 0 is never a timer and kill_timer ignores it.
    TimerId id = g_next_timer++;
    // Negative times become 0; 0.25 seconds gives 250 ms.
    int milliseconds = std::max(0, int(seconds * 1000));
    platform::set_timer(window(), id, uint32_t(milliseconds));
    return id;
}

void Form::kill_timer(TimerId id)
{
    // Once FormImpl is gone there is no window to kill a timer on.
    if (id != 0 && m_impl)
        platform::kill_timer(window(), id);
}

// ---- Painting and the window ----

void Form::invalidate(const Rect& rect)
{
    if (m_impl)
        m_impl->invalidate(rect);
}

void Form::invalidate_all()
{
    if (m_impl)
        m_impl->invalidate_all();
}

platform::WindowHandle Form::window() const { return m_impl ? m_impl->window() : nullptr; }

void Form::set_title(std::u16string_view title) { platform::set_window_text(window(), title); }

void Form::message_box(std::u16string_view caption, std::u16string_view text)
{
    platform::message_box(window(), text, caption, platform::MB_OK);
}

namespace {

void restore_to_front(platform::WindowHandle window)
{
    platform::show_window(window, platform::SW_RESTORE);
    platform::set_foreground_window(window);
}

// The first top-level window owned by `owner` that is enabled, looking
// below a disabled one.
void bring_owned_to_front(platform::WindowHandle owner)
{
    for (platform::WindowHandle window : platform::top_level_windows()) {
        // Only the first window owned by `owner` is followed; if it is disabled, its own owned
        // windows are searched in turn.
        if (platform::get_parent(window) != owner)
            continue;
        if (platform::is_window_enabled(window))
            restore_to_front(window);
        else
            bring_owned_to_front(window);
        return;
    }
}

}

void Form::bring_to_front()
{
    platform::WindowHandle own = window();
    if (platform::is_window_enabled(own))
        restore_to_front(own);
    else
        bring_owned_to_front(own);
}

// ---- Menus ----

void Form::register_menu_main(Control& menu_main)
{
    // A form has one main menu; a second registration, or unregistering another one, is fatal.
    if (m_menu_main)
        fatal_error(u"Menu main is already exists", u"Form::register_menu_main");
    m_menu_main = &menu_main;
    refresh_menu_bar();
}

void Form::unregister_menu_main(Control& menu_main)
{
    if (m_menu_main != &menu_main)
        fatal_error(u"Menus do not match", u"Form::unregister_menu_main");
    m_menu_main = nullptr;
    refresh_menu_bar();
}

void Form::refresh_menu_bar()
{
    if (!m_menu_main || !m_impl)
        return;
    m_impl->menu_manager().refresh(*this);
    m_menu_main->invalidate();
}

void Form::add_menu_provider(MenuItemProvider& provider)
{
    // A provider already added is ignored; upper_bound keeps the list sorted by menu_id, with
    // equal ids in the order they were added.
    if (std::find(m_menu_providers.begin(), m_menu_providers.end(), &provider) != m_menu_providers.end())
        return;
    auto at = std::upper_bound(m_menu_providers.begin(), m_menu_providers.end(), &provider,
        [](const MenuItemProvider* a, const MenuItemProvider* b) { return a->menu_id() < b->menu_id(); });
    m_menu_providers.insert(at, &provider);
    refresh_menu_bar();
}

void Form::remove_menu_provider(MenuItemProvider& provider)
{
    auto found = std::find(m_menu_providers.begin(), m_menu_providers.end(), &provider);
    if (found == m_menu_providers.end())
        return;
    m_menu_providers.erase(found);
    refresh_menu_bar();
}

bool has_new_shell()
{
    // Computed and logged once per process.
    static const bool new_shell = [] {
        if (is_smartphone())
            return true;
        // The desktop stands in for a device with the new shell unless the
        // environment asks for the old one (its tool-bar menus).
        const char* shell = std::getenv("TONARO_SHELL");
        // Only the value "old", in any case, picks the old shell; unset or any other value keeps
        // the new one, and smartphones always have it.
        bool old = shell && equals_ignoring_case(from_utf8(shell), u"old");
        log() << u"has_new_shell=" << !old << u"\n";
        return !old;
    }();
    return new_shell;
}

}
