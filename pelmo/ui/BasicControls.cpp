/*
 * Registers one creator per kind through a template that wraps make_unique of the control type.
 * Calling it again replaces each creator with an equal one.
 */
#include "pelmo/ui/BasicControls.h"

#include "pelmo/ui/AutoControls.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ControlPicture.h"
#include "pelmo/ui/ControlWaveform.h"

namespace pelmo {

namespace {

template <typename ControlType> void register_kind(std::u16string_view kind)
{
    // Each creator is a captureless lambda that builds the control inside its owner and returns it
    // as a Control pointer.
    register_auto_control(kind, [](Container& owner, std::u16string_view name) -> std::unique_ptr<Control> {
        return std::make_unique<ControlType>(owner, name);
    });
}

}

void register_basic_controls()
{
    register_kind<ControlButton>(u"Auto.Button");
    register_kind<ControlLabel>(u"Auto.Frame");
    register_kind<ControlPicture>(u"Auto.Picture");
    register_kind<ControlPanel>(u"Auto.Panel");
    register_kind<ControlWaveform>(u"Auto.Waveform");
}

}
