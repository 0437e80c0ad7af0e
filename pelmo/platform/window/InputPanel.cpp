/*
 * Keeps whether the soft input panel is shown; only a change is logged and broadcast as
 * SPI_SETSIPINFO. The reported visible area is always the work area.
 */
#include "pelmo/platform/window/InputPanel.h"

#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

namespace {
bool g_shown = false;
}

void show_input_panel(bool shown)
{
    if (shown == g_shown)
        return;
    g_shown = shown;
    log() << u"Screen: input panel " << (shown ? u"shown" : u"hidden") << u"\n";
    broadcast_setting_change(SPI_SETSIPINFO);
}

bool input_panel_shown() { return g_shown; }

InputPanelInfo input_panel_info() { return { g_shown, screen_work_area() }; }

}
