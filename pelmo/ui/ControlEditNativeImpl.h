#pragma once
// The smartphone's edit field: the platform's "EDIT" window as a child of
// the form window, watched by two hooks: one on the edit (focus, and keys
// also given to the form) and one on the form window (the edit's change
// notifications, which bring its text back to the control).

#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/ControlEditImpl.h"
#include "pelmo/ui/WindowHook.h"

namespace pelmo {

class ControlEdit;

class ControlEditNativeImpl final : public ControlEditImpl, private WindowHook {
public:
    explicit ControlEditNativeImpl(ControlEdit& edit);
    ~ControlEditNativeImpl() override;

    bool is_native() const override { return true; }
    void set_rect(const platform::Rect& rect) override;
    void set_text(std::u16string_view text) override;
    void set_readonly(bool readonly) override;
    void set_password_char(char16_t password_char) override;
    void set_font(platform::FontHandle font) override;
    void set_visible(bool visible) override;
    void on_focus_gained() override;
    // The platform focus goes back to the form window with the framework's.
    void on_focus_lost() override;
    bool on_form_activated() override;
    std::pair<size_t, size_t> selection() const override;
    void set_selection(size_t anchor, size_t caret) override;
    void cut() override;
    void copy() override;
    void paste() override;
    void clear() override;
    void select_all() override;

    platform::WindowHandle window() const { return hwnd(); }

private:
    // The watcher of the form window.
    class FormWatcher final : public WindowHook {
    public:
        explicit FormWatcher(ControlEditNativeImpl& owner)
            : m_owner(owner)
        {
        }
        intptr_t window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam,
            bool& call_default) override;

    private:
        ControlEditNativeImpl& m_owner;
    };

    intptr_t window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam, bool& call_default) override;
    void on_set_focus(platform::WindowHandle previous);
    void on_kill_focus(platform::WindowHandle next);

    ControlEdit& m_edit;
    platform::WindowHandle m_form_window { nullptr };
    FormWatcher m_watcher { *this };
};

}
