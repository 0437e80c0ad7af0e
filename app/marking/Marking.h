#pragma once
// Marking by ear: the start and finish marks of the main form, the preview
// playback (media source -> fade filter -> player) and the three form
// timers that drive looping, stopping and the position display.
//
// The stretch after the start mark loops for four seconds with a fade-out
// while the start is fine-tuned; the four seconds before the finish mark
// loop with a fade-in while the finish is. Marks are positions in the
// media's own units; every span is converted through the media's units per
// second, so the same stretch of audio is meant whatever the format.
//
// Marking owns the playback; the form that hosts it shows the stages, the
// preview check box, the position bar and runs the timers.

#include "app/marking/MarkSpans.h"
#include "app/marking/Stage.h"
#include "audio/FadeFilter.h"
#include "audio/LevelFilter.h"
#include "audio/MediaFile.h"
#include "audio/SelectionFadeFilter.h"
#include "playback/WaveOutPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tonaro {

enum class MarkingNotice {
    EmptyFile, // the chosen file holds no bytes
    EndedBeforeStart, // the song played to its end before a start was marked
    TooShort, // the marks are closer than the shortest ring tone
};

class MarkingHost {
public:
    virtual Stage stage() const = 0;
    virtual void show_stage(Stage stage) = 0;
    // The file selected in the browser.
    virtual std::u16string selected_path() const = 0;
    // The save stage's preview check box ("chkPlay").
    virtual void set_preview_checked(bool checked) = 0;
    virtual bool preview_checked() const = 0;
    // The position bar: the marked part from `from` to `to` of `length`.
    virtual void show_positions(double length, double from, double to) = 0;
    // The one-second timer that starts playback after a file was chosen.
    virtual void start_autoplay_timer() = 0;
    virtual void kill_autoplay_timer() = 0;
    // "Invalid_media_type" in a message box.
    virtual void report_invalid_media() = 0;
    // Something the user should know about the file or the marks, said in
    // a message that waits for OK (`path`: the file it is about).
    virtual void tell(MarkingNotice notice, std::u16string_view path) = 0;

protected:
    ~MarkingHost() = default;
};

class Marking {
public:
    explicit Marking(MarkingHost& host);
    // The host calls stop_playback() before it goes; this only unlinks.
    ~Marking();
    Marking(const Marking&) = delete;
    Marking& operator=(const Marking&) = delete;

    // ---- Operations of the stages ----
    // A file chosen in the browser: tested, then the start stage; playback
    // begins when the autoplay timer fires. A file no reader takes is
    // reported and the stage stays.
    void begin_marking(std::u16string_view path);
    void set_start();
    void set_finish();
    void nudge_start(Direction direction);
    void nudge_finish(Direction direction);
    void confirm();
    void cancel();
    // A step back that keeps the other mark: the start is marked again
    // (from the finish stages; a finish already set is kept and the save
    // stage follows the new start), or the finish is (from the save stage,
    // playing on from the start mark).
    void redo_start();
    void redo_finish();
    // The save stage's preview box changed. The selection plays as it
    // will be saved: levelled to the ring tone's level (measured once per
    // selection) as the format's level mode measures and mixes it, with the
    // fades set here.
    void toggle_preview(bool checked);
    void set_saved_shape(double fade_in_seconds, double fade_out_seconds, LevelMode mode);
    // A mark placed by hand (a tap or drag on the waveform of its exact
    // stage), in units: kept inside the file as nudging keeps it; with
    // `restart` (the pen is lifted) the loop starts again from there.
    void place_start(int64_t units, bool restart);
    void place_finish(int64_t units, bool restart);
    // A tap on the waveform of the start or finish stage: playback goes on
    // from there (never before the start mark).
    void seek_units(int64_t units);
    // A phone call came in.
    void do_cancel();
    // A tap or drag on the position bar at a fraction of the file.
    void seek_fraction(double fraction);
    // Left and Right of the start and finish stages; whether consumed.
    bool on_arrow_key(Direction direction);

    // ---- Timers ----
    void on_tick(); // every 0.1 s
    void on_call_check(); // every 0.5 s
    void on_autoplay(); // 1 s after begin_marking

    // ---- Playback ----
    bool play_from(std::u16string_view path, int64_t from);
    void seek_to(int64_t target);
    void stop_playback();
    int64_t played_position();

    // ---- State ----
    int64_t start_mark() const { return m_start_mark; }
    int64_t finish_mark() const { return m_finish_mark; }
    bool has_media() const { return m_media != nullptr; }
    bool is_selection_valid();
    // Seconds of audio in `units` of the file being marked (0 before one
    // was chosen); known also while nothing plays, as in the save stage.
    double seconds_of(int64_t units) const;
    int64_t units_of(double seconds) const;
    // The file's length in units.
    int64_t file_size() const { return m_file_size; }
    // The preview media's control (has_media() first).
    MediaControl& media() { return m_media->control(); }
    PlayerPCM& player() { return m_player; }
    FadeFilter& fade() { return m_fade; }

    static constexpr double tick_seconds = 0.1;
    static constexpr double call_check_seconds = 0.5;
    static constexpr double autoplay_seconds = 1.0;

private:
    enum class Fade { None, StartLoop, FinishLoop };
    void configure_fade(Fade fade);
    // The node the media's source feeds: the loop fade while marking, the
    // level filter while the selection plays as saved.
    DataSink& chain_head();
    // The gain of the selection's ring tone, measured through a media of
    // its own the first time it is asked for.
    LevelFraction selection_gain(std::u16string_view path);
    MarkSpans spans();
    void tick_stage(int64_t& shown);

    MarkingHost& m_host;
    int64_t m_start_mark { -1 };
    int64_t m_finish_mark { 0 };
    double m_units_per_second { 0 };
    int64_t m_file_size { 0 };
    // The selection plays as saved (the save stage's preview).
    bool m_as_saved { false };
    double m_saved_fade_in { 0 };
    double m_saved_fade_out { 0 };
    LevelMode m_saved_mode { LevelMode::MonoMix };
    struct MeasuredGain {
        std::u16string path;
        int64_t start { -1 }, finish { -1 };
        LevelMode mode { LevelMode::MonoMix };
        LevelFraction gain;
    };
    MeasuredGain m_measured;
    // The finish mark survives a redone start: confirming the new start
    // then leads to the save stage.
    bool m_keep_finish { false };
    // Declared before the player: the player (whose worker pulls through
    // the fade filter from the media) goes first.
    std::unique_ptr<MediaFile> m_media;
    FadeFilter m_fade;
    std::unique_ptr<LevelFilter> m_level { LevelFilter::create(LevelMode::MonoMix) };
    LevelMode m_level_mode { LevelMode::MonoMix };
    SelectionFadeFilter m_saved_fade;
    WaveOutPlayer m_player;
};

}
