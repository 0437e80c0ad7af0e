/*
 * A one-line text field with two ways of working. On a smartphone a native platform field does the
 * editing and this control mostly forwards to it; elsewhere the control edits m_line itself from
 * keys, text and the pen, draws text, selection and a timer-blinked caret, and scrolls to keep the
 * caret in view. m_widths holds the width of each text prefix and links hit testing, scrolling and
 * painting, so every text, mask or font change must call measure. A popup menu offers cut, copy,
 * paste, delete and select all in both modes.
 */
#include "pelmo/ui/ControlEdit.h"

#include <algorithm>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Clipboard.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/ControlEditNativeImpl.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

// The timer ticks every 0.05 s and m_blink counts ticks modulo 10; the caret shows for counts 0 to
// 4, so it is on for 0.25 s and off for 0.25 s.
constexpr double blink_period_seconds = 0.05;
constexpr int blink_steps = 10;
// update_scroll keeps this many pixels free after the text so a caret at the end stays inside the
// border.
constexpr int caret_width = 1;
// The selection band when the skin gives no picture for it: the accent.
constexpr platform::Color default_selection = platform::rgb(0xFF, 0x7A, 0x1A);

}

ControlEdit::ControlEdit(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    // Properties come before make_impl, which takes the font from the current look and measures
    // with it.
    read_properties();
    set_gestures(true);
    make_impl();
}

ControlEdit::~ControlEdit()
{
    // A focused self-drawn field hides the input panel it showed in on_focus_gained.
    if (!is_native() && is_focused())
        set_input_panel(false);
    m_impl.reset();
}

void ControlEdit::set_input_panel(bool shown)
{
    if (!is_smartphone())
        platform::show_input_panel(shown);
}

ControlEdit::Look ControlEdit::read_look(std::u16string_view name, const Look& fallback) const
{
    // Each part falls back on its own, so a look may give only a colour and keep the fallback's
    // picture and font.
    Look look;
    look.picture = read_picture(name, fallback.picture);
    look.font = read_font(name, fallback.font);
    look.color = read_color(name, fallback.color);
    return look;
}

void ControlEdit::read_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_border_min = read_point(u"BorderMin", { 0, 0 });
    // Fallbacks chain: BorderMax defaults to BorderMin, most looks to Normal, HighlightedFocused
    // to Highlighted and SelectionFocused to Selection.
    m_border_max = read_point(u"BorderMax", m_border_min);
    Look base { Picture(), Font(), SkinColor { 0, 0, 0, 255 } };
    m_normal = read_look(u"Normal", base);
    m_normal_focused = read_look(u"NormalFocused", m_normal);
    m_highlighted = read_look(u"Highlighted", m_normal);
    m_highlighted_focused = read_look(u"HighlightedFocused", m_highlighted);
    m_disabled = read_look(u"Disabled", m_normal);
    m_readonly_look = read_look(u"Readonly", m_normal);
    m_selection = read_look(u"Selection", m_normal);
    m_selection_focused = read_look(u"SelectionFocused", m_selection);
    check_forbidden_string(u"InputMode");
    check_forbidden_int(u"Readonly");
    check_forbidden_string(u"PasswordChar");
}

void ControlEdit::make_impl()
{
    // Stopping the timer and dropping the old implementation first lets reload call this again;
    // only the self-drawn mode restarts the blink timer.
    stop_timer();
    m_impl.reset();
    if (is_smartphone()) {
        m_impl = std::make_unique<ControlEditNativeImpl>(*this);
    } else {
        m_impl = std::make_unique<ControlEditImpl>();
        start_timer(blink_period_seconds);
    }
    // A new implementation starts blank, so the rectangle, font, text, read-only state, mask and
    // visibility are pushed into it before measuring.
    m_impl->set_rect(rect());
    m_impl->set_font(current_look().font.handle());
    m_impl->set_text(m_line.text());
    m_impl->set_readonly(m_readonly);
    m_impl->set_password_char(m_password_char);
    m_impl->set_visible(is_visible());
    measure();
}

void ControlEdit::reload()
{
    Control::reload();
    read_properties();
    make_impl();
    invalidate();
}

void ControlEdit::on_text_changed() { text_changed(*this); }

void ControlEdit::on_activate(Point) { clicked(*this); }

// ---- Text and selection ----

