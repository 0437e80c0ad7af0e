/*
 * Shows a table inside a scroll area. A Painter body is placed as the scroll area's content, and
 * lay_out derives the column boundaries, the content size and the scroll bars' ranges from the row
 * and column counts and sizes. The bars' values are cached in m_top_row and m_scroll_x. cell_rect,
 * cell_at and paint_body use those values to map between cells and points. The grid's
 * notifications become ControlEvents calls with the grid as sender. One control at a time can be
 * opened as an in-place editor over a cell, and closing it raises editor_closed. The ContextMenu
 * key, or Enter held past a timer, raises the context menu request for the current cell.
 */
#include "pelmo/ui/ControlGrid.h"

#include <algorithm>

#include "pelmo/platform/window/Input.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/ui/ClipScope.h"
#include "pelmo/ui/ControlGridPainter.h"
#include "pelmo/ui/GridColumns.h"

namespace pelmo {

ControlGrid::ControlGrid(Container& owner, std::u16string_view name, Binding binding)
    : ControlScrollArea(owner, name, binding)
    , m_long_press(*this)
{
    read_grid_properties();
    // The body paints into the scroll area's container; lay_out gives it its place and size.
    m_body = std::make_unique<Painter>(*this, container());
}

ControlGrid::~ControlGrid()
{
    // Stops a pending long press so on_timer cannot fire on a grid being destroyed.
    m_long_press.cancel();
    // The scroll area must not place a body that is gone.
    place_content(nullptr, {});
}

void ControlGrid::read_grid_properties()
{
    // Without properties, every item and header look is the default one, while the item height and
    // the background pictures are not read at all.
    if (binding() == Binding::NoProperties) {
        m_item_normal = default_look(properties());
        m_item_selection = m_item_highlight = m_item_selection_highlight = m_header_normal = m_item_normal;
        return;
    }
    m_item_height = read_scaled_int(u"ItemHeight", 40);
    const LookSource source { properties(), property_section(), property_key() };
    m_item_normal = read_look(source, u"ItemNormal", default_look(properties()));
    // The fallbacks chain: ItemSelectionHighlight falls back to ItemSelection, which falls back to
    // ItemNormal, so a skin giving only ItemNormal looks the same in every state.
    m_item_selection = read_look(source, u"ItemSelection", m_item_normal);
    m_item_highlight = read_look(source, u"ItemHighlight", m_item_normal);
    m_item_selection_highlight = read_look(source, u"ItemSelectionHighlight", m_item_selection);
    m_header_normal = read_look(source, u"HeaderNormal", m_item_normal);
    m_normal = read_picture(u"Normal");
    // Highlighted and Disabled both fall back to Normal.
    m_highlighted = read_picture(u"Highlighted", m_normal);
    m_disabled = read_picture(u"Disabled", m_normal);
}

void ControlGrid::reload()
{
    // The looks and the item height may differ after a reload, so the layout is computed again.
    ControlScrollArea::reload();
    read_grid_properties();
    lay_out();
    invalidate();
}

// ---- Events ----

bool ControlGrid::notify_a(int row, int column) { return grid_event_a(*this, row, column); }

bool ControlGrid::request_context_menu(int row, int column, Point point)
{
    return context_menu_requested(*this, row, column, point);
}

bool ControlGrid::notify_b(int row, int column) { return grid_event_b(*this, row, column); }

bool ControlGrid::notify_c(int row, int column) { return grid_event_c(*this, row, column); }

bool ControlGrid::notify_editor_closed(int row, int column, bool accepted)
{
    return editor_closed(*this, row, column, accepted);
}

bool ControlGrid::notify_checked() { return checked_changed(*this); }

bool ControlGrid::notify_d(int row, int column) { return grid_event_d(*this, row, column); }

// Selection and highlight combine. For example, a cell both selected and highlighted takes
// ItemSelectionHighlight.
const Look& ControlGrid::item_look(bool selected, bool highlighted) const
{
    if (selected && highlighted)
        return m_item_selection_highlight;
    if (selected)
        return m_item_selection;
    if (highlighted)
        return m_item_highlight;
    return m_item_normal;
}

// ---- Layout ----

Rect ControlGrid::body_rect() const { return m_body ? m_body->rect() : Rect {}; }

int ControlGrid::visible_rows() const
{
    // Counts only whole rows below the header. For example, a body 200 high with a header of 20
    // and rows of 40 gives 180 / 40 = 4. A row height of 0 gives 0.
    const int height = row_height();
    return height > 0 ? std::max(0, (body_rect().height() - header_height()) / height) : 0;
}

void ControlGrid::refresh()
{
    lay_out();
    invalidate();
}

void ControlGrid::set_rect(Point position, Size size)
{
    // The body's size decides the column boundaries and the scroll pages, so a new rect needs a
    // new layout.
    ControlScrollArea::set_rect(position, size);
    lay_out();
}

void ControlGrid::lay_out()
{
    // A null body leaves the grid unlaid-out, and every other step here is skipped.
    if (!m_body)
        return;
    const int rows = row_count();
    const int columns = column_count();
    const int height = row_height();
    const int header = header_height();
    // A negative column count gives an empty width list rather than a negative size.
    std::vector<int> widths(size_t(std::max(0, columns)));
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = column_width(c);

    // The content is as tall as the header plus all rows. For example, 10 rows of 40 under a
    // header of 20 make 420.
    place_content(m_body.get(), { fixed_columns_width(widths), header + height * rows });
    const Rect body = body_rect();
    // One boundary per column edge: paint_body relies on there being column_count() + 1 of them.
    m_boundaries = pelmo::column_boundaries(widths, body.width());
    if (height > 0) {
        // The vertical bar counts rows, and its page is the number of whole rows under the header.
        // The horizontal bar counts pixels up to the last boundary, stepping by one row height.
        // With a row height of 0 the bars keep their old settings.
        vertical_bar().set_range(0, rows);
        vertical_bar().set_page((body.height() - header) / height);
        horizontal_bar().set_range(0, m_boundaries.back());
        horizontal_bar().set_page(body.width());
        horizontal_bar().set_line(height);
    }
    // The cached offsets are read back from the bars after their ranges may have changed.
    m_top_row = vertical_bar().value();
    m_scroll_x = horizontal_bar().value();
    place_editor();
}

Rect ControlGrid::cell_rect(int row, int column) const
{
    const Rect body = body_rect();
    const int height = row_height();
    Rect cell;
    // The width is clipped to what is left of the body. For example, a column at 100..180 with no
    // scroll in a body 150 wide gets width min(80, 150 - 100) = 50. A column outside the
    // boundaries gives an empty rect a fifth of the way across the body.
    if (column >= 0 && column + 1 < int(m_boundaries.size())) {
        const int left = m_boundaries[size_t(column)];
        const int width = std::clamp(m_boundaries[size_t(column) + 1] - left, 0,
            std::max(0, body.width() + m_scroll_x - left));
        cell.left = body.left + left - m_scroll_x;
        cell.right = cell.left + width;
    } else {
        cell.left = cell.right = body.left + body.width() / 5;
    }
    if (row >= 0) {
        // Rows are placed relative to m_top_row, and the height is clipped at the body's bottom. A
        // negative row gives an empty rect a fifth of the way down.
        cell.top = body.top + header_height() + height * (row - m_top_row);
        cell.bottom = cell.top + std::clamp(height, 0, std::max(0, body.height() - (cell.top - body.top)));
    } else {
        cell.top = cell.bottom = body.top + body.height() / 5;
    }
    return cell;
}

void ControlGrid::place_editor()
{
    if (!m_editor)
        return;
    set_edit_cell(m_edit_cell.row, m_edit_cell.column);
    const Rect cell = cell_rect(m_edit_cell.row, m_edit_cell.column);
    m_editor->set_rect({ cell.left, cell.top }, { cell.width(), cell.height() });
    // The editor is shown every time it is placed, following its cell as the grid scrolls or lays
    // out again.
    m_editor->set_visible(true);
}

GridCell ControlGrid::cell_at(Point point) const
{
    const Rect body = body_rect();
    GridCell cell;
    // x is turned into content coordinates by adding the horizontal scroll. A point left of the
    // body, or past the last boundary, leaves the column unset.
    const int x = point.x - body.left + m_scroll_x;
    if (point.x >= body.left) {
        for (size_t c = 0; c + 1 < m_boundaries.size(); ++c) {
            if (x >= m_boundaries[c] && x < m_boundaries[c + 1]) {
                cell.column = int(c);
                break;
            }
        }
    }
    const int height = row_height();
    const int y = point.y - body.top - header_height();
    if (y >= 0 && height > 0) {
        // For example, with the body at top 0, a header of 20, rows of 40 and a top row of 3, y =
        // 105 gives (105 - 20) / 40 = 2, so row 5. Rows at or past row_count() stay unset.
        const int row = y / height + m_top_row;
        if (row < row_count())
            cell.row = row;
    }
    return cell;
}

void ControlGrid::scroll_to_row(int row)
{
    const int visible = visible_rows();
    // The grid scrolls only when the row is out of view. A row below the view becomes the last
    // visible row: with 4 visible rows and a top of 0, row 6 sets the top to 6 - 4 + 1 = 3. With
    // no visible rows, max(1, …) puts the row at the top.
    if (row < m_top_row)
        vertical_bar().set_value(row);
    else if (row > m_top_row + visible - 1)
        vertical_bar().set_value(row - std::max(1, visible) + 1);
}

void ControlGrid::scroll_to_column(int column)
{
    if (column < 0 || column + 1 >= int(m_boundaries.size()))
        return;
    const int left = m_boundaries[size_t(column)];
    const int right = m_boundaries[size_t(column) + 1];
    const int width = body_rect().width();
    // A column left of the view is aligned to the left edge, and one past the right side to the
    // right edge, in pixels.
    if (left < m_scroll_x)
        horizontal_bar().set_value(left);
    else if (right > m_scroll_x + width)
        horizontal_bar().set_value(right - width);
}

int ControlGrid::row_for_key(Key key) const
{
    const int rows = row_count();
    if (rows <= 0)
        return -1;
    const int current = current_cell().row;
    // A page is one row less than the view, so one row stays on screen. For example, with 5
    // visible rows, PageDown from row 2 goes to row 6, clamped to the last row. A current row of
    // -1 with Up clamps to row 0.
    const int page = std::max(1, visible_rows() - 1);
    int row = current;
    switch (key) {
    case Key::Up:
        row = current - 1;
        break;
    case Key::Down:
        row = current + 1;
        break;
    case Key::PageUp:
        row = current - page;
        break;
    case Key::PageDown:
        row = current + page;
        break;
    case Key::Home:
        row = 0;
        break;
    case Key::End:
        row = rows - 1;
        break;
    default:
        return -1;
    }
    return std::clamp(row, 0, rows - 1);
}

bool ControlGrid::scroll_changed(Control& sender)
{
    // Only the grid's own bars are handled here; other senders go to the scroll area. The editor
    // moves with its cell, and only the body is repainted.
    if (&sender == &vertical_bar())
        m_top_row = vertical_bar().value();
    else if (&sender == &horizontal_bar())
        m_scroll_x = horizontal_bar().value();
    else
        return ControlScrollArea::scroll_changed(sender);
    place_editor();
    if (m_body)
        m_body->invalidate();
    return true;
}

// ---- Painting ----

const Picture& ControlGrid::current_background() const
{
    // Disabled wins over hovered.
    if (!is_enabled())
        return m_disabled;
    return is_hovered() ? m_highlighted : m_normal;
}

void ControlGrid::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    current_background().draw(dc, position(), size());
    container().paint(dc, dirty);
    // The grid draws its own background: past the panel's, to the control's.
    Control::paint(dc, dirty); // NOLINT(bugprone-parent-virtual-call)
}

