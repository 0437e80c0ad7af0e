#pragma once
// The process-wide application object: holds the instance handle, builds
// the window-class name of the program's forms ("PelmoClass_" + application
// name), owns the active-object scheduler and runs the single-instance
// protocol: a second start hands its command line to the running copy and
// ends.
//
// The program's entry routine: construct; show_running_instance_open_bracket
// (true: another copy took the command line, destroy and end); build the
// main form; show_running_instance_close_bracket; run the main form; destroy.

#include <memory>
#include <string>
#include <string_view>

namespace pelmo {

namespace platform {
class SingleInstance;
}
class CActiveScheduler;

using InstanceHandle = void*;

class Application {
public:
    // A class name holds at most this many characters.
    static constexpr size_t max_class_name = 38;

    explicit Application(InstanceHandle instance);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // True when this copy must end: a running copy was found and informed,
    // or (not_handed_over) a running copy lives but did not take the
    // command line in time.
    bool show_running_instance_open_bracket(std::u16string_view command_line,
        std::u16string_view application_name);
    void show_running_instance_close_bracket();

    InstanceHandle instance() const { return m_instance; }
    CActiveScheduler& scheduler() { return *m_scheduler; }
    const std::u16string& window_class_name() const { return m_window_class_name; }
    const std::u16string& application_name() const { return m_application_name; }
    const std::u16string& command_line() const { return m_command_line; }
    bool found() const { return m_found; }
    // The open bracket ended this start without handing the command line
    // over (the entry routine tells the user and ends with a failure).
    bool not_handed_over() const { return m_not_handed_over; }

private:
    InstanceHandle m_instance;
    // The single-instance start lock (the named mutex), held between the
    // brackets; the running copy's life lock and channel stay until the end.
    std::unique_ptr<platform::SingleInstance> m_mutex;
    std::u16string m_window_class_name { u"PelmoClass_" };
    std::u16string m_application_name;
    std::unique_ptr<CActiveScheduler> m_scheduler;
    bool m_found { false };
    bool m_not_handed_over { false };
    std::u16string m_command_line;
};

// The one application of the process; null when there is none.
Application* application();

}