void ControlEdit::set_text(std::u16string_view text)
{
    // The implementation gets the text as m_line holds it; this path raises no text_changed and
    // repaints only on a real change.
    bool changed = m_line.set_text(text);
    if (m_impl)
        m_impl->set_text(m_line.text());
    measure();
    if (changed)
        invalidate();
}

void ControlEdit::native_text_changed(std::u16string_view text)
{
    // The native field reports its own edits; an echo of the text already held is ignored, and the
    // caret index is kept across the replacement.
    if (text == m_line.text())
        return;
    const size_t caret = m_line.caret();
    m_line.set_text(text);
    m_line.move_caret(caret, false);
    on_text_changed();
    log() << u"ControlEditNativeImpl::on_en_change text=" << m_line.text() << u"\n";
}

void ControlEdit::set_readonly(bool readonly)
{
    if (readonly == m_readonly)
        return;
    m_readonly = readonly;
    if (m_impl)
        m_impl->set_readonly(readonly);
    invalidate();
}

void ControlEdit::set_password_char(char16_t password_char)
{
    if (password_char == m_password_char)
        return;
    m_password_char = password_char;
    if (m_impl)
        m_impl->set_password_char(password_char);
    measure();
    invalidate();
}

std::pair<size_t, size_t> ControlEdit::selection() const
{
    // The native field keeps its own selection, so m_line's may be stale there.
    if (is_native())
        return m_impl->selection();
    return m_line.selection();
}

void ControlEdit::set_selection(size_t anchor, size_t caret)
{
    m_line.set_selection(anchor, caret);
    // The platform's field holds its own selection.
    if (is_native())
        m_impl->set_selection(m_line.anchor(), m_line.caret());
    invalidate();
}

std::u16string ControlEdit::shown_text() const
{
    // With a mask character the length is kept: "abc" with '*' shows "***", so widths and caret
    // positions follow the mask.
    return m_password_char ? std::u16string(m_line.text().size(), m_password_char) : m_line.text();
}

void ControlEdit::measure()
{
    std::u16string shown = shown_text();
    // m_widths[i] is the width of the first i characters and m_widths[0] is 0: for "ab" it is {0,
    // width of "a", width of "ab"}.
    m_widths.assign(shown.size() + 1, 0);
    const Font& font = current_look().font;
    for (size_t i = 1; i <= shown.size(); ++i)
        m_widths[i] = font.measure(std::u16string_view(shown).substr(0, i)).width;
}

void ControlEdit::replace_selection(std::u16string_view insert)
{
    text_edited(m_line.replace_selection(insert));
}

void ControlEdit::text_edited(bool changed)
{
    // Measuring and the change event happen only on a real change, but the repaint always does,
    // since the caret or selection may have moved.
    if (changed) {
        measure();
        on_text_changed();
    }
    invalidate();
}

void ControlEdit::copy_selection()
{
    if (m_line.has_selection())
        platform::set_clipboard_text(m_line.selected_text());
}

void ControlEdit::paste_clipboard()
{
    std::optional<std::u16string> text = platform::get_clipboard_text();
    // An empty or missing clipboard leaves the selection in place instead of deleting it; pasted
    // text is made one line first.
    if (!text || text->empty())
        return;
    replace_selection(LineEditing::one_line(*text));
}

size_t ControlEdit::hit_index(Point point) const
{
    // a is the point's x relative to the first character, scroll included.
    int a = point.x - (position().x + m_border_min.x + m_scroll);
    if (a < 0)
        return 0;
    // The caret goes before the first character whose middle lies right of
    // the point; a surrogate pair is one character.
    const size_t n = m_line.text().size();
    // With widths {0, 10, 20}, a = 14 passes i = 0 (middle 5) and stops at i = 1 (middle 15), so
    // the caret goes between the two characters.
    for (size_t i = 0; i < n; i = m_line.next_character(i)) {
        if (a < (m_widths[m_line.next_character(i)] + m_widths[i]) / 2)
            return i;
    }
    return n;
}

// Count 0 is in the visible half, so the caret shows at once after a move or typing.
void ControlEdit::show_caret_now() { m_blink = 0; }

void ControlEdit::move_caret(size_t target, bool keep_anchor)
{
    m_line.move_caret(target, keep_anchor);
    show_caret_now();
    invalidate();
}

// ---- Keys and text ----