void ControlGrid::paint_body(platform::DeviceContext& dc, const Rect& dirty)
{
    const Rect body = body_rect();
    ClipScope clip(dc, body);
    const int columns = column_count();
    // m_boundaries comes from the last lay_out, so a changed column count without refresh() is
    // fatal.
    if (columns != int(m_boundaries.size()) - 1)
        fatal_error(u"Number of items in grid " + name() + u" had changed, but no refresh was called",
            u"ControlGrid::Painter::paint");
    const int header = header_height();
    const int height = row_height();
    auto column_left = [&](int c) { return body.left + m_boundaries[size_t(c)] - m_scroll_x; };
    auto column_width = [&](int c) { return m_boundaries[size_t(c) + 1] - m_boundaries[size_t(c)]; };
    if (header > 0) {
        for (int c = 0; c < columns; ++c)
            draw_header_cell(c, dc, { column_left(c), body.top }, { column_width(c), header });
    }
    if (height <= 0)
        return;
    // Only the rows that meet the repainted part; the others would be
    // clipped away whole.
    const int rows = row_count();
    // For example, with a dirty top of 130, the body at 0, a header of 20, rows of 40 and a top
    // row of 2, drawing starts at row 2 + 110 / 40 = 4. A dirty area starting at or above the
    // header starts at the top row.
    const int first_dirty = std::max(m_top_row, m_top_row + (dirty.top - body.top - header) / height);
    for (int row = first_dirty; row < rows; ++row) {
        const int top = body.top + header + height * (row - m_top_row);
        // Rows run downward, so the first row starting below the body or the dirty area ends the
        // loop.
        if (top >= body.bottom || top >= dirty.bottom)
            break;
        for (int c = 0; c < columns; ++c) {
            const int left = column_left(c);
            // Columns lying wholly left or right of the dirty area are skipped.
            if (left >= dirty.right || left + column_width(c) <= dirty.left)
                continue;
            const CellFlags flags = cell_flags(c, row);
            draw_cell(c, row, dc, { left, top }, { column_width(c), height }, flags.selected,
                flags.highlighted);
        }
    }
}

