/*
 * A test grid derived from ControlGrid that answers the grid's questions from three fields: a row
 * count, the current row and an optional row height. The constructor and both setters call refresh
 * after changing a field, so the base re-reads the counts. Keys go through row_for_key and
 * scroll_to_row, and presses through cell_pressed. Both change m_current, which cell_flags and
 * current_cell then report.
 */
#pragma once
// A grid of many rows for the tests and the benchmark: three columns
// (100 pixels, then weights 1 and 3), the current row selected, navigation
// keys moving it, taps choosing it.

#include <string>

#include "pelmo/ui/ControlGrid.h"

namespace control_test {

class RowsGrid : public pelmo::ControlGrid {
public:
    RowsGrid(pelmo::Container& owner, std::u16string_view name, int rows)
        : ControlGrid(owner, name)
        , m_rows(rows)
    {
        refresh();
    }

    int current_row() const { return m_current; }
    void set_rows(int rows)
    {
        m_rows = rows;
        refresh();
    }
    void set_row_height(int height)
    {
        m_row_height = height;
        refresh();
    }

    int row_count() const override { return m_rows; }
    int column_count() const override { return 3; }
    int column_width(int column) const override { return column == 0 ? 100 : column == 1 ? -1 : -3; }
    // A height of 0, the default, falls back to the base grid's row height.
    int row_height() const override { return m_row_height > 0 ? m_row_height : ControlGrid::row_height(); }
    pelmo::CellFlags cell_flags(int, int row) const override { return { row == m_current, false }; }
    // Column 2 while a row is current, and -1 when none is.
    pelmo::GridCell current_cell() const override { return { m_current, m_current >= 0 ? 2 : -1 }; }
    bool on_key(pelmo::Key key) override
    {
        const int row = row_for_key(key);
        // A negative row means the key moves nothing, and returning false leaves the key
        // unhandled.
        if (row < 0)
            return false;
        m_current = row;
        scroll_to_row(row);
        return true;
    }
    void cell_pressed(int row, int) override
    {
        // A press outside the rows, or on the current row, changes nothing and skips the repaint.
        if (row < 0 || row == m_current)
            return;
        m_current = row;
        invalidate();
    }
    void draw_cell(int column, int row, pelmo::platform::DeviceContext& dc, pelmo::Point position,
        pelmo::Size size, bool selected, bool highlighted) override
    {
        const pelmo::Look& look = item_look(selected, highlighted);
        look.picture.draw(dc, position, size);
        if (column == 2)
            draw_cell_text(dc, look, u"Row " + std::u16string(to_text(row)), position, size);
    }

private:
    static std::u16string to_text(int value)
    {
        // Digits and the minus sign are ASCII, so widening each char gives the same text.
        std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

    int m_rows;
    int m_current { 0 };
    int m_row_height { 0 };
};

}
