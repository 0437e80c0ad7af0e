#pragma once
// What a grid asks of the class that derives from it: the rows and columns,
// which cells are selected or highlighted, the current cell, what a key or a
// press does, and whether a cell may be edited in place. The grid owns no
// data; the derived class answers these and draws the cells.

#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/ui/KeyCodes.h"

namespace pelmo {

struct CellFlags {
    bool selected { false };
    bool highlighted { false };
};

// A cell of a grid; -1 for no row or no column.
struct GridCell {
    int row { -1 };
    int column { -1 };
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class GridModel {
public:
    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    virtual CellFlags cell_flags(int column, int row) const = 0;
    virtual GridCell current_cell() const = 0;
    // A key the grid did not take itself; true when handled (the grid then
    // lays itself out again and repaints).
    virtual bool on_key(Key key) = 0;
    // A primary press on a cell (row or column -1 outside the rows, in the
    // header or outside the columns).
    virtual void cell_pressed(int row, int column) = 0;
    // Offered after a press on a cell: open an editor (ControlGrid::open_editor)
    // and answer true, or decline.
    virtual bool begin_edit(int row, int column, platform::Point point) { return false; }
    // The editor's cell, told at every layout while an editor is open.
    virtual void set_edit_cell(int row, int column) { }

protected:
    ~GridModel() = default;
};

}
