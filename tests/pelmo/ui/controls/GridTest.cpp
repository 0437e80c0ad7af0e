// The grid with ten thousand rows: keys, the pen on the scroll bar, taps,
// and the long press of Enter that asks for the context menu.

#include "ControlTestSupport.h"
#include "RowsGrid.h"

#include "pelmo/ui/ControlLabel.h"

using namespace control_test;
using platform::Point;
using platform::Rect;
using Role = ScrollBarPart::Role;

namespace {

// 48 is the row height these tests expect when no test sets one; every position below is derived
// from it.
constexpr int rows = 10000;
constexpr int row_height = 48;

// The selection bar at the left of a visible row's first cell.
Color selection_bar_at(const Form& form, const RowsGrid& grid, int row)
{
    // The pixel lies 3 pixels into the body and halfway down the row's slot, counted from the top
    // row. For row 12 with top row 3 that is 9 × 48 + 24 = 456 below the body's top, so only rows
    // in view give a meaningful colour.
    const Rect body = grid.body_rect();
    return pixel(form, { body.left + 3, body.top + (row - grid.top_row()) * row_height + row_height / 2 });
}

void press_key(uint32_t key)
{
    // Down then up, so each call is one whole keystroke.
    platform::inject_key(key, true);
    platform::inject_key(key, false);
}

}

TEST(Grid, TheBodyAndTheBarsAreLaidOutForTheRows)
{
    RecordingForm form(u"FormGrid");
    RowsGrid grid(form, u"lstRows", rows);
    // 480 wide less the 32-pixel bar: 448; 500 high: ten whole rows.
    EXPECT_EQ(grid.body_rect(), (Rect { 0, 0, 448, 500 }));
    // 500 / 48 is 10 with 20 pixels over, so there are ten whole rows and a page of 10.
    EXPECT_EQ(grid.visible_rows(), 10);
    // The 100-pixel column leaves 348 of the 448-pixel body, which weights 1 and 3 split as 87 and
    // 261, hence 0, 100, 187, 448.
    EXPECT_EQ(grid.column_boundaries(), (std::vector<int> { 0, 100, 187, 448 }));
    EXPECT_EQ(grid.vertical_bar().max(), rows);
    EXPECT_EQ(grid.vertical_bar().page(), 10);
    // The columns end exactly at the body's width, so nothing needs a horizontal bar.
    EXPECT_FALSE(grid.horizontal_bar().visible_flag());
    // Ten rows of 40 in a body 120 high: range 0 to 10, page 3.
    grid.set_rows(10);
    // Each setter calls refresh, and the new rect then lays the bar out from the new count and
    // height.
    grid.set_row_height(40);
    grid.set_rect({ 0, 0 }, { 480, 120 });
    EXPECT_EQ(grid.vertical_bar().min(), 0);
    EXPECT_EQ(grid.vertical_bar().max(), 10);
    EXPECT_EQ(grid.vertical_bar().page(), 3);
}

TEST(Grid, KeysWalkToTheLastRowAndBackKeepingTheSelectionInView)
{
    RecordingForm form(u"FormGrid");
    RowsGrid grid(form, u"lstRows", rows);
    struct Seen {
        int current, top;
        Color bar;
    };
    std::vector<Seen> seen;
    Color above = 0;
    // Samples the current row, the top row and the bar colour at the current row.
    auto record = [&] {
        seen.push_back(
            { grid.current_row(), grid.top_row(), selection_bar_at(form, grid, grid.current_row()) });
    };
    ModalScript script(form);
    // Each key is followed by a then step on the row it should reach, before record samples the
    // grid.
    script.act([&] { grid.take_focus(); })
        .act([] { press_key(platform::VK_END); })
        .then([&] { return grid.current_row() == rows - 1; })
        .act(record)
        .act([] { press_key(platform::VK_UP); })
        .then([&] { return grid.current_row() == rows - 2; })
        .act(record)
        .act([] { press_key(platform::VK_HOME); })
        .then([&] { return grid.current_row() == 0; })
        .act(record)
        .act([] {
            press_key(platform::VK_DOWN);
            press_key(platform::VK_DOWN);
            press_key(platform::VK_DOWN);
        })
        .then([&] { return grid.current_row() == 3; })
        .act(record)
        .act([] { press_key(platform::VK_NEXT); })
        .then([&] { return grid.current_row() == 12; })
        .act(record)
        .act([&] { above = selection_bar_at(form, grid, 11); });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    ASSERT_EQ(seen.size(), 5u);
    // End shows the last ten rows (top 9990). Up to 9998 is still in view, so the top stays. Home
    // returns to 0, and three Downs to row 3 need no scroll. Page Down to 12 makes row 12 the
    // bottom of the ten rows 3 to 12.
    const int expected_tops[] = { rows - 10, rows - 10, 0, 0, 3 };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].top, expected_tops[i]);
        EXPECT_EQ(seen[i].bar, accent);
    }
    // The row above the selection is not selected.
    EXPECT_EQ(above, surface);
}