bool ControlEdit::on_keydown(Key key)
{
    // Native fields handle their own keys, and keys are ignored while the pen drags.
    if (is_native() || m_dragging)
        return false;
    bool shift = is_modifier_down(Modifier::Shift);
    bool ctrl = is_modifier_down(Modifier::Ctrl);
    bool password = m_password_char != 0;
    // With a password mask copy and cut do nothing but the keys are still consumed; Ctrl+V is
    // consumed even when read-only.
    if (ctrl && key == letter_key('C')) {
        if (!password)
            copy_selection();
        return true;
    }
    if (ctrl && key == letter_key('V')) {
        if (!m_readonly)
            paste_clipboard();
        return true;
    }
    if (ctrl && key == letter_key('X')) {
        if (!m_readonly && !password) {
            copy_selection();
            replace_selection(u"");
        }
        return true;
    }
    switch (key) {
    // Ctrl+Insert copies and Shift+Insert pastes; plain Insert is left to others.
    case Key::Insert:
        if (ctrl) {
            if (!password)
                copy_selection();
            return true;
        }
        if (shift) {
            if (!m_readonly)
                paste_clipboard();
            return true;
        }
        return false;
    case Key::Left: {
        size_t target = ctrl ? m_line.previous_word() : m_line.previous_character(m_line.caret());
        if (!shift)
            move_caret(target, false);
        else if (m_line.caret() != 0)
            move_caret(target, true);
        show_caret_now();
        invalidate();
        return true;
    }
    case Key::Right: {
        size_t target = ctrl ? m_line.next_word() : m_line.next_character(m_line.caret());
        move_caret(target, shift);
        return true;
    }
    case Key::Backspace:
        // Only an empty selection widens to the character before the caret
        // (a whole surrogate pair): a selection is deleted as it is.
        if (!m_readonly)
            text_edited(m_line.erase_before());
        invalidate();
        return true;
    case Key::Del:
        // Shift+Del cuts, under the same read-only and mask rules as Ctrl+X.
        if (shift) {
            if (!m_readonly && !password) {
                copy_selection();
                replace_selection(u"");
            }
            return true;
        }
        if (!m_readonly)
            text_edited(m_line.erase_after());
        invalidate();
        return true;
    case Key::Home:
        move_caret(0, shift);
        return true;
    case Key::End:
        move_caret(m_line.text().size(), shift);
        return true;
    case Key::ContextMenu:
        show_menu(caret_point());
        return true;
    default:
        return false;
    }
}

bool ControlEdit::on_text(std::u16string_view text)
{
    if (is_native())
        return false;
    log() << u"on_text" << text << u"\n";
    // Read-only text is not consumed, while text arriving during a drag is swallowed.
    if (m_readonly)
        return false;
    if (m_dragging)
        return true;
    // Empty text clears the whole field; set_text raises no event, so the change is raised here,
    // and only if there was text.
    if (text.empty()) {
        bool had_text = !m_line.text().empty();
        set_text(u"");
        if (had_text)
            on_text_changed();
        return true;
    }
    text_edited(m_line.type(text));
    show_caret_now();
    return true;
}

// ---- Pen ----

void ControlEdit::on_primary_down(Point point, bool double_click)
{
    if (is_native())
        return;
    // The press point is kept so the release can tell a click from a drag.
    m_dragging = true;
    m_press = point;
    m_line.move_caret(hit_index(point), false);
    if (double_click) {
        // The word under the pen with the white space after it.
        auto [start, end] = m_line.word_at(m_line.caret());
        m_line.set_selection(start, end);
    }
    invalidate();
}

void ControlEdit::on_pointer_move(Point point)
{
    if (is_native() || !m_dragging)
        return;
    size_t caret = hit_index(point);
    // Repaint only when the pen crosses into another character position; the anchor stays where
    // the press put it.
    if (caret != m_line.caret()) {
        m_line.move_caret(caret, true);
        invalidate();
    }
}

void ControlEdit::on_primary_up(Point point, bool)
{
    if (is_native() || !m_dragging)
        return;
    m_dragging = false;
    // A release at the press point leaves a double-click word selection alone; the click event is
    // raised on every release.
    if (point != m_press)
        m_line.move_caret(hit_index(point), true);
    on_activate(point);
    invalidate();
    show_caret_now();
}

