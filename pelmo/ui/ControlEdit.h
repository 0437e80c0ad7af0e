#pragma once
// The single-line text field. On a Pocket PC the framework draws it with the
// skin's looks and edits its text itself (caret, selection, scrolling, keys,
// pen, the clipboard), showing the soft input panel while it has the focus;
// on a smartphone it wraps the platform's edit window (ControlEditNativeImpl).
// Either way the application sees one control with a text, `text_changed`
// when the text changes, and an edit menu on tap-and-hold.
//
// "InputMode", "Readonly" and "PasswordChar" belong to the code, not the
// skin: set_readonly and set_password_char.

#include <memory>
#include <string>
#include <vector>

#include "pelmo/system/LineEditing.h"
#include "pelmo/ui/Control.h"
#include "pelmo/ui/ControlEditImpl.h"

namespace pelmo {

class ControlEdit : public Control {
public:
    ControlEdit(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlEdit() override;

    // ---- Virtual operations after the control's ----
    // Raises `text_changed`.
    virtual void on_text_changed();
    // Raises `clicked`.
    virtual void on_activate(Point point);

    const std::u16string& text() const { return m_line.text(); }
    // Stores the text (caret at its end) and hands it to the implementation.
    void set_text(std::u16string_view text);
    bool readonly() const { return m_readonly; }
    void set_readonly(bool readonly);
    char16_t password_char() const { return m_password_char; }
    void set_password_char(char16_t password_char);
    // The selection as [start, end), start <= end.
    std::pair<size_t, size_t> selection() const;
    void set_selection(size_t anchor, size_t caret);
    bool is_native() const { return m_impl && m_impl->is_native(); }
    // Where the caret stands before character `index` (form coordinates,
    // vertically the middle of the text), as last painted.
    Point point_of(size_t index) const;
    // The native window's text was changed by the user (its watcher).
    void native_text_changed(std::u16string_view text);

    // ---- Control ----
    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool on_form_activated() override;
    void on_focus_gained() override;
    void on_focus_lost(Control* next) override;
    void on_visible_changed(bool visible) override;
    void on_primary_down(Point point, bool double_click) override;
    void on_pointer_move(Point point) override;
    void on_primary_up(Point point, bool double_click) override;
    void on_context_up(Point point, bool double_click) override;
    bool on_text(std::u16string_view text) override;
    bool on_keydown(Key key) override;
    void on_own_timer() override;
    void set_rect(Point position, Size size) override;
    void reload() override;

    // ---- The edit menu ----
    enum class MenuAction { None = 0, Cut, Copy, Paste, Delete, SelectAll };
    struct MenuState {
        bool cut, copy, paste, del, select_all;
    };
    MenuState menu_state() const;
    void perform(MenuAction action);
    // Shows the edit menu at a form point and performs the choice.
    void show_menu(Point point);

private:
    struct Look {
        Picture picture;
        Font font;
        SkinColor color;
    };

    void read_properties();
    void make_impl();
    Look read_look(std::u16string_view name, const Look& fallback) const;
    const Look& current_look() const;
    std::u16string shown_text() const;
    void measure();
    int width_before(size_t index) const { return m_widths[index]; }
    size_t hit_index(Point point) const;
    void update_scroll();
    void replace_selection(std::u16string_view insert);
    // After an edit of the model: measure and tell when the text changed.
    void text_edited(bool changed);
    void copy_selection();
    void paste_clipboard();
    void move_caret(size_t target, bool keep_anchor);
    void show_caret_now();
    Point caret_point() const;
    // The soft input panel of a Pocket PC (a smartphone has none).
    static void set_input_panel(bool shown);

    std::unique_ptr<ControlEditImpl> m_impl;
    Point m_border_min {};
    Point m_border_max {};
    Look m_normal, m_normal_focused, m_highlighted, m_highlighted_focused, m_disabled, m_readonly_look,
        m_selection, m_selection_focused;
    LineEditing m_line; // the text, caret and selection
    bool m_readonly { false };
    char16_t m_password_char { 0 };
    bool m_dragging { false };
    int m_blink { 0 };
    int m_scroll { 0 }; // never above 0
    Point m_press {};
    std::vector<int> m_widths; // m_widths[i]: width of the first i characters as shown
};

}
