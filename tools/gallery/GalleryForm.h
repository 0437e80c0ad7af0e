#pragma once
// The gallery form: a button, a disabled button, a check box, labels, a
// picture, a progress bar, a scroll bar, a panel with its own controls and
// a grid of 10,000 rows with a context menu, and the menu bar with "Done"
// (the platform OK button, the left soft key). What happens is written to
// the status label.

#include <memory>
#include <string>

#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlCheckBox.h"
#include "pelmo/ui/ControlGrid.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlMenuMainImpl.h"
#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ControlPicture.h"
#include "pelmo/ui/ControlProgress.h"
#include "pelmo/ui/ControlScrollBar.h"
#include "pelmo/ui/Form.h"

namespace gallery {

using namespace pelmo;

class GalleryGrid final : public ControlGrid {
public:
    GalleryGrid(Container& owner, std::u16string_view name);
    int current_row() const { return m_current; }

    int row_count() const override { return 10000; }
    int column_count() const override { return 2; }
    int column_width(int column) const override { return column == 0 ? 120 : -1; }
    CellFlags cell_flags(int column, int row) const override { return { row == m_current, false }; }
    GridCell current_cell() const override { return { m_current, 1 }; }
    bool on_key(Key key) override;
    void cell_pressed(int row, int column) override;
    void draw_cell(int column, int row, platform::DeviceContext& dc, Point position, Size size, bool selected,
        bool highlighted) override;

private:
    int m_current { 0 };
};

class GalleryForm final : public Form {
public:
    explicit GalleryForm(Properties& skin);
    ~GalleryForm() override;

    bool clicked(Control& sender) override;
    bool checked_changed(Control& sender) override;
    bool value_requested(Control& sender, double value) override;
    bool scroll_changed(Control& sender) override;
    bool context_menu_requested(Control& sender, int row, int column, Point point) override;
    bool on_keydown(Key key) override;

    void status(std::u16string_view text);

    ControlMenuMainImpl menu_main;
    ControlButton done;
    ControlLabel title;
    ControlButton plain;
    ControlButton disabled;
    ControlCheckBox option;
    ControlLabel wrapped;
    ControlPicture icon;
    ControlProgress progress;
    ControlScrollBar scroll;
    ControlPanel card;
    ControlButton card_button;
    ControlLabel status_label;
    GalleryGrid grid;

private:
    int m_clicks { 0 };
};

}