void ControlEdit::on_context_up(Point point, bool) { show_menu(point); }

// ---- Focus, visibility, timer, geometry ----

void ControlEdit::on_focus_gained()
{
    // The input panel comes up only for an editable, enabled self-drawn field.
    if (!is_native() && is_enabled() && !m_readonly)
        set_input_panel(true);
    invalidate();
    m_impl->on_focus_gained();
}

void ControlEdit::on_focus_lost(Control*)
{
    m_dragging = false;
    if (m_blink != 0) {
        m_blink = 0;
        invalidate();
    }
    if (!is_native())
        set_input_panel(false);
    invalidate();
    m_impl->on_focus_lost();
}

bool ControlEdit::on_form_activated() { return m_impl->on_form_activated(); }

void ControlEdit::on_visible_changed(bool visible) { m_impl->set_visible(visible); }

void ControlEdit::on_own_timer()
{
    if (!is_focused())
        return;
    // Only crossings between halves repaint: count 4 to 5 hides the caret and 9 to 0 shows it, two
    // repaints per ten ticks.
    int before = m_blink;
    m_blink = (m_blink + 1) % blink_steps;
    bool was_on = before < blink_steps / 2;
    bool is_on = m_blink < blink_steps / 2;
    if (was_on != is_on)
        invalidate();
}

void ControlEdit::set_rect(Point position, Size size)
{
    Control::set_rect(position, size);
    if (m_impl)
        m_impl->set_rect(rect());
}

// ---- Painting ----

const ControlEdit::Look& ControlEdit::current_look() const
{
    // Read-only wins over disabled and disabled over hover; focus only picks between the two looks
    // of a state.
    bool focused = is_focused();
    if (m_readonly)
        return m_readonly_look;
    if (!is_enabled())
        return m_disabled;
    if (is_hovered())
        return focused ? m_highlighted_focused : m_highlighted;
    return focused ? m_normal_focused : m_normal;
}

void ControlEdit::update_scroll()
{
    // m_scroll is never above 0 and shifts the text left. With inner width 96, room is 95; a whole
    // width of 300 and a caret prefix of 250 at scroll 0 give scroll -155, putting the caret at
    // 95.
    int inner = size().width - m_border_min.x - m_border_max.x;
    int room = inner - caret_width;
    int whole = m_widths.back();
    int before_caret = m_widths[m_line.caret()];
    // A text that no longer fills the room is pulled right; a short one (whole 50 gives 45) is
    // then clamped to 0.
    if (whole + m_scroll < room)
        m_scroll = room - whole;
    if (m_scroll > 0)
        m_scroll = 0;
    // Then the caret is brought back into the visible range, from the left or from the right.
    if (before_caret + m_scroll < 0)
        m_scroll = -before_caret;
    if (before_caret + m_scroll > room)
        m_scroll -= before_caret + m_scroll - room;
}

Point ControlEdit::caret_point() const { return point_of(m_line.caret()); }

Point ControlEdit::point_of(size_t index) const
{
    int inner_height = size().height - m_border_min.y - m_border_max.y;
    index = std::min(index, m_widths.size() - 1);
    return { position().x + m_border_min.x + m_scroll + m_widths[index],
        position().y + m_border_min.y + inner_height / 2 };
}