void ControlGrid::draw_cell_text(platform::DeviceContext& dc, const Look& look, std::u16string_view text,
    Point position, Size size, int h_alignment) const
{
    // The text is inset from the cell by the border margins on each side.
    const Point inset_min = border_min(), inset_max = border_max();
    look.font.draw_text(dc, look.colour, text, { position.x + inset_min.x, position.y + inset_min.y },
        { size.width - inset_min.x - inset_max.x, size.height - inset_min.y - inset_max.y }, h_alignment, 1,
        true);
}

// ---- Pointer ----

bool ControlGrid::contains_point(Point point) const
{
    // A visible child counts as inside even over a transparent part of the background. Otherwise
    // only the non-transparent background pixels belong to the grid.
    for (const Control* child : container().children()) {
        if (child->is_visible() && child->contains_point(point))
            return true;
    }
    return Control::contains_point(point) // NOLINT(bugprone-parent-virtual-call): its own background
        && !current_background().is_transparent_at(point, position(), size());
}

void ControlGrid::on_pointer_enter()
{
    ControlScrollArea::on_pointer_enter();
    // The background picture depends on hover, so entering or leaving repaints the grid.
    invalidate();
}

void ControlGrid::on_pointer_leave(Control* next)
{
    ControlScrollArea::on_pointer_leave(next);
    invalidate();
}

