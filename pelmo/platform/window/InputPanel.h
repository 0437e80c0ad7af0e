#pragma once
// The soft input panel (show_input_panel and input_panel_shown are in
// Screen.h). A desktop has a keyboard, so the panel is never drawn over the
// work area; its state is kept and a change of it is announced to the
// top-level windows with WM_SETTINGCHANGE (wparam SPI_SETSIPINFO), as on the
// device.

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

struct InputPanelInfo {
    bool shown { false };
    // The part of the screen the panel leaves free (screen coordinates):
    // the whole work area, since the panel covers nothing here.
    Rect visible_desktop {};
};

InputPanelInfo input_panel_info();

}
