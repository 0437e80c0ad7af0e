/*
 * Fills the time labels of a marking or save panel on each call. It works out the played position,
 * the start mark and the end of the selection in tenths of a second, and turns them into clock and
 * selection text. The selection goes either to the normal label or to the long-look label, and a
 * label steps aside where the save note covers it. set() only writes text or visibility that
 * differs, so repeated calls leave unchanged labels alone.
 */
#include "app/marking/MarkingReadout.h"

#include "app/marking/Marking.h"
#include "app/marking/TimeText.h"
#include "pelmo/ui/Container.h"
#include "pelmo/ui/ControlLabel.h"

#include <algorithm>

namespace tonaro {

namespace {

pelmo::ControlLabel* label(pelmo::Container& panel, std::u16string_view name)
{
    return dynamic_cast<pelmo::ControlLabel*>(panel.find_child(name));
}

// A null label (the skin has none of that name) is skipped, and only values that differ are
// written, so calling this on every tick costs little.
void set(pelmo::ControlLabel* shown, std::u16string_view text, bool visible = true)
{
    if (!shown)
        return;
    if (shown->label_text() != text)
        shown->set_text(text);
    if (shown->visible_flag() != visible)
        shown->set_visible(visible);
}

}

void show_marking_times(pelmo::Container& panel, Stage stage, Marking& marking, std::u16string_view unit,
    bool saved_note_shown)
{
    // Without media the position counts as unit 0.
    const int64_t played = marking.has_media() ? marking.played_position() : 0;
    const int64_t position = tenths_of(marking.seconds_of(played));
    set(label(panel, u"frmPosition"), clock_text(position));

    // A negative start mark means no start is set, and the Start stage never shows one.
    const bool has_start = marking.start_mark() >= 0 && stage != Stage::Start;
    const int64_t start = tenths_of(marking.seconds_of(marking.start_mark()));
    // End stays -1 in the Start and ExactStart stages, so selection_text gives only "start –" with
    // no end and no length.
    int64_t end = -1;
    if (stage == Stage::Finish)
        end = std::max(position, start);
    else if (stage == Stage::ExactFinish || stage == Stage::Save)
        end = tenths_of(marking.seconds_of(marking.finish_mark()));
    const std::u16string text = has_start ? selection_text(start, end, unit) : std::u16string();
    // The limit is turned into tenths: 30 s is 300, so start 400 and end 720 (320 tenths) count as
    // long.
    const bool long_one = end >= 0 && double(end - start) > long_ring_tone_seconds * 10;
    pelmo::ControlLabel* normal = label(panel, u"frmSelection");
    pelmo::ControlLabel* highlighted = label(panel, u"frmSelectionLong");
    // Without a long-look label the normal label keeps showing a long selection.
    const bool as_long = long_one && highlighted;
    // Where the save stage's note shares a label's place, the label gives
    // way while the note says where a save went.
    const pelmo::ControlLabel* saved_note = saved_note_shown ? label(panel, u"frmSaveHint") : nullptr;
    auto clear_of_note = [&](const pelmo::ControlLabel* shown) {
        // A label gives way only when the note is shown, the label exists and their rectangles
        // overlap.
        return !saved_note || !shown || saved_note->rect().intersect(shown->rect()).is_empty();
    };
    set(normal, text, !as_long && clear_of_note(normal));
    set(highlighted, text, as_long && clear_of_note(highlighted));
    pelmo::ControlLabel* note = label(panel, u"frmLengthNote");
    // The length note follows the selection's length, even when the skin has no long-look label.
    const bool note_shown = long_one && clear_of_note(note);
    if (note && note->visible_flag() != note_shown)
        note->set_visible(note_shown);
}

}
