#pragma once
// The main form is always in one stage, named after its visible panel.

namespace tonaro {

enum class Stage {
    File, // panelFile: the browser
    Start, // panelOneButton "Start": listen, press at the start
    ExactStart, // panelExact "Set_exact_start": the start loops, nudge it
    Finish, // panelOneButton "Finish": listen on, press at the end
    ExactFinish, // panelExact "Set_exact_finish": the end loops, nudge it
    Save, // panelSave: preview, save or assign
};

}