void ControlGrid::body_pressed(Point point, bool double_click)
{
    // A press outside an open editor first accepts and closes it. The pressed cell is then
    // reported, and an edit may begin on a valid cell.
    if (m_editor && !m_editor->rect().contains(point))
        close_editor(true);
    const GridCell cell = cell_at(point);
    cell_pressed(cell.row, cell.column);
    if (cell.row >= 0 && cell.column >= 0)
        begin_edit(cell.row, cell.column, point);
}

// ---- Keys and the context menu ----

bool ControlGrid::on_keydown(Key key)
{
    // With an editor open, Esc cancels it and Enter accepts it. Every other key goes to the
    // container, where the editor has the focus.
    if (m_editor) {
        if (key == Key::Esc) {
            close_editor(false);
            return true;
        }
        if (key == Key::Enter) {
            close_editor(true);
            return true;
        }
        return container().on_keydown(key);
    }
    switch (key) {
    case Key::Enter:
        // A held Enter repeats its keydown, so the timer starts only once, and never again after
        // the menu has opened for this press. Returning false lets Enter pass on as well.
        if (!m_long_press.is_active() && !m_long_press_done)
            m_long_press.start(long_press_seconds);
        return false;
    case Key::ContextMenu:
        open_context_menu();
        return true;
    default:
        if (!on_key(key))
            return false;
        // A key that on_key handled may have changed rows or the selection, so the grid lays out
        // and repaints.
        refresh();
        return true;
    }
}

