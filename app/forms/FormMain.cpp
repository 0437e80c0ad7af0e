/*
 * Runs the program's main form: a file browser panel, four marking panels and a save panel, one
 * shown at a time by show_stage, which also refreshes the waveform, the times, the overview bar
 * and the title. Clicks, commands, menu choices and keys become calls on m_marking, and the
 * marking answers through the host methods (positions, preview state, notices, dialogs). Timers
 * drive the marking's tick, its call check and autoplay; each tick also opens a file handed over
 * on the command line once the form's own loop is the innermost. Settings are read by
 * load_settings and written back after fade, format and language choices. Ending goes through a
 * posted message, so exit_now runs outside whichever handler asked and first winds down every
 * modal dialog.
 */
#include "app/forms/FormMain.h"

#include "app/browser/FolderTitle.h"
#include "app/forms/FormAbout.h"
#include "app/forms/FormConverting.h"
#include "app/forms/FormSave.h"
#include "app/forms/MessageDialogs.h"
#include "app/forms/MessageText.h"
#include "app/marking/MarkingReadout.h"
#include "app/marking/TimeText.h"
#include "app/program/CommandLine.h"
#include "app/settings/Languages.h"
#include "app/settings/SettingsFile.h"
#include "audio/readers/FileReaderLibav.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Shell.h"
#include "pelmo/system/SpecialFolders.h"
#include "pelmo/ui/MenuItem.h"

#ifndef TONARO_VERSION
// Used only when the build does not define the version itself.
#define TONARO_VERSION "1.0"
#endif

