#pragma once
// A grid: rows of cells under an optional header row inside a scroll area.
// The derived class answers the model (GridModel) and draws the cells,
// usually with the grid's item looks; the grid computes the column
// boundaries (GridColumns.h), sets the scroll bars, paints the visible rows,
// maps points to cells, turns a long press of Enter (0.5 s) or the
// context-menu key into `context_menu_requested` at the current cell, and
// places an in-place editor over one cell.
//
// Skin: "ItemHeight" (40), "BorderMin"/"BorderMax" (cell insets), the item
// looks "ItemNormal", "ItemSelection", "ItemHighlight",
// "ItemSelectionHighlight" and "HeaderNormal", the backgrounds "Normal",
// "Highlighted" and "Disabled", and the scroll area's properties.
//
// The derived class calls refresh() (or set_rect) whenever its row or
// column count changes; painting with a column count that changed without
// it is a fatal error.

#include <memory>
#include <vector>

#include "pelmo/ui/ControlScrollArea.h"
#include "pelmo/ui/GridModel.h"
#include "pelmo/ui/Look.h"
#include "pelmo/ui/Timer.h"

namespace pelmo {

class ControlGrid : public ControlScrollArea, public GridModel, private TimerListener {
public:
    class Painter;

    static constexpr double long_press_seconds = 0.5;

    ControlGrid(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlGrid() override;

    // ---- Virtual operations after the scroll area's ----
    virtual void draw_cell(int column, int row, platform::DeviceContext& dc, Point position, Size size,
        bool selected, bool highlighted)
        = 0;
    virtual void draw_header_cell(int column, platform::DeviceContext& dc, Point position, Size size) { }
    // Raise grid_event_a, context_menu_requested, grid_event_b,
    // grid_event_c and editor_closed with the grid as sender.
    virtual bool notify_a(int row, int column);
    virtual int reserved_grid_1() { return 0; }
    virtual bool request_context_menu(int row, int column, Point point);
    virtual int reserved_grid_2() { return 0; }
    virtual bool notify_b(int row, int column);
    virtual bool notify_c(int row, int column);
    virtual bool notify_editor_closed(int row, int column, bool accepted);
    virtual int reserved_grid_3() { return 0; }
    virtual int reserved_grid_4() { return 0; }
    virtual int reserved_grid_5() { return 0; }
    virtual int row_height() const { return m_item_height; }
    virtual int header_height() const { return 0; }
    // 0 or more: a fixed width; negative: a weight of the free width.
    virtual int column_width(int column) const { return -1; }
    virtual const Look& item_look(bool selected, bool highlighted) const;

    // ---- For the derived class ----
    // Lays the grid out again (after the rows or columns changed).
    void refresh();
    // Scrolls the least so that the row (column) is wholly visible.
    void scroll_to_row(int row);
    void scroll_to_column(int column);
    // The row a navigation key leads to from the current row (Up, Down,
    // PageUp, PageDown, Home, End), kept inside the rows; -1 for other keys
    // or without rows.
    int row_for_key(Key key) const;
    // Raise checked_changed and grid_event_d with the grid as sender.
    bool notify_checked();
    bool notify_d(int row, int column);
    // Places `editor` (a control of container()) over the cell, shows and
    // focuses it. Esc closes it declining, Enter accepting, a press outside
    // it accepting.
    void open_editor(Control& editor, int row, int column);
    void close_editor(bool accepted);
    Control* editor() const { return m_editor; }
    // Draws a text in a cell, inset by the cell borders, centred vertically.
    void draw_cell_text(platform::DeviceContext& dc, const Look& look, std::u16string_view text,
        Point position, Size size, int h_alignment = 0) const;

    // ---- Geometry ----
    int top_row() const { return m_top_row; }
    int scroll_x() const { return m_scroll_x; }
    const std::vector<int>& column_boundaries() const { return m_boundaries; }
    // The visible cell area.
    Rect body_rect() const;
    // Rows wholly visible in the body.
    int visible_rows() const;
    // The cell under a form point (-1 parts outside rows or columns).
    GridCell cell_at(Point point) const;
    // A cell's rectangle in form coordinates, limited to the body.
    Rect cell_rect(int row, int column) const;
    // The point where the context menu of the current cell is asked for:
    // the cell's middle, kept inside the body.
    Point context_menu_point() const;

    // ---- Overrides ----
    bool scroll_changed(Control& sender) override;
    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool contains_point(Point point) const override;
    void on_pointer_enter() override;
    void on_pointer_leave(Control* next) override;
    bool on_keydown(Key key) override;
    bool on_keyup(Key key) override;
    void on_focus_lost(Control* next) override;
    void set_rect(Point position, Size size) override;
    void reload() override;

private:
    friend class Painter;

    void read_grid_properties();
    void lay_out();
    void place_editor();
    void open_context_menu();
    const Picture& current_background() const;
    // From the body.
    void paint_body(platform::DeviceContext& dc, const Rect& dirty);
    void body_pressed(Point point, bool double_click);
    void on_timer(Timer& timer) override;
    using ControlScrollArea::on_timer;

    std::unique_ptr<Painter> m_body;
    int m_top_row { 0 };
    int m_scroll_x { 0 };
    int m_item_height { 40 };
    Look m_item_normal;
    Look m_item_selection;
    Look m_item_highlight;
    Look m_item_selection_highlight;
    Look m_header_normal;
    Picture m_normal;
    Picture m_highlighted;
    Picture m_disabled;
    std::vector<int> m_boundaries { 0 };
    Control* m_editor { nullptr };
    GridCell m_edit_cell {};
    Timer m_long_press;
    // The long press fired: Enter's key repeats start no second one.
    bool m_long_press_done { false };
};

}
