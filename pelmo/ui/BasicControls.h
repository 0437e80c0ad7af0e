#pragma once
// Registers the creators of the automatic controls a skin section may hold:
// "Auto.Button" (ControlButton), "Auto.Frame" (ControlLabel),
// "Auto.Picture" (ControlPicture) and "Auto.Panel" (ControlPanel). Call once
// at start, before the first form is built; calling again does no harm.

namespace pelmo {

void register_basic_controls();

}
