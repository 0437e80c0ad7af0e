/*
 * Keeps the single Application in a file-level pointer that is set by the constructor and cleared
 * by the destructor. It also runs the single-instance start. The open bracket builds the class
 * name, takes the start lock, and either becomes the running copy or hands the command line to
 * one. The close bracket releases the start lock once the main form exists. The destructor drops
 * the scheduler first, then releases the lock and the SingleInstance object.
 */
#include "pelmo/ui/Application.h"

#include "pelmo/platform/shell/SingleInstance.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ActiveScheduler.h"

#include <cstdio>

namespace pelmo {

namespace {

Application* g_application = nullptr;

// What a later start hands over when it was given no command line.
constexpr std::u16string_view empty_command_line = u"%CommandLineEmpty%";

}

Application::Application(InstanceHandle instance)
    : m_instance(instance)
{
    // COM needs no initialising here: nothing of the program uses it.
    if (g_application)
        fatal_error(u"instance != 0", u"Application::Application");
    g_application = this;
    platform::install_fatal_error_box();
    m_scheduler = std::make_unique<CActiveScheduler>();
}

Application::~Application()
{
    // The scheduler is destroyed while g_application still names this object. Its destructor
    // checks that no active object remains.
    m_scheduler.reset();
    show_running_instance_close_bracket();
    m_mutex.reset();
    g_application = nullptr;
}

Application* application() { return g_application; }

bool Application::show_running_instance_open_bracket(std::u16string_view command_line,
    std::u16string_view application_name)
{
    log() << u"Application::show_running_instance_open_bracket cmd_line=" << command_line << u"\n";
    m_application_name = application_name;
    m_window_class_name = u"PelmoClass_" + m_application_name;
    // "PelmoClass_" takes 11 of the 38 characters, so an application name of more than 27
    // characters is fatal.
    if (m_window_class_name.size() > max_class_name)
        fatal_error(u"Application name is too long. Sorry.", u"Application::Application");

    m_mutex = std::make_unique<platform::SingleInstance>(m_window_class_name);
    // Waits (bounded) while another copy is starting, until its main form exists.
    if (m_mutex->acquire() == platform::SingleInstance::Lock::Unavailable) {
        log() << u"Application::show_running_instance_open_bracket mutex==0\n";
        std::fprintf(stderr,
            "%s: no private folder for the single-instance lock can be had; a later start may run as a "
            "second copy.\n",
            to_utf8(m_application_name).c_str());
        m_mutex.reset();
        return false;
    }
    m_command_line = command_line;
    const std::u16string_view text
        = m_command_line.empty() ? empty_command_line : std::u16string_view(m_command_line);
    switch (m_mutex->start(text, m_window_class_name, m_application_name)) {
    case platform::SingleInstance::Start::Running:
        // This copy is the first one. False lets the entry routine go on to build the main form.
        m_found = false;
        if (!m_mutex->has_channel())
            std::fprintf(stderr,
                "%s: no private folder for the single-instance channel can be had; a later start will "
                "not run a second copy, but cannot hand its command line over.\n",
                to_utf8(m_application_name).c_str());
        return false;
    case platform::SingleInstance::Start::HandedOver:
        // The running copy took the command line, so this start ends.
        m_found = true;
        return true;
    case platform::SingleInstance::Start::NotHandedOver:
        break;
    }
    // A copy runs but did not take the command line: this start ends all
    // the same, since two copies must never run at once.
    m_found = false;
    m_not_handed_over = true;
    log() << u"Application::show_running_instance_open_bracket not handed over\n";
    std::fprintf(stderr,
        "%s is already running but did not take the command line; not starting a second copy.\n",
        to_utf8(m_application_name).c_str());
    // True ends this start. not_handed_over tells this case apart from a completed handover.
    return true;
}

void Application::show_running_instance_close_bracket()
{
    if (m_mutex && m_mutex->is_held())
        m_mutex->release();
}

}