// Down on the last row and Up on the first stay where they are: the key
// after each shows it, since a selection that had slipped past an end
// would come back one row short.
TEST(Grid, TheSelectionStopsAtEitherEnd)
{
    RecordingForm form(u"FormGrid");
    // Five rows, so End selects row 4.
    RowsGrid grid(form, u"lstRows", 5);
    std::vector<int> seen;
    Color last_bar = 0;
    ModalScript script(form);
    script.act([&] { grid.take_focus(); })
        .act([] { press_key(platform::VK_END); })
        .then([&] { return grid.current_row() == 4; })
        .act([] { press_key(platform::VK_DOWN); })
        .act([&] {
            seen.push_back(grid.current_row());
            last_bar = selection_bar_at(form, grid, 4);
        })
        .act([] { press_key(platform::VK_UP); })
        .then([&] { return grid.current_row() != 4; })
        .act([&] { seen.push_back(grid.current_row()); })
        .act([] { press_key(platform::VK_HOME); })
        .then([&] { return grid.current_row() == 0; })
        .act([] { press_key(platform::VK_UP); })
        .act([&] { seen.push_back(grid.current_row()); })
        .act([] { press_key(platform::VK_DOWN); })
        .then([&] { return grid.current_row() != 0; })
        .act([&] { seen.push_back(grid.current_row()); });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_EQ(seen, (std::vector<int> { 4, 3, 0, 1 }));
    EXPECT_EQ(last_bar, accent);
}

TEST(Grid, DraggingTheThumbToTheBottomShowsTheLastRows)
{
    RecordingForm form(u"FormGrid");
    RowsGrid grid(form, u"lstRows", rows);
    // Runs pending work so the bar's parts have their rectangles before they are read.
    run_pending();
    const Rect thumb = grid.vertical_bar().part(Role::Thumb).rect();
    // Grabbing 5 pixels below the thumb's top keeps the pointer on the thumb.
    const Point grip { (thumb.left + thumb.right) / 2, thumb.top + 5 };
    platform::inject_pointer_down(on_screen(form, grip));
    // Halfway down the 500-pixel bar, the top row should land in the middle third of the range.
    platform::inject_pointer_move(on_screen(form, { grip.x, 250 }));
    run_pending();
    const int middle = grid.top_row();
    EXPECT_GT(middle, rows / 3);
    EXPECT_LT(middle, rows * 2 / 3);
    // At the bottom edge the thumb is pinned to the last page, where the top row is 10000 − 10.
    platform::inject_pointer_move(on_screen(form, { grip.x, 499 }));
    platform::inject_pointer_up(on_screen(form, { grip.x, 499 }));
    run_pending();
    EXPECT_EQ(grid.top_row(), rows - 10);
    // A tap on the last visible row selects it.
    tap(form, { 300, grid.body_rect().top + 9 * row_height + 10 });
    EXPECT_EQ(grid.current_row(), rows - 1);
    EXPECT_EQ(selection_bar_at(form, grid, rows - 1), accent);
}

TEST(Grid, HoldingEnterHalfASecondAsksForTheContextMenuAtTheCurrentCell)
{
    RecordingForm form(u"FormGrid");
    RowsGrid grid(form, u"lstRows", rows);
    run_pending();
    // The body's top is 0, so row 5 starts at 5 × 48 = 240; y 250 is inside it, and x 300 lies in
    // the third column.
    tap(form, { 300, 5 * row_height + 10 });
    ASSERT_EQ(grid.current_row(), 5);
    uint32_t pressed_at = 0, asked_after = 0;
    // 99 is not a possible count, so an unchanged value shows the step did not run.
    size_t after_short_press = 99;
    ModalScript script(form);
    script
        .act([&] { grid.take_focus(); })
        // A short press asks for nothing.
        .act([] { platform::inject_key(platform::VK_RETURN, true); })
        .wait(200)
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .wait(600)
        .act([&] { after_short_press = form.events.context_menus.size(); })
        .act([&] {
            platform::inject_key(platform::VK_RETURN, true);
            pressed_at = platform::tick_count();
        })
        .then([&] { return !form.events.context_menus.empty(); })
        .act([&] { asked_after = platform::tick_count() - pressed_at; })
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .wait(50);
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_EQ(after_short_press, 0u);
    ASSERT_EQ(form.events.context_menus.size(), 1u);
    // The bound is 450 ms, a little under the half second held.
    EXPECT_GE(asked_after, 450u);
    const auto& menu = form.events.context_menus.front();
    EXPECT_EQ(menu.row, 5);
    // Column 2 comes from RowsGrid::current_cell.
    EXPECT_EQ(menu.column, 2);
    // The middle of the current cell: columns 187 to 448, row 5.
    EXPECT_EQ(menu.point, (Point { (187 + 448) / 2, 5 * row_height + row_height / 2 }));
}

