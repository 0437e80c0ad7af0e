/*
 * Drives the browser's list grid from a folder listing. set_folder normalises a path and falls
 * back to the root; reread reads the entries, counts a new listing and restores the selection by
 * path. The grid asks this class for rows, column widths and cell drawing. Presses, Enter and
 * typed letters select rows, and activate turns the row's kind into a command for the form. The
 * listing count lets a double click whose first click led to a re-read be ignored.
 */
#include "app/browser/FileList.h"

#include "app/browser/TypeAhead.h"
#include "app/browser/WrappedName.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/system/FileInfo.h"

namespace tonaro {

FileList::FileList(pelmo::Container& owner, std::u16string_view name)
    : ControlGrid(owner, name)
{
    // Properties are read before the first refresh so the column widths and icons are ready.
    read_list_properties();
    set_want_focus(true);
    refresh();
}

void FileList::read_list_properties()
{
    m_icon_width = read_scaled_int(u"IconWidth", 1);
    m_indent_width = read_scaled_int(u"IndentWidth", 0);
    m_icon_up = read_picture(u"IconUp");
    m_icon_folder = read_picture(u"IconFolder");
    m_icon_audio = read_picture(u"IconAudioFile");
}

void FileList::reload()
{
    ControlGrid::reload();
    read_list_properties();
    refresh();
}

void FileList::reread()
{
    // Taken before the entries are replaced, since selected_path reads m_entries by index.
    const std::u16string remembered = selected_path();
    m_entries = read_folder(m_folder);
    // A new listing number marks presses that went down on the previous listing; see
    // on_primary_down.
    ++m_listing;
    // Cleared so no stale index into the new entries is used before select_path finds the row.
    m_selected = -1;
    refresh();
    select_path(remembered);
}

void FileList::set_folder(std::u16string_view path)
{
    const std::u16string folder = normalise_folder(path);
    // A path that is not an existing folder shows the root "\".
    m_folder = pelmo::FileInfo(folder).is_directory() ? folder : u"\\";
    reread();
}

void FileList::select_path(std::u16string_view path) { select_row(row_for_path(m_entries, path)); }

void FileList::select_row(int row)
{
    m_selected = row;
    if (row >= 0) {
        // Scrolling to the next row first, then to the row itself, shows the row below where there
        // is one while keeping the selected row in view.
        if (row + 1 < row_count())
            scroll_to_row(row + 1);
        scroll_to_row(row);
    }
    invalidate();
}

const FileEntry* FileList::selected_entry() const
{
    return m_selected >= 0 && m_selected < row_count() ? &m_entries[size_t(m_selected)] : nullptr;
}

std::u16string FileList::selected_path() const
{
    const FileEntry* entry = selected_entry();
    return entry ? entry->path : std::u16string();
}

int FileList::column_width(int column) const
{
    switch (column) {
    case 0:
        return m_icon_width;
    case 1:
        return m_indent_width;
    default:
        return -1;
    }
}

pelmo::CellFlags FileList::cell_flags(int, int row) const { return { row == m_selected, false }; }

// With no selection the column is -1 as well as the row.
pelmo::GridCell FileList::current_cell() const { return { m_selected, m_selected >= 0 ? 2 : -1 }; }

bool FileList::on_key(pelmo::Key key)
{
    const int row = row_for_key(key);
    if (row < 0)
        return false;
    select_row(row);
    return true;
}

void FileList::cell_pressed(int row, int)
{
    m_pressed_row = row;
    // Pressing the selected row again changes nothing here; the tap is handled when the pen comes
    // up.
    if (row >= 0 && row != m_selected)
        select_row(row);
}

void FileList::on_primary_down(pelmo::Point point, bool double_click)
{
    // Example: a single click's release leads to a re-read (m_listing 5, m_listing_at_press 4);
    // the double-click press that follows sees them differ and is ignored, and so is its release.
    m_ignoring_press = double_click && m_listing != m_listing_at_press;
    if (m_ignoring_press)
        return;
    // Only a single press records the listing, so a double click is compared with the listing its
    // first press saw.
    if (!double_click)
        m_listing_at_press = m_listing;
    ControlGrid::on_primary_down(point, double_click);
}

void FileList::on_primary_up(pelmo::Point point, bool double_click)
{
    if (m_ignoring_press) {
        m_ignoring_press = false;
        return;
    }
    ControlGrid::on_primary_up(point, double_click);
    const int pressed = m_pressed_row;
    // Cleared before activating, so a later release with no press on a row activates nothing.
    m_pressed_row = -1;
    // A tap: down and up on the same row.
    if (pressed >= 0 && cell_at(point).row == pressed)
        activate(pressed);
}

bool FileList::on_keydown(pelmo::Key key)
{
    if (ControlGrid::on_keydown(key))
        return true;
    if (key == pelmo::Key::Enter) {
        // Enter is consumed even when nothing is selected.
        if (m_selected >= 0)
            activate(m_selected);
        return true;
    }
    // At the root Esc and Backspace are not consumed.
    if ((key == pelmo::Key::Esc || key == pelmo::Key::Backspace) && !is_at_root()) {
        command(u"PickUp");
        return true;
    }
    return false;
}

bool FileList::on_text(std::u16string_view text)
{
    const double now = pelmo::platform::tick_count();
    // After a pause longer than type_ahead_pause_ms the prefix starts over.
    if (now - m_typed_at > type_ahead_pause_ms)
        m_typed.clear();
    m_typed_at = now;
    bool jumped = false;
    for (char16_t c : text) {
        // Control characters (Enter, Backspace, Esc) are keys, not names.
        if (c < 0x20 || c == 0x7F)
            continue;
        m_typed += c;
        std::vector<std::u16string> names;
        names.reserve(m_entries.size());
        for (const FileEntry& entry : m_entries)
            names.push_back(entry.kind == EntryKind::Up ? std::u16string() : entry.display_name);
        int row = type_ahead_row(names, m_selected, m_typed);
        // Example: with "a" typed and no name beginning "ab", typing "b" retries with "b" alone.
        if (row < 0 && m_typed.size() > 1) {
            // Nothing begins with all of it: a new word begins here.
            m_typed = std::u16string(1, c);
            row = type_ahead_row(names, m_selected, m_typed);
        }
        if (row >= 0) {
            select_row(row);
            jumped = true;
        }
    }
    // Only when no character moved the selection does the grid handle the text itself.
    return jumped || ControlGrid::on_text(text);
}

void FileList::activate(int row)
{
    // The row is selected before the command is sent, so selected_entry names the activated row.
    if (row < 0 || row >= row_count())
        return;
    select_row(row);
    switch (m_entries[size_t(row)].kind) {
    case EntryKind::AudioFile:
        command(u"Select");
        break;
    case EntryKind::Folder:
        command(u"PickFolder");
        break;
    case EntryKind::Up:
        command(u"PickUp");
        break;
    }
}

void FileList::draw_cell(int column, int row, pelmo::platform::DeviceContext& dc, pelmo::Point position,
    pelmo::Size size, bool selected, bool highlighted)
{
    const pelmo::Look& look = item_look(selected, highlighted);
    look.picture.draw(dc, position, size);
    const FileEntry& entry = m_entries[size_t(row)];
    // Column 1, the indent, gets only the look's background picture.
    if (column == 0) {
        // Each icon is centred at its own size; a 16-wide icon in a 40-wide cell starts 12 pixels
        // in.
        const pelmo::Picture& icon = entry.kind == EntryKind::Up ? m_icon_up
            : entry.kind == EntryKind::Folder                    ? m_icon_folder
                                                                 : m_icon_audio;
        const pelmo::Size icon_size = icon.size();
        icon.draw(dc,
            { position.x + (size.width - icon_size.width) / 2,
                position.y + (size.height - icon_size.height) / 2 },
            icon_size);
    } else if (column == 2) {
        draw_name(dc, look, entry.display_name, position, size, selected);
    }
}

void FileList::draw_name(pelmo::platform::DeviceContext& dc, const pelmo::Look& look,
    std::u16string_view name, pelmo::Point position, pelmo::Size size, bool whole) const
{
    const pelmo::Point inset_min = border_min(), inset_max = border_max();
    const pelmo::Size inner { size.width - inset_min.x - inset_max.x,
        size.height - inset_min.y - inset_max.y };
    const auto width = [&look](std::u16string_view text) { return look.font.measure(text).width; };
    // Names that fit, and every row but the selected one, are drawn on one line.
    if (!whole || width(name) <= inner.width) {
        draw_cell_text(dc, look, name, position, size);
        return;
    }
    // The selected row: the name over as many lines as the row holds.
    const int line_height = std::max(1, look.font.measure(u"").height);
    // Two pixels of the row are kept free; a 40-pixel row with 12-pixel lines holds 3 lines.
    const int room = std::max(1, (size.height - 2) / line_height);
    const std::vector<std::u16string> lines = wrap_name(name, inner.width, room, width);
    // The block of lines is centred vertically in the row.
    const int top = position.y + (size.height - int(lines.size()) * line_height) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        look.font.draw_text(dc, look.colour, lines[i],
            { position.x + inset_min.x, top + int(i) * line_height }, { inner.width, line_height }, 0, 1,
            true);
}

}