namespace tonaro {

namespace {

// Posted to the main form's window: end the program as "Exit" does.
constexpr uint32_t WM_TONARO_EXIT = pelmo::platform::WM_APP + 0x51;

// The empty u"" literal placed before the macro makes the whole concatenation a UTF-16 literal.
constexpr std::u16string_view program_version = u"" TONARO_VERSION;

// The fade lengths the menu offers, in tenths of a second; a length the
// settings name that is not among them falls back to the first second.
constexpr int64_t fade_tenths[] = { 5, 10, 20, 30 };
// Followed by the length's text, as the Fade length submenu builds it and fade_seconds_from reads
// it back.
constexpr std::u16string_view fade_command_prefix = u"FadeLength:";

// Matches the text against each offered length as length_text writes it with no unit; for example
// the text it gives for 20 tenths returns 2.0, and text that matches none of them returns 1.0.
double fade_seconds_from(std::u16string_view text)
{
    for (int64_t tenths : fade_tenths)
        if (text == length_text(tenths, u""))
            return double(tenths) / 10;
    return 1.0;
}

// Shown in a plain platform message box when the dialogs skin cannot be loaded, since that skin's
// own report cannot be built.
constexpr std::u16string_view skin_failed = u"Skin failed to load, because memory is low";

// The Format submenu's commands: the prefix and the format's extension.
constexpr std::u16string_view format_command_prefix = u"Format_";

// The Format submenu's text of each format.
std::u16string_view format_menu_key(RingToneFormat format)
{
    // MP3 and any value not listed fall through to the mp3 text.
    switch (format) {
    case RingToneFormat::OggVorbis:
        return u"Format_ogg";
    case RingToneFormat::M4R:
        return u"Format_m4r";
    case RingToneFormat::MP3:
        break;
    }
    return u"Format_mp3";
}

// A plain or checked menu entry, whose name is the command it sends.
pelmo::MenuItem menu_entry(std::u16string_view name, std::u16string_view text, bool checked = false)
{
    pelmo::MenuItem item;
    item.name = name;
    item.text = text;
    item.checked = checked;
    return item;
}

// Converts the screen's size into the platform size that Properties takes when loading or
// reloading a skin.
pelmo::platform::Size current_screen()
{
    const pelmo::ScreenSize screen = pelmo::screen_size();
    return { screen.width, screen.height };
}

}

// Prefers the platform's special folder when it exists as a directory, then the home folder, and
// falls back to the root "\\" when the home folder is empty.
std::u16string default_browse_folder()
{
    const std::u16string music = pelmo::special_folder(pelmo::SpecialFolder::Windows);
    if (!music.empty() && pelmo::FileInfo(music).is_directory())
        return music;
    const std::u16string home = home_folder();
    return home.empty() ? std::u16string(u"\\") : home;
}

// Carries exit requests from other threads (signals) and from dialogs to
// the form, outside of whatever handler asked.
class FormMain::ExitHook final : public pelmo::WindowHook {
public:
    // Attached to the form's window, so messages posted to that window pass through window_proc.
    explicit ExitHook(FormMain& form)
        : m_form(form)
    {
        attach(form.window());
    }
    // Leaves every other message to the default handling; only the exit message is consumed.
    intptr_t window_proc(uint32_t message, uintptr_t, intptr_t, bool& call_default) override
    {
        if (message != WM_TONARO_EXIT)
            return 0;
        call_default = false;
        m_form.exit_now();
        return 0;
    }

private:
    FormMain& m_form;
};

// Timers are set before the first show_stage, and the waveform helper gets waveform_of so it can
// always ask which control belongs to the current stage.
FormMain::FormMain(pelmo::Properties& properties)
    : Form(nullptr, properties, u"FormMain")
{
    m_position.set_want_focus(false);
    m_tick = set_timer(Marking::tick_seconds);
    m_call = set_timer(Marking::call_check_seconds);
    m_exit_hook = std::make_unique<ExitHook>(*this);
    m_waveform
        = std::make_unique<MarkingWaveform>(window(), [this](Stage stage) { return waveform_of(stage); });
    // The browser is shown first; the list is read here explicitly because show_stage rereads only
    // when the browser was hidden.
    show_stage(Stage::File);
    m_file.list.reread();
    update_folder_title();
}

// Playback stops and the timers die before the members they drive are torn down; the exit hook is
// released first so no exit message reaches exit_now during destruction.
FormMain::~FormMain()
{
    m_marking.stop_playback();
    kill_timer(m_tick);
    kill_timer(m_call);
    m_exit_hook.reset();
    m_waveform.reset();
    m_overview.reset();
}

// ---- Stages ----

pelmo::ControlPanel& FormMain::panel_of(Stage stage)
{
    // Save and any value not listed map to the save panel.
    switch (stage) {
    case Stage::File:
        return m_file;
    case Stage::Start:
        return m_start;
    case Stage::ExactStart:
        return m_exact_start;
    case Stage::Finish:
        return m_finish;
    case Stage::ExactFinish:
        return m_exact_finish;
    case Stage::Save:
        break;
    }
    return m_save;
}

// Both flags are taken before anything changes: file_was_hidden before the panels switch and
// entering before m_stage is overwritten.
void FormMain::show_stage(Stage stage)
{
    const bool file_was_hidden = !m_file.visible_flag();
    pelmo::ControlPanel& shown = panel_of(stage);
    const bool entering = stage != m_stage;
    if (stage == Stage::Save && entering) {
        // A new selection: not in any file yet.
        m_selection_kept = false;
        // Entering Save from a marking stage starts unsaved; showing Save again while already in
        // it keeps the kept flag and the "Saved as" text.
        m_save.clear_saved();
    }
    m_stage = stage;
    // The new panel shows before the others hide, so the focus moves to it.
    shown.set_visible(true);
    for (Stage other :
        { Stage::File, Stage::Start, Stage::ExactStart, Stage::Finish, Stage::ExactFinish, Stage::Save }) {
        if (&panel_of(other) != &shown)
            panel_of(other).set_visible(false);
    }
    // The position bar belongs to the four marking stages, but only Start and Finish let it be
    // moved; the exact stages show it disabled.
    const bool marking = stage != Stage::File && stage != Stage::Save;
    m_position.set_visible(marking);
    m_position.set_enabled(stage == Stage::Start || stage == Stage::Finish);
    // The save stage always begins at its first control (Listen), not
    // where the focus was left the last time; back from one of its dialogs
    // the focus stays where it was.
    if (stage == Stage::Save && entering)
        m_save.container().set_focus(&m_save.play);
    set_focus(&shown);
    // For example, going from Save back to File rereads the folder, while showing File again while
    // already in it does not.
    if (stage == Stage::File && file_was_hidden)
        m_file.list.reread();
    update_waveform();
    update_times();
    update_overview();
    update_title();
}

void FormMain::update_overview()
{
    // Outside the marking stages the overview is asked for an empty path, and the bar's columns
    // are cleared once when it still holds some.
    const bool marking = m_stage != Stage::File && m_stage != Stage::Save;
    m_overview->show(marking ? selected_path() : std::u16string(), m_position.columns());
    std::vector<WavePeak> columns;
    if (marking && m_overview->take(columns))
        m_position.set_overview(std::move(columns));
    else if (!marking && !m_position.overview().empty())
        m_position.set_overview({});
}

void FormMain::update_times()
{
    // The browser has no times; in Save the saved times are shown only while the panel shows a
    // "Saved as" result.
    if (m_stage != Stage::File)
        show_marking_times(panel_of(m_stage).container(), m_stage, m_marking,
            properties().translate(u"Seconds_unit"), m_stage == Stage::Save && m_save.shows_saved());
}

void FormMain::waveform_requested(pelmo::ControlWaveform& control, double fraction)
{
    // The fraction is a position across the shown stretch; with a stretch from 10 s lasting 4 s, a
    // fraction of 0.25 gives 11 s, which the marking turns into its own units.
    const std::optional<WaveformRange>& range = m_waveform->range();
    if (!range || !m_marking.has_media())
        return;
    const int64_t units = m_marking.units_of(range->from + range->seconds() * fraction);
    switch (m_stage) {
    case Stage::Start:
    case Stage::Finish:
        // A tap seeks; a drag would chase the stretch it moves.
        if (!control.is_dragging())
            m_marking.seek_units(units);
        break;
    // In the exact stages a tap or a drag moves the mark itself; the flag passed is true only when
    // the control is not dragging.
    case Stage::ExactStart:
        m_marking.place_start(units, !control.is_dragging());
        break;
    case Stage::ExactFinish:
        m_marking.place_finish(units, !control.is_dragging());
        break;
    case Stage::File:
    case Stage::Save:
        break;
    }
    update_waveform();
    update_times();
}

// The file being marked names the form in every stage but the browser's.
void FormMain::update_title()
{
    // For example, in the Start stage with a path ending in song.mp3 the title is song.mp3; in the
    // browser, or with no file, it is the skin's program name.
    const std::u16string program = properties().translate(u"skin_ProgramName", u"Tonaro");
    const std::u16string file = m_stage == Stage::File ? std::u16string() : pelmo::file_name(selected_path());
    set_title(file.empty() ? program : file);
}

// Returns null for the browser and save stages, which have no waveform; value_requested relies on
// this to accept only the current stage's waveform.
pelmo::ControlWaveform* FormMain::waveform_of(Stage stage)
{
    switch (stage) {
    case Stage::Start:
        return m_start.waveform();
    case Stage::ExactStart:
        return m_exact_start.waveform();
    case Stage::Finish:
        return m_finish.waveform();
    case Stage::ExactFinish:
        return m_exact_finish.waveform();
    case Stage::File:
    case Stage::Save:
        break;
    }
    return nullptr;
}

void FormMain::update_waveform()
{
    if (m_waveform)
        m_waveform->update(m_stage, m_stage == Stage::File ? std::u16string() : selected_path(), m_marking);
}

// ---- MarkingHost ----

std::u16string FormMain::selected_path() const { return m_file.list.selected_path(); }

// The preview's on/off state is kept in the save panel's Listen toggle, so the button always shows
// it.
void FormMain::set_preview_checked(bool checked) { m_save.play.set_checked(checked); }

bool FormMain::preview_checked() const { return m_save.play.is_checked(); }

void FormMain::show_positions(double length, double from, double to)
{
    m_position.set_positions(length, from, to);
}

// Any running autoplay timer is killed first, so a restart replaces it instead of adding a second
// one.
void FormMain::start_autoplay_timer()
{
    kill_timer(m_autoplay);
    m_autoplay = set_timer(Marking::autoplay_seconds);
}

// The id is zeroed so that on_timer, which also checks m_autoplay against zero, no longer treats
// any timer as autoplay.
void FormMain::kill_autoplay_timer()
{
    kill_timer(m_autoplay);
    m_autoplay = 0;
}

// Turns each marking notice into a report; TooShort fills in the minimum selection length written
// with the skin's decimal point.
void FormMain::tell(MarkingNotice notice, std::u16string_view path)
{
    switch (notice) {
    case MarkingNotice::EmptyFile:
        report_text(fill_in(translate(u"Empty_file"), pelmo::file_name(path)));
        break;
    case MarkingNotice::EndedBeforeStart:
        report(u"Song_ended");
        break;
    case MarkingNotice::TooShort:
        report_text(fill_in(translate(u"Too_short"),
            seconds_text(minimum_selection_seconds, translate(u"Decimal_point"))));
        break;
    }
}

// In the skin's own report, as every other message of the program.
void FormMain::report_invalid_media()
{
    // Without FFmpeg's libraries the file may be one of their formats: the
    // message says so instead of listing what can be read.
    report_text(
        translate(FileReaderLibav::formats_available() ? u"Invalid_media_type" : u"Libav_unavailable"));
}

// ---- Timers ----

void FormMain::on_timer(pelmo::TimerId id)
{
    // Each tick advances the marking, redraws what depends on it and tries the pending
    // command-line file; every timer id is still passed on to Form::on_timer.
    if (id == m_tick) {
        m_marking.on_tick();
        update_waveform();
        update_times();
        update_overview();
        open_pending_file();
    } else if (id == m_call) {
        m_marking.on_call_check();
    } else if (id == m_autoplay && m_autoplay != 0) {
        m_marking.on_autoplay();
    }
    Form::on_timer(id);
}

// ---- Input ----

bool FormMain::clicked(pelmo::Control& sender)
{
    // Every click clears "Saved as" first; the Save branch below sets it again after a successful
    // save.
    pelmo::log() << u"FormMain::clicked " << sender.name() << u"\n";
    // "Saved as" stays until the next action.
    m_save.clear_saved();
    if (&sender == &m_start.big) {
        m_marking.set_start();
    } else if (&sender == &m_finish.big) {
        m_marking.set_finish();
    } else if (&sender == &m_exact_start.left) {
        m_marking.nudge_start(Direction::Left);
    } else if (&sender == &m_exact_start.right) {
        m_marking.nudge_start(Direction::Right);
    } else if (&sender == &m_exact_finish.left) {
        m_marking.nudge_finish(Direction::Left);
    } else if (&sender == &m_exact_finish.right) {
        m_marking.nudge_finish(Direction::Right);
    } else if (&sender == &m_exact_start.confirm || &sender == &m_exact_finish.confirm) {
        command(u"Confirm");
    } else if (&sender == &m_save.play) {
        // Heard as it will be saved: the fades ticked now, at their length.
        m_marking.set_saved_shape(m_save.fades_in() ? m_fade_seconds : 0.0,
            m_save.fades_out() ? m_fade_seconds : 0.0, level_mode(m_format));
        m_marking.toggle_preview(m_save.play.is_checked());
    } else if (&sender == m_save.fade_out_box()) {
        // Each fade box is stored as soon as it changes, so the next start reads it back.
        m_save.set_fade_out(m_save.fade_out_box()->is_checked());
        save_settings();
    } else if (&sender == m_save.fade_in_box()) {
        m_save.set_fade_in(m_save.fade_in_box()->is_checked());
        save_settings();
    } else if (&sender == &m_save.save) {
        // show_stage(Stage::Save) here is not an entry while already in Save, so the focus stays
        // and the kept flag set just after is not reset.
        const std::u16string made = make_ringtone(false);
        show_stage(Stage::Save);
        if (!made.empty()) {
            m_selection_kept = true;
            m_save.show_saved(fill_in(translate(u"Saved_as"), pelmo::file_name(made),
                display_path(pelmo::remove_trailing_separator(pelmo::parent(made)), home_folder())));
        }
    } else if (&sender == &m_save.assign) {
        command(u"Assign");
    } else if (&sender == &m_save.exit) {
        command(u"Exit");
    } else {
        // Unhandled senders go to the base form without the waveform and time refresh below.
        return Form::clicked(sender);
    }
    update_waveform();
    update_times();
    return true;
}

// Returns false for names it does not know, so the caller may handle them; every known name clears
// "Saved as" first.
bool FormMain::command(std::u16string_view name)
{
    pelmo::log() << u"FormMain::command " << name << u"\n";
    m_save.clear_saved();
    if (name == u"Select") {
        // The entry is copied before the list can be reread or changed by the branches below.
        const FileEntry* entry = m_file.list.selected_entry();
        if (!entry)
            return true;
        const FileEntry chosen = *entry;
        // A file gone since the list was read makes the list reread instead of opening anything.
        if (!pelmo::FileInfo(chosen.path).exists())
            m_file.list.reread();
        else if (chosen.kind == EntryKind::AudioFile)
            m_marking.begin_marking(chosen.path);
        else
            step_into(chosen.path);
    } else if (name == u"Cancel") {
        if (may_drop_selection())
            m_marking.cancel();
    } else if (name == u"RedoStart") {
        m_marking.redo_start();
    } else if (name == u"RedoFinish") {
        m_marking.redo_finish();
    } else if (name == u"Start" || name == u"Finish") {
        // Start and Finish from a menu or soft key act only when the stage's big button could be
        // clicked, and then go through clicked like a tap.
        pelmo::ControlButton& big = name == u"Start" ? m_start.big : m_finish.big;
        if (big.is_visible() && big.is_enabled())
            big.click();
    } else if (name == u"Confirm") {
        m_marking.confirm();
    } else if (name == u"Assign") {
        // A successful assignment ends the program; otherwise the save stage is shown again.
        if (!make_ringtone(true).empty())
            close();
        else
            show_stage(Stage::Save);
    } else if (name == u"PickUp") {
        // Steps into the first entry of the list, only when the list is not at the root and has
        // entries.
        if (!m_file.list.is_at_root() && !m_file.list.entries().empty())
            step_into(m_file.list.entries().front().path);
    } else if (name == u"PickFolder") {
        step_into(m_file.list.selected_path());
    } else if (name == u"Help") {
        show_help();
    } else if (name == u"About") {
        show_about();
    } else if (name == u"Exit") {
        if (may_drop_selection())
            close();
    } else if (name.starts_with(fade_command_prefix)) {
        m_fade_seconds = fade_seconds_from(name.substr(fade_command_prefix.size()));
        save_settings();
    } else if (name.starts_with(format_command_prefix)) {
        // An extension no format knows leaves the format and the settings unchanged.
        if (const auto format = ring_tone_format_named(name.substr(format_command_prefix.size()))) {
            m_format = *format;
            save_settings();
        }
    } else if (name.starts_with(language_command_prefix)) {
        choose(name.substr(language_command_prefix.size()));
    } else if (name == u"#ScreenResolution#") {
        // Reloads the same skin for the current screen size.
        properties().reload(properties().skin_path(), current_screen(), {});
    } else {
        return false;
    }
    return true;
}

bool FormMain::value_requested(pelmo::Control& sender, double value)
{
    // Only the current stage's waveform is handled here; other waveforms and other controls go to
    // the base form, except the position bar.
    if (auto* wave = dynamic_cast<pelmo::ControlWaveform*>(&sender); wave && wave == waveform_of(m_stage)) {
        waveform_requested(*wave, value);
        return true;
    }
    if (&sender != &m_position)
        return Form::value_requested(sender, value);
    // The position bar sends a fraction of the file's length.
    m_marking.seek_fraction(value);
    return true;
}

bool FormMain::menu_opening(pelmo::MenuItem& menu)
{
    // Only the "Menu" entry is built here; it is cleared on every opening so entries never pile
    // up.
    if (menu.name != u"Menu")
        return Form::menu_opening(menu);
    menu.items.clear();
    const std::vector<LanguageMenuItem> languages = language_menu_items(m_language);
    // The Language submenu appears only when there is at least one language to offer.
    if (!languages.empty()) {
        pelmo::MenuItem submenu = menu_entry(u"Language", properties().translate(u"Menu_Language"));
        for (const LanguageMenuItem& language : languages)
            submenu.items.push_back(menu_entry(language.command, language.text, language.checked));
        menu.items.push_back(std::move(submenu));
    }
    {
        // The kind of ring tone Save and "Set as ring tone" make.
        pelmo::MenuItem submenu = menu_entry(u"Format", properties().translate(u"Menu_Format"));
        // Each format's command is the prefix plus its extension, which the Format_ branch of
        // command reads back; the current format is checked.
        for (const RingToneFormat format : ring_tone_formats) {
            const std::u16string_view extension = ring_tone_extension(format);
            submenu.items.push_back(
                menu_entry(std::u16string(format_command_prefix) + std::u16string(extension),
                    properties().translate(format_menu_key(format)), format == m_format));
        }
        menu.items.push_back(std::move(submenu));
    }
    // The length of both fades, as the save stage's boxes use it.
    pelmo::MenuItem fades = menu_entry(u"FadeLength", properties().translate(u"Menu_FadeLength"));
    // The command carries the length without a unit and the label carries it with the skin's unit.
    for (int64_t tenths : fade_tenths) {
        const std::u16string seconds = length_text(tenths, u"");
        fades.items.push_back(menu_entry(std::u16string(fade_command_prefix) + seconds,
            length_text(tenths, properties().translate(u"Seconds_unit")),
            fade_seconds_from(seconds) == m_fade_seconds));
    }
    menu.items.push_back(std::move(fades));
    // The separator divides the settings submenus from Help, About and Exit.
    pelmo::MenuItem separator;
    separator.separator = true;
    menu.items.push_back(separator);
    menu.items.push_back(menu_entry(u"Help", properties().translate(u"Menu_Help")));
    menu.items.push_back(menu_entry(u"About", properties().translate(u"Menu_About")));
    menu.items.push_back(menu_entry(u"Exit", properties().translate(u"Menu_Exit")));
    return true;
}

bool FormMain::on_keydown(pelmo::Key key)
{
    pelmo::log() << u"FormMain::on_keydown " << pelmo::key_name(key) << u"\n";
    // The base form and its controls get the key first; only keys they leave come here.
    if (Form::on_keydown(key))
        return true;
    if (key == pelmo::Key::Left || key == pelmo::Key::Right) {
        // Left and Right reach the marking only when nothing else took them, and fall through when
        // it does not use them.
        if (m_marking.on_arrow_key(key == pelmo::Key::Left ? Direction::Left : Direction::Right))
            return true;
    }
    // Esc cancels the marking in every stage but the browser, where it is left unhandled.
    if (key == pelmo::Key::Esc && m_stage != Stage::File) {
        command(u"Cancel");
        return true;
    }
    return false;
}

void FormMain::on_command_line(std::u16string_view command_line)
{
    // Only the first file named on the line is taken; with none, nothing is opened.
    Form::on_command_line(command_line);
    const std::u16string file = file_from_command_line(command_line);
    if (file.empty())
        return;
    // The file is queued and then tried at once; when the form's loop is not the innermost it
    // waits for a later tick.
    open_file_later(file);
    open_pending_file();
}

void FormMain::open_file_later(std::u16string_view path) { m_pending_file = path; }

void FormMain::open_pending_file()
{
    // Only from the main form's own loop: not while a dialog of the save
    // workflow runs (it uses the file selected now), nor while a message
    // box or menu is open, whose loop would get another inside it. The
    // latest file waits and opens at the next tick after the loop ends.
    if (m_pending_file.empty() || !runs_innermost_loop())
        return;
    // The string is moved out and then cleared, so the pending slot is surely empty before the
    // dialogs below run.
    const std::u16string file = std::move(m_pending_file);
    m_pending_file.clear();
    // A file handed over while another is marked replaces it only when the
    // user says so (a selection already saved is not lost by it).
    // (A file that is not there is said so, and the marking goes on.)
    const bool marking = m_stage != Stage::File && !(m_stage == Stage::Save && m_selection_kept);
    // A missing file skips the question and is reported by open_file.
    if (marking && pelmo::FileInfo(file).exists()
        && !ask_text(fill_in(translate(u"Replace_marked_file"), pelmo::file_name(file))))
        return;
    open_file(file);
}

void FormMain::open_file(std::u16string_view path)
{
    const pelmo::FileInfo info(path);
    if (!info.exists()) {
        // The browser stays where it was.
        report_text(fill_in(translate(u"No_such_file"), display_path(path, home_folder())));
        return;
    }
    // Any marking in progress is dropped before the browser moves to the file's folder.
    if (m_stage != Stage::File)
        m_marking.cancel();
    go_to_folder(pelmo::parent(path));
    m_file.list.select_path(path);
    // When the list does not end up selecting exactly this path, the browser does not show it as a
    // file to mark.
    if (info.is_directory() || m_file.list.selected_path() != path) {
        // Not a file the browser shows: nothing to mark.
        report_invalid_media();
        return;
    }
    m_marking.begin_marking(path);
}

// ---- The browser ----

void FormMain::go_to_folder(std::u16string_view path)
{
    // The folder being left is normalised and selected in the new list, so going up lands on the
    // folder just left.
    const std::u16string old = normalise_folder(m_file.list.folder());
    m_file.list.set_folder(path);
    m_file.list.select_path(old);
    update_folder_title();
}

void FormMain::step_into(std::u16string_view path)
{
    // A folder that cannot be read would look empty; the list stays.
    if (!pelmo::can_list_folder(path)) {
        // The list and folder title stay as they were.
        report(u"Folder_unreadable");
        return;
    }
    go_to_folder(path);
}

void FormMain::update_folder_title()
{
    // The title is fitted to the label's inner width, measured with the skin's Normal font for
    // that label.
    pelmo::ControlLabel& label = m_file.folder_title;
    const std::u16string_view section = m_file.container().name();
    const pelmo::Font font = properties().get_font(section, label.name(), u"Normal", pelmo::Font());
    const pelmo::Point border_min = properties().get_point(section, label.name(), u"BorderMin", {});
    const pelmo::Point border_max = properties().get_point(section, label.name(), u"BorderMax", border_min);
    // BorderMax defaults to BorderMin; a label 200 wide with border x values of 4 and 6 leaves 190
    // for the text.
    const int inner = label.size().width - border_min.x - border_max.x;
    label.set_text(folder_title(
        m_file.list.folder(), properties().translate(u"My_device"), inner,
        [&font](std::u16string_view text) { return font.measure(text).width; }, home_folder()));
}

void FormMain::reload()
{
    // A reload can change the label's size and font, so the title is fitted again.
    Form::reload();
    update_folder_title();
}

// ---- Settings and languages ----

void FormMain::load_settings()
{
    // The settings file lives only in the block below, ending before the browser and language are
    // set up.
    std::u16string folder, selected;
    {
        SettingsFile settings(settings_path());
        m_language = settings.get(u"Language", u"English");
        folder = settings.get(u"CurrentFolder", u"");
        selected = settings.get(u"SelectedPath", u"");
        // Off unless a file says otherwise (older files do not).
        m_save.set_fade_out(settings.get(u"FadeOut", u"0") == u"1");
        m_save.set_fade_in(settings.get(u"FadeIn", u"0") == u"1");
        m_fade_seconds = fade_seconds_from(settings.get(u"FadeSeconds", u"1.0"));
        // An unknown or missing format name falls back to MP3.
        m_format = ring_tone_format_named(settings.get(u"Format", u"mp3")).value_or(RingToneFormat::MP3);
    }
    // Without a folder of its own the browser starts in the music folder
    // rather than at the device's root (which stays a step up away).
    if (folder.empty() || !pelmo::FileInfo(folder).is_directory())
        folder = default_browse_folder();
    // The selection is restored after go_to_folder, which otherwise selects the folder that was
    // left.
    go_to_folder(folder);
    m_file.list.select_path(selected);
    // The language is applied to the main skin last, after the browser is set.
    choose_language(properties(), m_language);
}

// Writes every setting each time; a failed write is only logged and the program goes on.
void FormMain::save_settings()
{
    SettingsFile settings(settings_path());
    settings.set(u"Language", m_language);
    settings.set(u"CurrentFolder", m_file.list.folder());
    settings.set(u"SelectedPath", m_file.list.selected_path());
    settings.set(u"FadeOut", m_save.fade_out() ? u"1" : u"0");
    settings.set(u"FadeIn", m_save.fade_in() ? u"1" : u"0");
    // The length goes back as tenths through length_text, the same text fade_seconds_from matches
    // when it is read again.
    settings.set(u"FadeSeconds", length_text(tenths_of(m_fade_seconds), u""));
    settings.set(u"Format", ring_tone_extension(m_format));
    if (!settings.write())
        pelmo::log() << u"FormMain::save_settings could not write the settings\n";
}

void FormMain::choose(std::u16string_view language)
{
    // The choice is applied to the main skin and stored at once.
    m_language = language;
    choose_language(properties(), m_language);
    save_settings();
}

void FormMain::show_about()
{
    // The dialogs skin is loaded on the first About and kept for later ones.
    if (!m_dialogs_skin)
        m_dialogs_skin = std::make_unique<pelmo::Properties>(u"%app_path%/skins/settings/dialogs.skin",
            current_screen());
    if (!m_dialogs_skin->is_valid()) {
        // The title comes from the main skin, since the dialogs skin failed.
        pelmo::platform::message_box(window(), skin_failed,
            properties().translate(u"skin_ProgramName", u"Tonaro"), pelmo::platform::MB_ICONEXCLAMATION);
        return;
    }
    // Applied each time, because the language may have changed since the last About.
    choose_language(*m_dialogs_skin, m_language);
    {
        // The dialog lives in this block, so it is gone before the settings are written.
        FormAbout about(*this, *m_dialogs_skin);
        about.set_title(u"ZEMA Tonaro v" + std::u16string(program_version));
        // The version text is filled in only when the skin has a label of that name.
        if (auto* version = dynamic_cast<pelmo::ControlLabel*>(about.find_child(u"frmVersion")))
            version->set_text(fill_in(m_dialogs_skin->translate(u"skin_Version"), program_version));
        about.do_modal();
    }
    save_settings();
}

// ---- Saving and assigning ----

std::u16string FormMain::make_ringtone(bool assign)
{
    // Playback stops first, so the preview does not run while the file is written.
    m_marking.stop_playback();
    RingToneRequest request;
    request.source = m_file.list.selected_path();
    request.start = m_marking.start_mark();
    request.finish = m_marking.finish_mark();
    // A fade is 0 s when its box is not ticked; both use the one length chosen in the menu.
    request.assign = assign;
    // The first and last seconds rise from and fall to silence.
    request.fade_out = m_save.fades_out() ? m_fade_seconds : 0.0;
    request.fade_in = m_save.fades_in() ? m_fade_seconds : 0.0;
    request.format = m_format;
    // Returns the path made, or an empty string when nothing was made.
    return tonaro::make_ringtone(request, *this);
}

std::u16string FormMain::ask_name(std::u16string_view prompt, std::u16string_view proposed,
    std::u16string_view folder)
{
    // Once exit is requested no new dialog opens: ask_name returns an empty name, report_text
    // shows nothing, ask_text answers no and run_conversion does not start the job.
    if (m_exit_requested)
        return {};
    // A close of the dialog from outside asks the whole program to end through request_exit.
    FormSave dialog(*this, properties(), prompt, proposed, folder, [this] { request_exit(); });
    dialog.do_modal();
    return dialog.result();
}

void FormMain::report(std::u16string_view key) { report_text(properties().translate(key)); }

void FormMain::report_text(std::u16string_view text)
{
    if (m_exit_requested)
        return;
    pelmo::log() << u"FormMain::report " << text << u"\n";
    // The text is copied into the dialog, so the caller's view need not outlive it.
    FormReport dialog(*this, properties(), std::u16string(text), [this] { request_exit(); });
    dialog.do_modal();
}

bool FormMain::ask_yes_no(std::u16string_view key) { return ask_text(properties().translate(key)); }

bool FormMain::ask_text(std::u16string_view question)
{
    if (m_exit_requested)
        return false;
    FormYesNo dialog(*this, properties(), question, [this] { request_exit(); });
    dialog.do_modal();
    return dialog.answer();
}

bool FormMain::may_drop_selection()
{
    // Only an unsaved selection in the save stage needs the user's consent to be dropped.
    if (m_stage != Stage::Save || m_selection_kept)
        return true;
    return ask_yes_no(u"Discard_selection");
}

void FormMain::show_help()
{
    // The help file's name comes from the skin, relative to the program's folder.
    const std::u16string help = pelmo::expand(u"%app_path%/" + properties().translate(u"Help_link"));
    // When the file cannot be opened, the report shows where it was looked for.
    if (!pelmo::execute_file(help, u""))
        report_text(fill_in(translate(u"Help_missing"), display_path(help, home_folder())));
}

void FormMain::run_conversion(RingToneJob& job)
{
    if (m_exit_requested)
        return;
    // Whether the job ran to its end or was cancelled is not used here.
    FormConverting dialog(*this, properties(), job, [this] { request_exit(); });
    dialog.run_modal();
}

std::u16string FormMain::translate(std::u16string_view key) { return properties().translate(key); }

// ---- Ending ----

void FormMain::request_exit() { request_exit(window()); }

void FormMain::request_exit(pelmo::platform::WindowHandle window)
{
    // Posting instead of calling makes the exit run later from the window's loop, after the
    // current handler has returned.
    pelmo::platform::post_message(window, WM_TONARO_EXIT, 0, 0);
}

void FormMain::exit_now()
{
    // Runs at most once: a second exit message finds the flag set and does nothing.
    if (m_exit_requested)
        return;
    m_exit_requested = true;
    pelmo::log() << u"FormMain::exit_now\n";
    // A platform message box runs a loop of its own until it is answered:
    // it is closed first, or the program would wait for someone to answer.
    if (const pelmo::platform::WindowHandle box
        = pelmo::platform::find_window(pelmo::platform::dialog_class_name))
        pelmo::platform::post_message(box, pelmo::platform::WM_CLOSE, 0, 0);
    // The innermost running form first; each loop then ends in turn.
    const std::vector<pelmo::Form*> forms = pelmo::Form::all();
    // Dialogs of this program end through finish, so their outside-close handlers are not called
    // again; any other modal form is simply closed.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        pelmo::Form* form = *it;
        if (form == this || !form->is_modal())
            continue;
        if (auto* dialog = dynamic_cast<AppDialog*>(form))
            dialog->finish();
        else
            form->close();
    }
    // The main form closes last, after every modal dialog has been told to end.
    close();
}

}