TEST(Grid, TheContextMenuKeyAsksAtOnce)
{
    RecordingForm form(u"FormGrid");
    RowsGrid grid(form, u"lstRows", rows);
    ModalScript script(form);
    // The initial current row is 0, so the menu is asked for there.
    script.act([&] { grid.take_focus(); }).act([] { press_key(platform::VK_APPS); }).then([&] {
        return !form.events.context_menus.empty();
    });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_EQ(form.events.context_menus.front().row, 0);
}

namespace {

// Reads the column count from a field the test can change after construction, unlike RowsGrid's
// fixed 3.
class GrowingGrid final : public RowsGrid {
public:
    using RowsGrid::RowsGrid;
    int column_count() const override { return columns; }
    int columns { 3 };
};

}

TEST(GridDeathTest, PaintingAfterTheColumnsChangedWithoutARefreshIsFatal)
{
    // The threadsafe style runs the statement in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RecordingForm form(u"FormGrid");
            GrowingGrid grid(form, u"lstRows", 20);
            run_pending();
            grid.columns = 4;
            grid.invalidate();
            run_pending();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0),
        "Gluck: Number of items in grid lstRows had changed, but no refresh was called @ "
        "ControlGrid::Painter::paint");
    // With the refresh the same change paints.
    RecordingForm form(u"FormGrid");
    GrowingGrid grid(form, u"lstRows", 20);
    grid.columns = 4;
    // The refresh after changing the count is the step the child above leaves out.
    grid.refresh();
    run_pending();
    // Four columns give five boundaries.
    EXPECT_EQ(grid.column_boundaries().size(), 5u);
}

namespace {

// Opens an editor (a plain label here) over the name column.
class EditingGrid final : public RowsGrid {
public:
    EditingGrid(Container& owner, std::u16string_view name, int rows)
        : RowsGrid(owner, name, rows)
        , field(container(), u"", Binding::NoProperties)
    {
        // Hidden until open_editor places it.
        field.set_visible(false);
    }
    bool begin_edit(int row, int column, Point) override
    {
        // Only the third column is edited. Returning false leaves other cells without an editor,
        // which the last press in the test relies on.
        if (column != 2)
            return false;
        open_editor(field, row, column);
        return true;
    }
    // Records the cell the grid reports as being edited.
    void set_edit_cell(int row, int column) override { told = { row, column }; }

    ControlLabel field;
    GridCell told {};
};

}

TEST(Grid, AnEditorSitsOverItsCellAndClosesByKeyOrByAPressElsewhere)
{
    RecordingForm form(u"FormGrid");
    EditingGrid grid(form, u"lstRows", 50);
    run_pending();
    const Rect body = grid.body_rect();
    // 10 pixels into the given row, with the body's top added.
    auto row_point = [&](int row, int x) { return Point { x, body.top + row * row_height + 10 }; };

    // x 300 is in column 2, so begin_edit opens the field.
    tap(form, row_point(2, 300));
    ASSERT_EQ(grid.editor(), &grid.field);
    EXPECT_TRUE(grid.field.visible_flag());
    EXPECT_EQ(grid.field.rect(), grid.cell_rect(2, 2));
    EXPECT_EQ(grid.told, (GridCell { 2, 2 }));
    EXPECT_TRUE(grid.container().focused() == &grid.field);

    // Scrolling keeps it over its cell.
    grid.vertical_bar().set_value(1);
    EXPECT_EQ(grid.field.rect(), grid.cell_rect(2, 2));
    // With the top row at 1, row 2 sits one row down, 48 pixels below the body's top.
    EXPECT_EQ(grid.field.position().y, body.top + row_height);
    grid.vertical_bar().set_value(0);

    ModalScript script(form);
    // Escape closes without accepting and Enter accepts. A press on column 0 of row 0 closes the
    // open editor and counts as accepted.
    script.act([&] { grid.take_focus(); })
        .act([] { press_key(platform::VK_ESCAPE); })
        .then([&] { return grid.editor() == nullptr; })
        .act([&] { tap(form, row_point(3, 300)); })
        .then([&] { return grid.editor() != nullptr; })
        .act([] { press_key(platform::VK_RETURN); })
        .then([&] { return grid.editor() == nullptr; })
        .act([&] { tap(form, row_point(4, 300)); })
        .then([&] { return grid.editor() != nullptr; })
        // A press outside the editor, on a cell that is not edited.
        .act([&] { tap(form, row_point(0, 20)); })
        .then([&] { return grid.editor() == nullptr; });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    // Three editors were opened and all three closed.
    ASSERT_EQ(form.events.editors_closed.size(), 3u);
    EXPECT_EQ(form.events.editors_closed[0].row, 2);
    EXPECT_FALSE(form.events.editors_closed[0].accepted);
    EXPECT_EQ(form.events.editors_closed[1].row, 3);
    EXPECT_TRUE(form.events.editors_closed[1].accepted);
    EXPECT_EQ(form.events.editors_closed[2].row, 4);
    EXPECT_TRUE(form.events.editors_closed[2].accepted);
    EXPECT_FALSE(grid.field.visible_flag());
    // The last press selected row 0.
    EXPECT_EQ(grid.current_row(), 0);
}
