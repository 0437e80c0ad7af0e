#pragma once
// The body of a grid: a control without skin properties that fills the
// scroll area's content rectangle, paints the header and the visible rows
// and passes presses on to the grid.

#include "pelmo/ui/ControlGrid.h"

namespace pelmo {

class ControlGrid::Painter final : public Control {
public:
    Painter(ControlGrid& grid, Container& owner);

    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    void on_primary_down(Point point, bool double_click) override;

private:
    ControlGrid& m_grid;
};

}
