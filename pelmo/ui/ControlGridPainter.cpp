/*
 * Forwards the grid body's painting and primary presses to the owning grid, which does all drawing
 * and hit testing; the body never takes focus.
 */
#include "pelmo/ui/ControlGridPainter.h"

namespace pelmo {

ControlGrid::Painter::Painter(ControlGrid& grid, Container& owner)
    : Control(owner, u"", Binding::NoProperties)
    , m_grid(grid)
{
    set_want_focus(false);
}

void ControlGrid::Painter::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    m_grid.paint_body(dc, dirty);
}

void ControlGrid::Painter::on_primary_down(Point point, bool double_click)
{
    m_grid.body_pressed(point, double_click);
}

}
