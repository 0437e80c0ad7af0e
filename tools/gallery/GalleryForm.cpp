/*
 * Implements the gallery form and its grid. GalleryGrid keeps one current row in m_current, which
 * keys and pointer presses change and which cell_flags and current_cell report back to the base
 * grid. The form constructor binds each member control to its named skin element and sets the
 * starting states. Each event handler tells controls apart by address and reports what happened
 * through status() on the status label. The grid's context menu is built on demand and shown at a
 * screen position worked out from the window rectangle.
 */
#include "tools/gallery/GalleryForm.h"

#include <string>

#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/ui/ClipScope.h"

namespace gallery {

namespace {

// Widens each char of std::to_string to a UTF-16 unit, which works because decimal digits and '-'
// are ASCII: -42 gives u"-42".
std::u16string number(int value)
{
    const std::string digits = std::to_string(value);
    return { digits.begin(), digits.end() };
}

}

GalleryGrid::GalleryGrid(Container& owner, std::u16string_view name)
    : ControlGrid(owner, name)
{
    refresh();
}

bool GalleryGrid::on_key(Key key)
{
    // A negative row means the key selects no row, and returning false reports the key as
    // unhandled.
    const int row = row_for_key(key);
    if (row < 0)
        return false;
    m_current = row;
    scroll_to_row(row);
    return true;
}

void GalleryGrid::cell_pressed(int row, int)
{
    // A press on the current row, or on a negative row, changes nothing and skips the repaint; the
    // column is ignored, so either cell selects the row.
    if (row < 0 || row == m_current)
        return;
    m_current = row;
    // The repaint lets cell_flags, which compares each row with m_current, mark the new row as
    // selected.
    invalidate();
}

void GalleryGrid::draw_cell(int column, int row, platform::DeviceContext& dc, Point position, Size size,
    bool selected, bool highlighted)
{
    const Look& look = item_look(selected, highlighted);
    if (column == 0) {
        look.picture.draw(dc, position, size);
    } else {
        // One selection bar per row: the other cells hide the look's left edge.
        ClipScope clip(dc, platform::Rect::from_size(position, size));
        // For a cell at x 120 and 200 wide, the picture is drawn from x 108 and 212 wide, and the
        // clip keeps 120 to 320, cutting off its left 12 pixels.
        look.picture.draw(dc, { position.x - 12, position.y }, { size.width + 12, size.height });
    }
    const std::u16string text
        = column == 0 ? u"#" + number(row + 1) : u"Row " + number(row + 1) + u" of 10000";
    // The text starts 10 pixels into the cell, and its width shrinks by the same 10 so it still
    // ends at the cell's right edge.
    draw_cell_text(dc, look, text, { position.x + 10, position.y }, { size.width - 10, size.height });
}

// card_button is created in card's container, so card must be built first; members are initialised
// in declaration order, and the header declares card before card_button.
GalleryForm::GalleryForm(Properties& skin)
    : Form(nullptr, skin, u"FormGallery")
    , menu_main(*this, u"MenuMain")
    , done(*this, u"btnDone")
    , title(*this, u"frmTitle")
    , plain(*this, u"btnPlain")
    , disabled(*this, u"btnDisabled")
    , option(*this, u"chkOption")
    , wrapped(*this, u"frmWrapped")
    , icon(*this, u"picIcon")
    , progress(*this, u"pbProgress")
    , scroll(*this, u"sbHorizontal")
    , card(*this, u"panelCard")
    , card_button(card.container(), u"btnInCard")
    , status_label(*this, u"frmStatus")
    , name_field(*this, u"edtName")
    , grid(*this, u"lstGallery")
{
    set_title(u"Gallery");
    disabled.set_enabled(false);
    icon.set_want_focus(false);
    progress.set_want_focus(false);
    scroll.set_range(0, 100);
    scroll.set_page(10);
    progress.set_value(0.3);
}

GalleryForm::~GalleryForm() = default;

void GalleryForm::status(std::u16string_view text) { status_label.set_text(text); }

bool GalleryForm::clicked(Control& sender)
{
    if (&sender == &done)
        close();
    else if (&sender == &plain)
        status(u"Press me: clicked " + number(++m_clicks) + u" times");
    else if (&sender == &card_button)
        status(u"The button in the card panel was clicked");
    // True is returned for any sender, including those no branch matches.
    return true;
}

bool GalleryForm::checked_changed(Control& sender)
{
    if (&sender == &option)
        status(option.is_checked() ? u"The option is chosen" : u"The option is off");
    return true;
}

bool GalleryForm::value_requested(Control& sender, double value)
{
    if (&sender == &progress) {
        progress.set_value(value);
        // Adding 0.5 before truncation rounds non-negative values to the nearest percent: 0.456
        // gives 46.
        status(u"Progress asked for " + number(int(value * 100 + 0.5)) + u" %");
    }
    return true;
}

bool GalleryForm::scroll_changed(Control& sender)
{
    if (&sender == &scroll) {
        // Dividing by 90 maps a scroll value of 45 to a progress of 0.5.
        progress.set_value(scroll.value() / 90.0);
        status(u"Scroll bar at " + number(scroll.value()));
    }
    return true;
}

bool GalleryForm::text_changed(Control& sender)
{
    if (&sender == &name_field)
        status(u"Typed: " + name_field.text());
    return true;
}

bool GalleryForm::context_menu_requested(Control& sender, int row, int, Point point)
{
    // Other senders leave the request unhandled.
    if (&sender != &grid)
        return false;
    // Command 0 marks a separator, so the empty third entry becomes the separator line, and Delete
    // is shown disabled.
    auto entry = [](std::u16string text, uint32_t command, bool enabled = true) {
        platform::MenuEntry e;
        e.text = std::move(text);
        e.command = command;
        e.enabled = enabled;
        e.separator = command == 0;
        return e;
    };
    const std::vector<platform::MenuEntry> entries { entry(u"Open row " + number(row + 1), 1),
        entry(u"Mark", 2), entry(u"", 0), entry(u"Delete", 3, false) };
    // The point is relative to the window, so the window's left and top are added to place the
    // menu in screen coordinates.
    const platform::Rect window = platform::get_window_rect(this->window());
    const uint32_t chosen = platform::track_popup_menu(this->window(), entries,
        { window.left + point.x, window.top + point.y }, platform::TPM_LEFTALIGN);
    // A result of 0 means no entry was chosen.
    status(chosen ? u"Menu entry " + number(int(chosen)) + u" for row " + number(row + 1)
                  : u"The context menu was dismissed");
    return true;
}

bool GalleryForm::on_keydown(Key key)
{
    // The base form gets the key first; Esc closes the form only if the base did not handle it.
    if (Form::on_keydown(key))
        return true;
    if (key == Key::Esc) {
        close();
        return true;
    }
    return false;
}

}
