#include "app/program/ProgramEntry.h"

#include "app/forms/FormMain.h"
#include "app/program/ExitSignals.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/BasicControls.h"

#include <memory>

namespace tonaro {

namespace {

// Seconds since the previous lap, for the start-up timing lines.
class Stopwatch {
public:
    Stopwatch()
        : m_mark(pelmo::platform::tick_count())
    {
    }
    double lap()
    {
        const double now = pelmo::platform::tick_count();
        const double seconds = (now - m_mark) * 0.001;
        m_mark = now;
        return seconds;
    }
    void line(std::u16string_view label) { pelmo::log() << label << lap() << u"\n"; }

private:
    double m_mark;
};

// The wait cursor from its creation until restore().
class WaitCursor {
public:
    WaitCursor()
        : m_previous(pelmo::platform::set_cursor(pelmo::platform::Cursor::Wait))
    {
    }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_shown)
            pelmo::platform::set_cursor(m_previous);
        m_shown = false;
    }

private:
    pelmo::platform::Cursor m_previous;
    bool m_shown { true };
};

}

int run_tonaro(const CommandLine& command_line, const std::function<void(FormMain&)>& started)
{
    Stopwatch stopwatch;
    WaitCursor cursor;
    pelmo::Application application(nullptr);
    // Another copy runs: it took the command line (0), or it did not take
    // it in time and this start ends all the same, as a failure.
    if (application.show_running_instance_open_bracket(command_line_text(command_line), u"Tonaro"))
        return application.not_handed_over() ? 1 : 0;

    const pelmo::ScreenSize screen = pelmo::screen_size();
    const pelmo::platform::Size screen_pixels { screen.width, screen.height };
    auto properties = std::make_unique<pelmo::Properties>(default_skin_path, screen_pixels);
    if (!properties->check_version(skin_version, screen_pixels)) {
        cursor.restore();
        application.show_running_instance_close_bracket();
        pelmo::platform::message_box(nullptr, u"Skin failed to load, because memory is low", u"Tonaro",
            pelmo::platform::MB_ICONEXCLAMATION);
        return 0;
    }
    stopwatch.line(u"==== pelmo::Properties properties ");
    properties->load_language(u"%app_path%/English.lng");
    stopwatch.line(u"==== load lang ");

    pelmo::register_basic_controls();
    auto main_form = std::make_unique<FormMain>(*properties);
    stopwatch.line(u"==== FormMain ");
    main_form->load_settings();
    stopwatch.line(u"==== load_settings ");
    cursor.restore();
    application.show_running_instance_close_bracket();

    {
        // A signal ends the program as "Exit" does, from here on.
        const ExitSignals::Target target(main_form->window());
        // Opened from inside the main form's loop, where its messages show.
        if (!command_line.file.empty())
            main_form->open_file_later(command_line.file);
        if (started)
            started(*main_form);
        main_form->do_modal();
    }
    main_form->save_settings();
    main_form.reset();
    properties.reset();
    return 0;
}

}
