#pragma once
// The program's main form: six panels, one visible at a time, each a stage
// of making a ring tone (file, start, exact start, finish, exact finish,
// save); the position bar under the marking stages; the commands of the
// soft keys, buttons and menu; the keys; the settings; the language menu;
// saving and assigning.
//
// What marking and playback do is Marking's; the steps of saving are
// make_ringtone's; this form shows them and carries the user's input to
// them.

#include "app/forms/MainPanels.h"
#include "app/marking/ControlPositionBar.h"
#include "app/marking/Marking.h"
#include "app/marking/MarkingWaveform.h"
#include "app/marking/OverviewFeed.h"
#include "app/marking/Stage.h"
#include "app/ringtone/RingToneMaker.h"
#include "pelmo/ui/ControlMenuMainImpl.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/WindowHook.h"

#include <memory>
#include <string>

namespace tonaro {

class FormMain final : public pelmo::Form, private MarkingHost, private RingToneDialogs {
public:
    explicit FormMain(pelmo::Properties& properties);
    ~FormMain() override;

    // The language, the browser's folder and selection and the fade-out
    // tick, from the settings file and back.
    void load_settings();
    void save_settings();

    // Opens a file as if it had been chosen in the browser (a path named on
    // the command line): its folder is shown and the start stage begins.
    void open_file(std::u16string_view path);
    // The same, once the form runs and no dialog is open.
    void open_file_later(std::u16string_view path);

    // Ends the program as "Exit" does, closing any dialog first. Safe to
    // call from any thread (it posts to the form's window).
    void request_exit();
    static void request_exit(pelmo::platform::WindowHandle window);

    Stage stage() const override { return m_stage; }
    const std::u16string& language() const { return m_language; }
    RingToneFormat ring_tone_format() const { return m_format; }
    FileList& file_list() { return m_file.list; }
    Marking& marking() { return m_marking; }
    ControlPositionBar& position_bar() { return m_position; }
    MarkingWaveform& waveform() { return *m_waveform; }
    OverviewFeed& overview() { return *m_overview; }
    PanelFile& file_panel() { return m_file; }
    PanelOneButton& start_panel() { return m_start; }
    PanelExact& exact_start_panel() { return m_exact_start; }
    PanelOneButton& finish_panel() { return m_finish; }
    PanelExact& exact_finish_panel() { return m_exact_finish; }
    PanelSave& save_panel() { return m_save; }
    bool exit_requested() const { return m_exit_requested; }

    // ---- Events ----
    bool clicked(pelmo::Control& sender) override;
    bool command(std::u16string_view name) override;
    bool value_requested(pelmo::Control& sender, double value) override;
    bool menu_opening(pelmo::MenuItem& menu) override;
    bool on_keydown(pelmo::Key key) override;
    void on_timer(pelmo::TimerId id) override;
    void on_command_line(std::u16string_view command_line) override;
    void reload() override;

private:
    class ExitHook;

    // ---- MarkingHost ----
    void show_stage(Stage stage) override;
    std::u16string selected_path() const override;
    void set_preview_checked(bool checked) override;
    bool preview_checked() const override;
    void show_positions(double length, double from, double to) override;
    void start_autoplay_timer() override;
    void kill_autoplay_timer() override;
    void report_invalid_media() override;
    void tell(MarkingNotice notice, std::u16string_view path) override;

    // ---- RingToneDialogs ----
    std::u16string ask_name(std::u16string_view prompt, std::u16string_view proposed,
        std::u16string_view folder) override;
    void report(std::u16string_view key) override;
    void report_text(std::u16string_view text) override;
    bool ask_yes_no(std::u16string_view key) override;
    void run_conversion(RingToneJob& job) override;
    std::u16string translate(std::u16string_view key) override;

    // A question composed here (not a language key).
    bool ask_text(std::u16string_view question);
    // Before a complete selection that was never saved or assigned is left:
    // whether the user lets it go.
    bool may_drop_selection();
    void show_help();
    void update_title();

    pelmo::ControlPanel& panel_of(Stage stage);
    void go_to_folder(std::u16string_view path);
    // A folder the user opens (or goes up to): refused when unreadable.
    void step_into(std::u16string_view path);
    void update_folder_title();
    std::u16string make_ringtone(bool assign);
    void choose(std::u16string_view language);
    void show_about();
    void exit_now();
    void open_pending_file();
    void update_waveform();
    void update_times();
    // The whole file in the position bar, while a file is being marked.
    void update_overview();
    pelmo::ControlWaveform* waveform_of(Stage stage);
    // A tap or drag on the stage's waveform at a fraction of its stretch.
    void waveform_requested(pelmo::ControlWaveform& control, double fraction);

    pelmo::ControlMenuMainImpl m_menu_main { *this, u"MenuMain" };
    PanelFile m_file { *this };
    PanelOneButton m_start { *this, u"Start", u"StartRingtone" };
    PanelExact m_exact_start { *this, u"Set_exact_start" };
    PanelOneButton m_finish { *this, u"Finish", u"FinishRingtone" };
    PanelExact m_exact_finish { *this, u"Set_exact_finish" };
    PanelSave m_save { *this };
    ControlPositionBar m_position { *this, u"pbPosition" };
    Marking m_marking { *this };
    pelmo::TimerId m_tick { 0 };
    pelmo::TimerId m_call { 0 };
    pelmo::TimerId m_autoplay { 0 };
    Stage m_stage { Stage::File };
    std::u16string m_language;
    RingToneFormat m_format { RingToneFormat::MP3 };
    std::unique_ptr<pelmo::Properties> m_dialogs_skin;
    std::unique_ptr<ExitHook> m_exit_hook;
    std::unique_ptr<MarkingWaveform> m_waveform;
    std::unique_ptr<OverviewFeed> m_overview { std::make_unique<OverviewFeed>() };
    bool m_exit_requested { false };
    // How long the ring tone's fades are (the menu's "Fade length").
    double m_fade_seconds { 1.0 };
    // The save stage's selection went into a file (saved or assigned).
    bool m_selection_kept { false };
    // The latest file handed over while a dialog, a message box or a menu
    // ran: opened once it has closed.
    std::u16string m_pending_file;
};

// Where the browser starts without a stored folder: the music folder (the
// "%windows%" folder), else the home folder.
std::u16string default_browse_folder();

}
