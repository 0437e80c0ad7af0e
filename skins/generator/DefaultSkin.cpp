// The default skin: the main form with its six stages, the conversion and
// message dialogs, in every variant.

#include "CardForms.h"
#include "Skins.h"

#include <algorithm>

namespace skinart {

namespace p = palette;

namespace {

struct Styles {
    TextStyle instruction; // the marking stages' instructions
    TextStyle hint; // the save stage's note
    TextStyle folder; // the folder title over the list
    TextStyle position; // the played position
    TextStyle selection; // the marks and the length
    TextStyle long_selection; // the same, longer than many phones play
};

Styles styles_for(const Variant& v)
{
    Styles s;
    s.instruction.font = v.text_font;
    s.instruction.colour = p::text;
    s.instruction.wrap = true;
    s.instruction.ellipsis = true;
    s.hint = s.instruction;
    s.hint.colour = p::text_secondary;
    s.folder.font = "small";
    s.folder.colour = p::text_secondary;
    s.folder.h = HAlign::Left;
    s.folder.inset_x = 10;
    s.position.font = "small";
    s.position.colour = p::text_secondary;
    s.position.h = HAlign::Left;
    s.position.ellipsis = true;
    s.selection = s.position;
    s.selection.colour = p::text;
    s.selection.h = HAlign::Right;
    s.long_selection = s.selection;
    s.long_selection.colour = p::accent;
    return s;
}

void begin_section(SkinSourceWriter& w, const Variant& v, const std::string& name, int width, int height)
{
    w.begin_form(v.section(name));
    w.point("Size", width, height);
    w.string("Devices", std::string(1, v.device));
}

// A button that stays drawn on a Smartphone too (its action keeps it off
// the soft-key menu).
void drawn_everywhere(SkinSourceWriter& w, const Variant& v)
{
    if (v.phone())
        w.string("Action", "BUTTON_NO_MENU");
}

// ---- FormMain ----

void panel(SkinBuilder& b, const std::string& name, const Rect& r)
{
    b.w.begin_control(name);
    b.geometry(r, Anchor::Stretch, Anchor::Stretch);
    b.w.string("FormTemplate", name);
    b.w.end();
}

Rect position_bar_rect(const Variant& v)
{
    const int y = v.marking_height + (v.height - v.marking_height - v.bar_height) / 2;
    return { v.bar_margin, y, v.width - 2 * v.bar_margin, v.bar_height };
}

void form_main(SkinBuilder& b, const Variant& v)
{
    SkinSourceWriter& w = b.w;
    begin_section(w, v, "FormMain", v.width, v.height);
    // Centred in the work area: exactly it on the screens the variants are
    // made for, and in its middle on a larger one.
    w.integer("StartPosition", 1);
    w.picture("Background", b.art.solid(p::background));
    w.auto_control("frmCaption", "Auto.Button");

    w.begin_control("frmCaption");
    w.string("Action", "CAPTION");
    w.string("Text", "skin_ProgramName");
    w.point("Size", 0, 0);
    w.end();
    b.empty_control("MenuMain");
    // Exactly one panel shows at a time; the marking stages leave the
    // bottom to the position bar.
    const Rect full { 0, 0, v.width, v.height };
    const Rect marking { 0, 0, v.width, v.marking_height };
    panel(b, "panelFile", full);
    panel(b, "panelOneButton", marking);
    panel(b, "panelExact", marking);
    panel(b, "panelSave", full);

    // The position bar: groove, played part, and the selection from the
    // start mark (green) to the play position (light), each mark `mark`
    // wide and centred on its position.
    const int mark = 4, side = 8;
    const int inner = v.bar_height - 2 * v.bar_inset;
    w.begin_control("pbPosition");
    b.geometry(position_bar_rect(v), Anchor::Stretch, Anchor::Far);
    w.picture("Right", b.art.position_track(v.bar_height, v.groove, side));
    w.picture("Left", b.art.position_played(inner, v.groove));
    w.picture("Middle", b.art.position_selection(inner, v.groove, mark));
    w.point("BorderMin", side, v.bar_inset);
    w.point("BorderMax", side, v.bar_inset);
    w.integer("TrackWidth", mark);
    // The whole song over the track once the program has worked it out:
    // most of the bar's height, quieter than the marks (a loud song fills
    // its columns), what lies before the start dimmer still, the marked
    // part in the accent.
    w.integer("OverviewInset", v.bar_height >= 32 ? 5 : 1);
    w.colour("Wave", mix(p::text_secondary, p::background, 0.45));
    w.colour("Played", mix(p::text_secondary, p::background, 0.75));
    w.colour("Marked", p::accent);
    w.colour("StartMark", p::start_mark);
    w.colour("Position", p::text);
    w.end();
    w.end();
}

// ---- The file stage ----

void scroll_kinds(SkinBuilder& b, int thickness, int thumb)
{
    SkinSourceWriter& w = b.w;
    for (bool vertical : { true, false }) {
        const std::string kind = std::string(vertical ? "ScrollV" : "ScrollH") + std::to_string(thickness);
        w.begin_kind(kind);
        w.picture("Background", b.art.solid(p::background));
        w.integer("Vertical", vertical ? 1 : 0);
        // No arrows: the page zones and the thumb do the work.
        w.integer("MinButtonSize", 0);
        w.integer("MaxButtonSize", 0);
        w.string("KindMin", kind + ".Min");
        w.string("KindMax", kind + ".Max");
        w.string("KindSpace", kind + ".Page");
        w.string("KindTrack", kind + ".Thumb");
        w.end();
        const Piece page = b.art.scroll_page(thickness, vertical);
        for (const char* part : { ".Min", ".Max", ".Page" }) {
            w.begin_kind(kind + part);
            w.picture("Normal", page);
            w.picture("Pressed", page);
            w.end();
        }
        w.begin_kind(kind + ".Thumb");
        w.picture("Normal", b.art.scroll_thumb(thickness, thumb, vertical, false));
        w.picture("Highlighted", b.art.scroll_thumb(thickness, thumb, vertical, false));
        w.picture("Pressed", b.art.scroll_thumb(thickness, thumb, vertical, true));
        w.end();
    }
}

void panel_file(SkinBuilder& b, const Variant& v, const Styles& s)
{
    SkinSourceWriter& w = b.w;
    begin_section(w, v, "panelFile", v.width, v.height);
    b.soft_key("Menu", "skin_Menu");
    b.soft_key("Select", "skin_Select");
    b.label("frmFolder", { 0, 0, v.width, v.title_height }, s.folder, b.art.underlined(p::surface, p::raised),
        "", Anchor::Stretch);

    w.begin_control("lstFiles");
    b.geometry({ 0, v.title_height, v.width, v.height - v.title_height }, Anchor::Stretch, Anchor::Stretch);
    w.picture("Normal", b.art.solid(p::background));
    const std::string thickness = std::to_string(v.scroll_width);
    w.string("KindScroll", "ScrollV" + thickness);
    w.string("KindHScroll", "ScrollH" + thickness);
    w.integer("ScrollWidth", v.scroll_width);
    w.integer("ScrollHeight", v.scroll_width);
    w.integer("ItemHeight", v.row_height);
    // Rows: a divider under each; the selected row one step lighter with
    // its name in the accent. (No accent bar at its left: the grid draws
    // the item look once per cell, so a bar would show at every column.)
    b.look("ItemNormal", { b.art.underlined(p::background, p::divider), v.text_font, p::text });
    b.look("ItemHighlight",
        { b.art.underlined(mix(p::surface, p::background, 0.5), p::divider), v.text_font, p::text });
    b.look("ItemSelection", { b.art.underlined(p::raised, p::raised), v.text_font, p::accent });
    b.look("ItemSelectionHighlight", { b.art.underlined(p::raised, p::raised), v.text_font, p::accent });
    w.integer("IconWidth", v.icon_width);
    w.integer("IndentWidth", 4);
    w.picture("IconUp", b.art.list_icon(Icon::Up));
    w.picture("IconFolder", b.art.list_icon(Icon::Folder));
    w.picture("IconAudioFile", b.art.list_icon(Icon::Note));
    w.end();
    w.end();
}

// ---- The marking stages ----

// The times of a stage, all optional (automatic labels): the played
// position, the marks with the length, the same in the accent while the
// selection is longer than many phones play, and the note that says so.
// An empty rectangle leaves the label out.
void time_labels(SkinBuilder& b, const Styles& s, const Rect& position, const Rect& selection,
    const Rect& note = {}, HAlign selection_align = HAlign::Right)
{
    SkinSourceWriter& w = b.w;
    TextStyle normal = s.selection, highlighted = s.long_selection;
    normal.h = highlighted.h = selection_align;
    if (position.w > 0) {
        w.auto_control("frmPosition", "Auto.Frame");
        b.label("frmPosition", position, s.position, {}, "", Anchor::Near, Anchor::Near);
    }
    if (selection.w > 0) {
        w.auto_control("frmSelection", "Auto.Frame");
        w.auto_control("frmSelectionLong", "Auto.Frame");
        b.label("frmSelection", selection, normal, {}, "", Anchor::Stretch, Anchor::Near);
        b.label("frmSelectionLong", selection, highlighted, {}, "", Anchor::Stretch, Anchor::Near);
    }
    if (note.w > 0) {
        TextStyle why = s.long_selection;
        why.h = selection_align;
        why.wrap = true;
        w.auto_control("frmLengthNote", "Auto.Frame");
        b.label("frmLengthNote", note, why, {}, "skin_LongRingTone", Anchor::Stretch, Anchor::Near);
    }
}

// The layout of a marking stage: the instruction, the times, the waveform
// and the round button (or the confirm button with its arrows).
struct MarkingLayout {
    Rect text, position, selection, wave, round;
    bool selection_wraps { false };
};

constexpr int time_row = 14, waveform_gap = 6;

// The waveform under the marks, where a strip at least 24 high fits:
// - stacked (portrait, the phones): instruction, times, waveform, button;
// - landscape: instruction and times at the left, the button at the
//   right, the waveform along the bottom;
// - square: no room for a strip worth reading beside the button; the
//   overview in the position bar is the waveform there.
// Landscape and its wide twins on the tall phones turned sideways.
bool is_landscape(const Variant& v) { return v.side_by_side && v.id != "square"; }

MarkingLayout lay_out_marking(const Variant& v, int button)
{
    const int h = v.marking_height;
    MarkingLayout l;
    if (is_landscape(v)) {
        // The waveform along the bottom with the times in a row over it;
        // the text at the left of the button above them.
        const int wave_h = h >= 200 ? 44 : 28;
        l.wave = { 8, h - 4 - wave_h, v.width - 16, wave_h };
        const int row = l.wave.y - 2 - time_row;
        l.position = { 12, row, 56, time_row };
        l.selection = { 68, row, v.width - 80, time_row };
        const int top = row - 2;
        const int size = std::min(button, top - 4) | 1;
        l.round = { v.width - 12 - size, (top - size) / 2 + 1, size, size };
        l.text = { 12, 6, l.round.x - 12 - 10, top - 8 };
        return l;
    }
    if (v.side_by_side) {
        const int right = v.width == 240 ? 8 : 12;
        l.round = { v.width - right - button, (h - button) / 2, button, button };
        const int column = l.round.x - 12 - 10;
        l.selection = { 12, h - 8 - 2 * time_row - 4, column, 2 * time_row + 4 };
        l.selection_wraps = true;
        l.position = { 12, l.selection.y - time_row, column, time_row };
        l.text = { 12, 8, column, l.position.y - 4 - 8 };
        return l;
    }
    const bool narrow = v.width < 200;
    if (narrow) {
        // The narrow phone: the waveform under the text, the position
        // beside the button (a row of its own would shrink the button
        // below its word).
        l.text = { 6, 1, v.width - 12, 44 };
        l.wave = { 6, l.text.bottom() + 1, v.width - 12, 24 };
        const int free_top = l.wave.bottom() + 3, free_bottom = h - 2;
        const int size = std::min(button, free_bottom - free_top - 1) | 1;
        l.round = { (v.width - size) / 2, free_top + (free_bottom - free_top - size) / 2, size, size };
        l.position = { 6, l.round.y + (size - time_row) / 2, l.round.x - 6 - 2, time_row };
        return l;
    }
    l.text = { 12, 6, v.width - 24, 48 };
    // One row: the position at the left, the marks at the right.
    const int position_w = 56;
    l.position = { 12, l.text.bottom() + 2, position_w, time_row };
    l.selection = { 12 + position_w, l.position.y, v.width - 24 - position_w, time_row };
    l.wave = { 8, l.position.bottom() + 2, v.width - 16, 44 };
    const int free_top = l.wave.bottom() + waveform_gap, free_bottom = h - 8;
    // The round button gives up what the waveform takes (kept odd, so it
    // has a middle pixel).
    const int size = std::min(button, free_bottom - free_top - 1) | 1;
    l.round = { (v.width - size) / 2, free_top + (free_bottom - free_top - size) / 2, size, size };
    return l;
}

// An automatic control: a skin without it still loads, and the program
// then shows no waveform.
void waveform(SkinBuilder& b, const Rect& r)
{
    if (r.w <= 0)
        return;
    SkinSourceWriter& w = b.w;
    w.auto_control("wavWaveform", "Auto.Waveform");
    w.begin_control("wavWaveform");
    b.geometry(r, Anchor::Stretch, Anchor::Near);
    w.picture("Background", b.art.card(p::surface, p::background));
    const int inset = r.h < 32 ? 2 : 4;
    w.point("BorderMin", 4, inset);
    w.point("BorderMax", 4, inset);
    w.colour("Wave", p::text_secondary);
    w.colour("Played", p::accent);
    w.colour("Position", p::text);
    w.colour("StartMark", p::start_mark);
    w.colour("FinishMark", p::finish_mark);
    w.integer("MarkWidth", 2);
    w.end();
}

// Beside a button the times line up with the text at the left; in a row
// of their own the marks stand at the right, away from the position.
void marking_times(SkinBuilder& b, const Variant& v, const Styles& s, const MarkingLayout& l)
{
    Styles wrapped = s;
    if (l.selection_wraps) {
        wrapped.selection.wrap = wrapped.long_selection.wrap = true;
        wrapped.selection.v = wrapped.long_selection.v = VAlign::Top;
    }
    const bool left = v.side_by_side && v.id != "square";
    time_labels(b, wrapped, l.position, l.selection, {},
        left || l.selection_wraps ? HAlign::Left : HAlign::Right);
}

void panel_one_button(SkinBuilder& b, const Variant& v, const Styles& s)
{
    SkinSourceWriter& w = b.w;
    begin_section(w, v, "panelOneButton", v.width, v.marking_height);
    // Both one-button stages share this section; each makes the soft key
    // named after it.
    b.soft_key("Cancel", "skin_Cancel");
    b.soft_key("Start", "skin_Start");
    b.soft_key("Finish", "skin_Finish");
    b.soft_key("RedoStart", "skin_RedoStart");
    const MarkingLayout l = lay_out_marking(v, v.big);
    b.label("frmTextRingtone", l.text, s.instruction, {}, "", Anchor::Stretch, Anchor::Near);
    marking_times(b, v, s, l);
    waveform(b, l.wave);

    w.begin_control("btnBig");
    b.geometry(l.round, Anchor::Centre, Anchor::Centre);
    b.looks(button_looks(b.art.big_disc(l.round.w), v.big_font, p::text, p::on_accent));
    b.alignment(HAlign::Centre, VAlign::Centre);
    w.string("Text", "skin_Now");
    drawn_everywhere(w, v);
    w.end();
    w.end();
}

void panel_exact(SkinBuilder& b, const Variant& v, const Styles& s)
{
    SkinSourceWriter& w = b.w;
    begin_section(w, v, "panelExact", v.width, v.marking_height);
    b.soft_key("Cancel", "skin_Cancel");
    b.soft_key("Confirm", "skin_Confirm");
    b.soft_key("RedoStart", "skin_RedoStart");

    // The confirm button in the middle of a row, a nudge arrow either side.
    const int n = v.nudge, h = v.marking_height;
    int c = v.confirm;
    Rect confirm, left { 0, 0, n, n }, right { 0, 0, n, n };
    MarkingLayout l = lay_out_marking(v, c);
    if (is_landscape(v)) {
        // The row at the right above the times and the waveform; the text
        // in the column left of it.
        const int top = l.position.y - 2;
        c = std::min(c, top - 8);
        right.x = v.width - 8 - n;
        confirm = { right.x - 6 - c, (top - c) / 2 + 1, c, c };
        left.x = confirm.x - 6 - n;
        l.text = { 12, 6, left.x - 12 - 6, top - 8 };
    } else {
        // The text above the row; the arrows at the margins where there is
        // room, else close beside the confirm button.
        const bool narrow = v.width < 200;
        int top;
        if (v.id == "square") {
            // The times in one row under the text; no waveform.
            l.text = { 12, 4, v.width - 24, 48 };
            l.position = { 12, l.text.bottom() + 2, 56, time_row };
            l.selection = { 68, l.position.y, v.width - 80, time_row };
            l.selection_wraps = false;
            l.wave = {};
            top = l.position.bottom() + 4;
        } else if (narrow) {
            // The position in a row of its own over the waveform.
            l.position = { 6, l.text.bottom() + 2, v.width - 12, time_row };
            l.wave.y = l.position.bottom() + 2;
            top = l.wave.bottom() + 4;
        } else {
            top = l.wave.bottom() + waveform_gap;
        }
        const int bottom = h - (narrow ? 2 : 4);
        c = std::min(c, bottom - top);
        confirm = { (v.width - c) / 2, top + (bottom - top - c) / 2, c, c };
        if (v.id == "square" || narrow) {
            const int gap = narrow ? 7 : 16;
            left.x = confirm.x - gap - n;
            right.x = confirm.right() + gap;
        } else {
            left.x = 8;
            right.x = v.width - 8 - n;
        }
    }
    left.y = right.y = confirm.y + (c - n) / 2;
    b.label("frmConfirm", l.text, s.instruction, {}, "", Anchor::Stretch, Anchor::Near);
    marking_times(b, v, s, l);
    waveform(b, l.wave);

    w.begin_control("btnConfirm");
    b.geometry(confirm, Anchor::Centre, Anchor::Centre);
    b.looks(button_looks(b.art.confirm_disc(c), v.button_font, p::on_accent, p::on_accent));
    drawn_everywhere(w, v);
    w.end();
    for (bool is_right : { false, true }) {
        w.begin_control(is_right ? "btnRight" : "btnLeft");
        b.geometry(is_right ? right : left, Anchor::Centre, Anchor::Centre);
        b.looks(button_looks(b.art.nudge(n, is_right), v.button_font, p::text, p::text));
        w.end();
    }
    w.end();
}

// ---- The save stage ----

void icon_button(SkinBuilder& b, const Variant& v, const std::string& name, const Rect& r, Icon icon,
    bool accent, const std::string& text_key, int tab_order, int cell = 0)
{
    SkinSourceWriter& w = b.w;
    w.begin_control(name);
    w.integer("TabOrder", tab_order);
    // On the phones too: on the screen, reached with the keypad.
    b.geometry(r, Anchor::Stretch, Anchor::Near);
    b.looks(button_looks(b.art.icon_button(icon, r.h, accent, false, cell), v.button_font,
        accent ? p::on_accent : p::text, accent ? p::on_accent : p::text));
    b.alignment(HAlign::Left, VAlign::Centre);
    w.point("BorderMin", cell > 0 ? cell + 4 : r.h - 2, 0);
    w.point("BorderMax", cell > 0 ? 4 : 6, 0);
    w.string("Text", text_key);
    drawn_everywhere(w, v);
    w.end();
}

// A check box drawn as an icon button: `icon` unticked, `checked_icon`
// in the accent colour when ticked. `cell`: as in Art::icon_button.
void icon_check_box(SkinBuilder& b, const Variant& v, const std::string& name, const Rect& r, Icon icon,
    Icon checked_icon, int cell, const std::string& text_key, const std::string& checked_text_key,
    int tab_order)
{
    SkinSourceWriter& w = b.w;
    w.begin_control(name);
    b.geometry(r, Anchor::Stretch, Anchor::Near);
    b.looks(button_looks(b.art.icon_button(icon, r.h, false, false, cell), v.button_font, p::text, p::text));
    b.looks(button_looks(b.art.icon_button(checked_icon, r.h, false, true, cell), v.button_font, p::text,
                p::text),
        "Checked");
    b.alignment(HAlign::Left, VAlign::Centre);
    w.point("BorderMin", cell > 0 ? cell + 4 : r.h - 2, 0);
    w.point("BorderMax", cell > 0 ? 4 : 6, 0);
    w.string("Text", text_key);
    if (!checked_text_key.empty())
        w.string("CheckedText", checked_text_key);
    w.integer("TabOrder", tab_order);
    drawn_everywhere(w, v);
    w.end();
}

void panel_save(SkinBuilder& b, const Variant& v, const Styles& s)
{
    SkinSourceWriter& w = b.w;
    begin_section(w, v, "panelSave", v.width, v.height);
    b.soft_key("Cancel", "skin_Cancel");
    b.soft_key("RedoFinish", "skin_RedoFinish");

    const int bh = 40, gap = 6;
    // Where check boxes share a row, their icons sit in narrow cells so
    // that the texts keep their room.
    int cell = 0;
    // The selection's times come first: what is about to be saved. The
    // note ("frmSaveHint") says what to do, and after a save where the ring
    // tone went; where it has no room of its own it shares the length
    // note's place, blank until a save names its file (the program then
    // shows the one or the other).
    Rect times, note, hint, play, fade_in, fade_out, save, assign, exit;
    bool times_wrap = false;
    std::string hint_key = "skin_SaveHint";
    TextStyle hint_style = s.hint;
    if (v.id == "landscape") {
        // The times, the note and the fade boxes at the left; the four
        // buttons stacked at the right.
        const int column = 176, right = v.width - 8 - column, top = (v.height - 4 * bh - 3 * gap) / 2;
        play = { right, top, column, bh };
        save = { right, play.bottom() + gap, column, bh };
        assign = { right, save.bottom() + gap, column, bh };
        exit = { right, assign.bottom() + gap, column, bh };
        fade_in = { 8, assign.y, right - 8 - 8, bh };
        fade_out = { 8, exit.y, right - 8 - 8, bh };
        times = { 12, top + 2, right - 12 - 12, 34 };
        times_wrap = true;
        note = { 12, times.bottom() + 2, times.w, 48 };
        hint = note;
        hint_key.clear();
    } else if (v.id == "square") {
        // No room for the length note (the length's look says it) nor for
        // a line of its own for the other: that one shares the times' place,
        // blank until a save names its file. Then the fade boxes side by
        // side, the play and save buttons side by side (save the wider: its
        // word is the longer; their icons in narrower cells), then the other
        // two.
        const int half = (v.width - 16 - 4) / 2, listen = 106, low = bh;
        cell = 28;
        times = { 12, 1, v.width - 24, time_row };
        hint = times;
        hint_key.clear();
        fade_in = { 8, hint.bottom() + 2, half, low };
        fade_out = { v.width - 8 - half, fade_in.y, half, low };
        // Both words need nearly all of the row: narrower margins here.
        play = { 6, fade_in.bottom() + 3, listen, low };
        save = { play.right() + 4, play.y, v.width - 6 - play.right() - 4, low };
        assign = { 8, play.bottom() + 3, v.width - 16, low };
        exit = { 8, assign.bottom() + 3, v.width - 16, low };
    } else if (v.width >= 200) {
        // Portrait and the larger phone: the times and the note, the play
        // box, the two fade boxes sharing a row, then the three buttons
        // along the bottom. The two boxes' texts keep their margin in every
        // language.
        const int pair_gap = 4, half = (v.width - 16 - pair_gap) / 2;
        cell = 28;
        times = { 8, 6, v.width - 16, time_row + 2 };
        note = { 8, times.bottom(), v.width - 16, time_row + 4 };
        exit = { 8, v.height - 6 - bh, v.width - 16, bh };
        assign = { 8, exit.y - 4 - bh, v.width - 16, bh };
        save = { 8, assign.y - 4 - bh, v.width - 16, bh };
        fade_in = { 8, save.y - gap - bh, half, bh };
        fade_out = { v.width - 8 - half, fade_in.y, half, bh };
        play = { 8, fade_in.y - 4 - bh, v.width - 16, bh };
        // A tall screen has room for the note under the times; else it
        // shares the length note's place.
        const int free = play.y - note.bottom();
        if (free >= 30) {
            hint = { 12, note.bottom() + 2, v.width - 24, std::min(48, free - 6) };
        } else {
            hint = note;
            hint_key.clear();
        }
    } else {
        // The small phone: the times in one line, then five stacked, lower
        // (no pen presses them, the keypad does). No room for the note (the
        // length's look says it) nor for a sixth row: the fade-in box is
        // left out here (its tick is kept, unshown).
        const int low = 30, small_gap = 2, margin = 6;
        times = { margin, 2, v.width - 2 * margin, time_row + 2 };
        int y = times.bottom() + 2;
        for (Rect* r : { &play, &fade_out, &save, &assign, &exit }) {
            *r = { margin, y, v.width - 2 * margin, low };
            y += low + small_gap;
        }
    }
    Styles centred = s;
    for (TextStyle* t : { &centred.selection, &centred.long_selection }) {
        t->h = HAlign::Centre;
        t->font = v.text_font;
        t->wrap = times_wrap;
    }
    if (hint.w > 0) {
        w.auto_control("frmSaveHint", "Auto.Frame");
        if (hint_key.empty()) {
            hint_style.font = v.small_font;
            hint_style.wrap = hint.h > time_row + 4;
        }
        b.label("frmSaveHint", hint, hint_style, {}, hint_key, Anchor::Stretch, Anchor::Near);
    }
    time_labels(b, centred, {}, times, note, HAlign::Centre);
    // The fade boxes are optional: listed with a kind pelmo does not make,
    // the program makes them itself, and a skin without them still loads.
    if (fade_in.w > 0)
        w.auto_control("chkFadeIn", "Auto.CheckBox");
    w.auto_control("chkFadeOut", "Auto.CheckBox");

    // The keys go down the controls as they stand, from the play button
    // (without tab orders the focus began on Exit, where Enter ends the
    // program).
    // The play check box: play icon, or an accent stop icon while
    // the selection plays.
    const int pair_cell = v.id == "square" ? 24 : 0;
    icon_check_box(b, v, "chkPlay", play, Icon::Play, Icon::Stop, pair_cell, "skin_Play", "skin_Stop", 1);
    // The fade boxes: an empty square, or a ticked one with an accent rim.
    if (fade_in.w > 0)
        icon_check_box(b, v, "chkFadeIn", fade_in, Icon::Box, Icon::TickedBox, cell, "skin_FadeIn", "", 2);
    icon_check_box(b, v, "chkFadeOut", fade_out, Icon::Box, Icon::TickedBox, cell, "skin_FadeOut", "", 3);
    icon_button(b, v, "btnSave", save, Icon::Save, true, "skin_Save", 4, pair_cell);
    icon_button(b, v, "btnAssign", assign, Icon::Assign, false, "skin_Assign", 5);
    icon_button(b, v, "btnExit", exit, Icon::Exit, false, "skin_Exit", 6);
    w.end();
}

// ---- Dialogs ----

// Five lines of message: "cannot be played" names every format it reads.
constexpr int report_lines_small = 76, report_lines = 84;

void form_report(SkinBuilder& b, const Variant& v)
{
    const int message_h = v.width < 200 ? report_lines_small : report_lines, bh = 40, pad = v.card_padding;
    const int height = pad + message_h + (v.phone() ? 0 : 12 + bh) + pad;
    Card card = begin_card_form(b, "FormReport", v, height, false, "skin_ProgramName");
    menu_main(b);
    b.label("frmReport", card.take(message_h, 12), card_text(v), {}, "", Anchor::Centre, Anchor::Near);
    card_button(b, v, "btnOk", card.take(bh, 0), true, "skin_OK", "BUTTON_YES");
    b.w.end();
}

void form_yes_no(SkinBuilder& b, const Variant& v)
{
    const int message_h = v.width < 200 ? 64 : 68, bh = 40, pad = v.card_padding;
    const int height = pad + message_h + (v.phone() ? 0 : 12 + bh) + pad;
    Card card = begin_card_form(b, "FormYesNo", v, height, false, "skin_ProgramName");
    menu_main(b);
    b.label("frmReport", card.take(message_h, 12), card_text(v), {}, "", Anchor::Centre, Anchor::Near);
    Rect row = card.take(bh, 0);
    const int half = (row.w - 8) / 2;
    card_button(b, v, "btnYes", { row.x, row.y, half, bh }, true, "skin_Yes", "BUTTON_YES");
    card_button(b, v, "btnNo", { row.right() - half, row.y, half, bh }, false, "skin_No", "BUTTON_CANCEL");
    b.w.end();
}

void form_save(SkinBuilder& b, const Variant& v)
{
    // At the top of the screen: a soft input panel may cover the bottom.
    const bool low = v.height < 200;
    // Three lines for the prompt and its folder (four on the phones, which
    // have no buttons on the card).
    const int line = 15;
    // The edit field is a touch target like the buttons (the phones' is not).
    const int title_h = low ? 18 : 20, prompt_h = line * (v.phone() ? 4 : 3), edit_h = v.phone() ? 36 : 40,
              bh = 40;
    const int pad = v.card_padding, gap = low ? 6 : 8;
    const int height = pad + title_h + 4 + prompt_h + gap + edit_h + (v.phone() ? 0 : 10 + bh) + pad;
    Card card = begin_card_form(b, "FormSave", v, height, true, "skin_ProgramName");
    SkinSourceWriter& w = b.w;
    w.auto_control("frmTitle", "Auto.Frame");
    menu_main(b);
    TextStyle title = card_title(v);
    title.h = HAlign::Left;
    b.label("frmTitle", card.take(title_h, 4), title, {}, "skin_SaveTitle", Anchor::Centre, Anchor::Near);
    TextStyle prompt = card_note(v);
    prompt.h = HAlign::Left;
    prompt.v = VAlign::Top;
    b.label("frmReport", card.take(prompt_h, gap), prompt, {}, "", Anchor::Centre, Anchor::Near);

    w.begin_control("edtName");
    b.geometry(card.take(edit_h, 10), Anchor::Centre, Anchor::Near);
    const Piece normal = b.art.edit_field(p::surface, false, false);
    const Piece focused = b.art.edit_field(p::surface, true, false);
    const Piece disabled = b.art.edit_field(p::surface, false, true);
    const std::string& font = v.text_font;
    b.look("Normal", { normal, font, p::text });
    b.look("NormalFocused", { focused, font, p::text });
    b.look("Highlighted", { normal, font, p::text });
    b.look("HighlightedFocused", { focused, font, p::text });
    b.look("Disabled", { disabled, font, p::disabled_text });
    b.look("Readonly", { disabled, font, p::text_secondary });
    b.look("Selection", { b.art.solid(p::raised_hover), font, p::text });
    b.look("SelectionFocused", { b.art.solid(p::accent), font, p::on_accent });
    w.point("BorderMin", 10, 4);
    w.point("BorderMax", 10, 4);
    w.end();

    Rect row = card.take(bh, 0);
    // Close together, so that "Save" and "Cancel" keep their margin in
    // every language.
    const int half = (row.w - 4) / 2;
    card_button(b, v, "btnOk", { row.x, row.y, half, bh }, true, "skin_Save", "BUTTON_YES");
    card_button(b, v, "btnCancel", { row.right() - half, row.y, half, bh }, false, "skin_Cancel",
        "BUTTON_CANCEL");
    w.end();
}

void form_converting(SkinBuilder& b, const Variant& v)
{
    const int title_h = 20, status_h = v.width < 200 ? 30 : 34, bar_h = 8, bh = 40, pad = v.card_padding;
    const int height = pad + title_h + 6 + status_h + 10 + bar_h + (v.phone() ? 0 : 16 + bh) + pad;
    Card card = begin_card_form(b, "FormConverting", v, height, false, "skin_ProgramName");
    SkinSourceWriter& w = b.w;
    w.auto_control("frmTitle", "Auto.Frame");
    menu_main(b);
    b.label("frmTitle", card.take(title_h, 6), card_title(v), {}, "skin_ConvertTitle", Anchor::Centre,
        Anchor::Near);
    b.label("frmConverting", card.take(status_h, 10), card_note(v), {}, "", Anchor::Centre, Anchor::Near);

    w.begin_control("pbConverting");
    b.geometry(card.take(bar_h, 16), Anchor::Centre, Anchor::Near);
    w.picture("Background", b.art.progress_groove(bar_h, p::surface));
    w.picture("Progress", b.art.progress_fill(bar_h, p::surface));
    w.integer("Orientation", 3);
    w.integer("TrackSize", 0);
    w.end();
    card_button(b, v, "btnCancel", card.take(bh, 0), false, "skin_Cancel", "BUTTON_CANCEL");
    w.end();
}

}

void write_default_skin(SkinSourceWriter& w, Art& art, const Atlas& flat, const Atlas& soft)
{
    SkinBuilder b(w, art);
    w.comment("Tonaro's default skin. Generated by skinart from skins/generator; edit the");
    w.comment("generator, not this file. Every section exists once per screen variant.");
    write_skin_head(w, flat, soft);
    for (const Variant& v : variants()) {
        w.blank();
        w.comment("---- " + v.id + " (" + std::to_string(v.width) + " x " + std::to_string(v.height) + ", "
            + (v.phone() ? "Smartphone" : "Pocket PC") + ")");
        Styles s = styles_for(v);
        form_main(b, v);
        panel_file(b, v, s);
        panel_one_button(b, v, s);
        panel_exact(b, v, s);
        panel_save(b, v, s);
        form_converting(b, v);
        form_report(b, v);
        form_yes_no(b, v);
        form_save(b, v);
    }
    w.blank();
    w.comment("---- kinds: the file list's scroll bars and their parts");
    scroll_kinds(b, 12, 40);
    scroll_kinds(b, 6, 28);
}

}