bool ControlGrid::on_keyup(Key key)
{
    // Releasing Enter always ends the long press, even with an editor open.
    if (key == Key::Enter) {
        m_long_press.cancel();
        m_long_press_done = false;
        return false;
    }
    if (m_editor)
        return container().on_keyup(key);
    return false;
}

void ControlGrid::on_focus_lost(Control* next)
{
    m_long_press.cancel();
    m_long_press_done = false;
    ControlScrollArea::on_focus_lost(next);
}

void ControlGrid::on_timer(Timer&)
{
    // The press is marked done before the menu opens, so Enter's repeats cannot start it again. If
    // Enter is already up, no keyup will come to reset the flag, so it is reset here.
    m_long_press_done = true;
    open_context_menu();
    // The menu's own loop may have taken Enter's release.
    if (!platform::is_key_down(platform::VK_RETURN))
        m_long_press_done = false;
}

Point ControlGrid::context_menu_point() const
{
    const GridCell current = current_cell();
    const Rect cell = cell_rect(current.row, current.column);
    const Point middle { cell.left + cell.width() / 2, cell.top + cell.height() / 2 };
    // A current row scrolled out of view still gets its menu over the grid.
    const Rect body = body_rect();
    // The middle of the current cell is clamped into the body. An empty body leaves the middle
    // point as it is.
    if (body.is_empty())
        return middle;
    return { std::clamp(middle.x, body.left, body.right - 1),
        std::clamp(middle.y, body.top, body.bottom - 1) };
}

void ControlGrid::open_context_menu()
{
    const GridCell current = current_cell();
    request_context_menu(current.row, current.column, context_menu_point());
}

// ---- The in-place editor ----

void ControlGrid::open_editor(Control& editor, int row, int column)
{
    // Another open editor is accepted and closed first. Opening the same one again only moves it
    // to the new cell.
    if (m_editor && m_editor != &editor)
        close_editor(true);
    m_editor = &editor;
    m_edit_cell = { row, column };
    place_editor();
    container().set_focus(&editor);
    invalidate();
}

void ControlGrid::close_editor(bool accepted)
{
    if (!m_editor)
        return;
    // m_editor is cleared before hiding the editor and moving the focus, so a nested close_editor
    // returns at once. The cell is kept aside to be reported after m_edit_cell is reset.
    Control* editor = m_editor;
    const GridCell cell = m_edit_cell;
    m_editor = nullptr;
    editor->set_visible(false);
    container().set_focus(nullptr);
    m_edit_cell = {};
    notify_editor_closed(cell.row, cell.column, accepted);
    invalidate();
}

}