void ControlEdit::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    if (is_native()) {
        Control::paint(dc, dirty);
        return;
    }
    const Look& look = current_look();
    look.picture.draw(dc, position(), size());
    // Scrolling is updated before any text position is computed, so the caret is in view for this
    // paint.
    update_scroll();
    Rect inner { position().x + m_border_min.x, position().y + m_border_min.y,
        position().x + size().width - m_border_max.x, position().y + size().height - m_border_max.y };
    // The clip is narrowed to the inner area and restored afterwards, so text scrolled out does
    // not draw over the borders.
    bool had_clip = dc.has_clip();
    Rect old_clip = dc.clip();
    dc.intersect_clip(inner);
    std::u16string shown = shown_text();
    int x0 = inner.left + m_scroll;
    Size box { m_widths.back() + 1, inner.height() };
    look.font.draw_text(dc, look.color, shown, { x0, inner.top }, box, 0, 1);
    auto [start, end] = selection();
    if (start != end) {
        const Look& band = is_focused() ? m_selection_focused : m_selection;
        Rect r { x0 + m_widths[start], inner.top, x0 + m_widths[end], inner.bottom };
        // Without a Selection picture the band is filled with the accent colour; the selected part
        // of the shown text is then drawn again over it in the band's font and colour.
        if (band.picture.is_empty())
            platform::fill_rect(dc, r, default_selection);
        else
            band.picture.draw(dc, { r.left, r.top }, { r.width(), r.height() });
        band.font.draw_text(dc, band.color, std::u16string_view(shown).substr(start, end - start),
            { r.left, r.top }, { r.width() + 1, r.height() }, 0, 1);
    }
    // The caret is hidden while dragging and in the second half of the blink cycle; it is as high
    // as the font's measured line, capped to the inner height and centred.
    if (is_focused() && !m_dragging && m_blink < blink_steps / 2) {
        int line = look.font.measure(u"").height;
        int top = inner.top + std::max(0, (inner.height() - line) / 2);
        int cx = x0 + m_widths[m_line.caret()];
        platform::fill_rect(dc, { cx, top, cx + caret_width, top + std::min(line, inner.height()) },
            platform::rgb(look.color.red, look.color.green, look.color.blue));
    }
    if (had_clip)
        dc.set_clip(old_clip);
    else
        dc.clear_clip();
    Control::paint(dc, dirty);
}

// ---- The edit menu ----

ControlEdit::MenuState ControlEdit::menu_state() const
{
    auto [start, end] = selection();
    bool selected = start != end;
    bool password = m_password_char != 0;
    // Order is cut, copy, paste, delete, select all: cut needs a selection, editable text and no
    // mask; copy a selection and no mask; paste editable text; delete a selection and editable
    // text; select all any text.
    return { selected && !m_readonly && !password, selected && !password, !m_readonly,
        selected && !m_readonly, !m_line.text().empty() };
}

void ControlEdit::perform(MenuAction action)
{
    if (is_native()) {
        switch (action) {
        case MenuAction::Cut:
            m_impl->cut();
            break;
        case MenuAction::Copy:
            m_impl->copy();
            break;
        case MenuAction::Paste:
            m_impl->paste();
            break;
        case MenuAction::Delete:
            m_impl->clear();
            break;
        case MenuAction::SelectAll:
            m_impl->select_all();
            break;
        case MenuAction::None:
            break;
        }
        return;
    }
    // The enabled flags from menu_state decide which of these can be chosen; perform itself checks
    // neither read-only state nor the mask.
    switch (action) {
    case MenuAction::Cut:
        copy_selection();
        replace_selection(u"");
        break;
    case MenuAction::Copy:
        copy_selection();
        break;
    case MenuAction::Paste:
        paste_clipboard();
        break;
    case MenuAction::Delete:
        replace_selection(u"");
        break;
    case MenuAction::SelectAll:
        m_line.select_all();
        // Moving the caret to the end with the anchor kept leaves everything selected and restarts
        // the blink.
        move_caret(m_line.text().size(), true);
        break;
    case MenuAction::None:
        break;
    }
}

void ControlEdit::show_menu(Point point)
{
    Form* f = form();
    if (!f)
        return;
    MenuState state = menu_state();
    auto entry
        = [this](std::u16string_view key, std::u16string_view fallback, MenuAction action, bool enabled) {
              platform::MenuEntry e;
              // Each entry's text is looked up by key, with the English word as fallback.
              e.text = Control::text(key, fallback);
              e.command = uint32_t(action);
              e.enabled = enabled;
              return e;
          };
    std::vector<platform::MenuEntry> entries = {
        entry(u"menuCut", u"Cut", MenuAction::Cut, state.cut),
        entry(u"menuCopy", u"Copy", MenuAction::Copy, state.copy),
        entry(u"menuPaste", u"Paste", MenuAction::Paste, state.paste),
        entry(u"menuDelete", u"Delete", MenuAction::Delete, state.del),
        entry(u"menuSelectAll", u"Select All", MenuAction::SelectAll, state.select_all),
    };
    // Points are in the form window's client coordinates and the menu wants screen coordinates.
    platform::Point on_screen = platform::client_to_screen(f->window(), { point.x, point.y });
    uint32_t chosen = platform::track_popup_menu(f->window(), entries, on_screen,
        platform::TPM_LEFTALIGN | platform::TPM_TOPALIGN);
    perform(MenuAction(chosen));
}

}
