#pragma once
// The creators of automatic controls, by the kind string of the skin's
// automatic-control entries ("Auto.Button", "Auto.Frame", "Auto.Picture",
// "Auto.Panel"). The control set registers its four creators once at start;
// a container looks each entry's kind up here, and an entry whose kind has
// no creator is left for the application's code (it creates such controls
// itself by name). User-interface thread only.
//
//     register_auto_control(u"Auto.Button", [](Container& owner, std::u16string_view name) {
//         return std::make_unique<ControlButton>(owner, name);
//     });

#include <functional>
#include <memory>
#include <string_view>

namespace pelmo {

class Container;
class Control;

// Makes the control `name` inside `owner` (which it adds itself to, as every
// control does); null to leave the entry alone.
using AutoControlCreator
    = std::function<std::unique_ptr<Control>(Container& owner, std::u16string_view name)>;

// Replaces the creator of a kind; an empty function removes it.
void register_auto_control(std::u16string_view kind, AutoControlCreator creator);
// The creator of a kind; an empty function when none is registered.
AutoControlCreator auto_control_creator(std::u16string_view kind);

}
