#pragma once
// The times of the marking and save stages, shown in labels the skin places
// in each stage's panel (all optional, looked up by name each time):
// - "frmPosition": the played position ("1:05.0"), in every marking stage
//   (the position bar shows where that is in the whole file);
// - "frmSelection": the start mark from the exact-start stage on, the end
//   (the played position in the finish stage, the finish mark after it)
//   and the length from the finish stage on ("0:42.3 – 1:07.8 · 25.5 s");
// - "frmSelectionLong": the same in another look, shown instead while the
//   selection is longer than many phones play (a skin without it keeps
//   "frmSelection"), and "frmLengthNote", which says why, then too.
// Times come from the marks in the file's own units, through its units
// per second, so they are right for every format.

#include "app/marking/Stage.h"

#include <string>

namespace pelmo {
class Container;
}

namespace tonaro {

class Marking;

// Sets the panel's labels for the stage; `unit` is the language's unit of
// seconds. With `saved_note_shown` (the save stage says where a save went)
// a label whose place the note shares gives way.
void show_marking_times(pelmo::Container& panel, Stage stage, Marking& marking, std::u16string_view unit,
    bool saved_note_shown = false);

}
