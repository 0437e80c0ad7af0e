/*
 * Keeps the marks and drives a single playback chain. The media source feeds the loop fade, or,
 * for the saved preview, the level filter and then the selection fade; either way the chain ends
 * in the player. The host calls the stage operations, which move marks, reconfigure the fade and
 * switch the host's stage. The timers poll the player per stage and push positions to the host.
 * Rewiring always stops the player and unlinks the old source before the media is replaced, and
 * seeks happen under the chain head's lock. A start mark of -1 means no start has been marked.
 */
#include "app/marking/Marking.h"

#include "audio/LevelScan.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Lock.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"

#include <algorithm>

namespace tonaro {

Marking::Marking(MarkingHost& host)
    : m_host(host)
{
}

Marking::~Marking()
{
    // The host stops playback itself while it is whole; here only the
    // chain is taken apart before its nodes go.
    m_player.stop();
    if (m_media)
        connect(m_media->source(), nullptr);
}

// Without media every span is zero.
MarkSpans Marking::spans() { return m_media ? MarkSpans::of(m_media->control()) : MarkSpans {}; }

void Marking::configure_fade(Fade fade)
{
    // Half of the four-second loop at full level, then the fade.
    switch (fade) {
    case Fade::None:
        m_fade.configure(0.0, 0.0, true);
        break;
    case Fade::StartLoop:
        m_fade.configure(loop_seconds / 2, loop_seconds, false);
        break;
    case Fade::FinishLoop:
        m_fade.configure(0.0, loop_seconds / 2, true);
        break;
    }
}

DataSink& Marking::chain_head()
{
    // Must match the wiring play_from chose for the same m_as_saved.
    if (m_as_saved)
        return *m_level;
    return m_fade;
}

double Marking::seconds_of(int64_t units) const
{
    // Gives 0 before begin_marking has tested a file.
    return m_units_per_second > 0 ? units / m_units_per_second : 0.0;
}

int64_t Marking::units_of(double seconds) const
{
    const double units = seconds * m_units_per_second;
    // Zero, negative and NaN products all give 0.
    if (!(units > 0))
        return 0;
    // Capped at 9e18, which is below the int64 maximum, so the cast cannot overflow.
    return units >= 9e18 ? int64_t(9e18) : static_cast<int64_t>(units);
}

LevelFraction Marking::selection_gain(std::u16string_view path)
{
    // Same file, marks and mode: the earlier gain is returned without scanning again.
    if (m_measured.path == path && m_measured.start == m_start_mark && m_measured.finish == m_finish_mark
        && m_measured.mode == m_saved_mode)
        return m_measured.gain;
    LevelFraction gain;
    if (std::unique_ptr<MediaFile> media = open_media(path)) {
        // The scan runs on a media opened apart from the preview's. A start of -1 is clamped to 0.
        LevelScan scan(*media, std::max<int64_t>(m_start_mark, 0), m_finish_mark);
        scan.set_mode(m_saved_mode);
        // A failed scan leaves the default gain, and that result is cached too.
        if (const std::optional<LevelFraction> peak = scan.run({}))
            gain = LevelFilter::gain_for_peak(*peak);
    }
    m_measured = { std::u16string(path), m_start_mark, m_finish_mark, m_saved_mode, gain };
    return gain;
}

int64_t Marking::played_position()
{
    if (!m_media)
        return 0;
    return tonaro::played_position(m_media->control(), m_player.unplayed_frames());
}

bool Marking::is_selection_valid()
{
    if (m_start_mark < 0 || !m_media)
        return false;
    return is_selection_long_enough(m_start_mark, m_finish_mark, spans().minimum_selection);
}

// ---- Playback ----

bool Marking::play_from(std::u16string_view path, int64_t from)
{
    // Killed so the autoplay timer cannot restart playback after an explicit play.
    m_host.kill_autoplay_timer();
    std::unique_ptr<MediaFile> media = open_media(path);
    if (!media) {
        // A file that fails to open also ends any current playback and unchecks the preview box.
        stop_playback();
        return false;
    }
    m_player.stop();
    // Unlinked under the fade filter's lock first, so the player's worker
    // is never inside the old media while it goes.
    if (m_media)
        connect(m_media->source(), nullptr);
    m_media = std::move(media);
    // m_as_saved picks the chain; toggle_preview sets it before calling.
    if (m_as_saved) {
        connect(m_media->source(), m_level.get());
        connect(*m_level, &m_saved_fade);
        connect(m_saved_fade, &m_player);
    } else {
        connect(m_media->source(), &m_fade);
        connect(m_fade, &m_player);
    }
    m_media->control().seek(std::max<int64_t>(from, 0));
    // If the player cannot start, everything is torn down again.
    if (!m_player.play()) {
        stop_playback();
        return false;
    }
    m_host.set_preview_checked(true);
    return true;
}

void Marking::seek_to(int64_t target)
{
    if (!m_media)
        return;
    // The player's worker pulls through the chain's first node under its
    // lock: the jump and the fresh decoder come as one step between two of
    // its reads.
    pelmo::ScopedLock guard(chain_head().lock());
    m_media->control().seek(std::max<int64_t>(target, 0));
    m_media->reset();
}

void Marking::stop_playback()
{
    m_host.kill_autoplay_timer();
    m_player.stop();
    if (m_media) {
        connect(m_media->source(), nullptr);
        m_media.reset();
    }
    // Cleared so the next play_from wires the marking chain.
    m_as_saved = false;
    m_host.set_preview_checked(false);
}

// ---- Stages ----

void Marking::begin_marking(std::u16string_view path)
{
    pelmo::log() << u"Marking::begin_marking " << path << u"\n";
    m_start_mark = -1;
    m_keep_finish = false;
    // A zero-byte regular file is reported, the stage stays, and no reader is tried.
    if (pelmo::FileInfo info(path); info.exists() && !info.is_directory() && info.size == 0) {
        m_host.tell(MarkingNotice::EmptyFile, path);
        return;
    }
    std::unique_ptr<MediaFile> test = open_media(path);
    if (!test) {
        m_host.report_invalid_media();
        return;
    }
    configure_fade(Fade::None);
    // The finish defaults to the file's end. Units per second and size are remembered for
    // seconds_of and file_size while nothing plays; the test media itself is released at the end
    // of this function.
    m_finish_mark = test->control().size();
    m_units_per_second = test->control().units_per_second();
    m_file_size = test->control().size();
    m_host.show_positions(0, 0, 0);
    m_host.show_stage(Stage::Start);
    m_host.start_autoplay_timer();
}

void Marking::set_start()
{
    const int64_t played = played_position();
    // Values below 1 become 0, which covers a played position pulled below zero by buffered audio.
    m_start_mark = played < 1 ? 0 : played;
    pelmo::log() << u"Marking::set_start start_mark=" << m_start_mark << u"\n";
    configure_fade(Fade::StartLoop);
    m_host.show_stage(Stage::ExactStart);
}

void Marking::set_finish()
{
    const int64_t played = played_position();
    m_finish_mark = played < 1 ? 0 : played;
    pelmo::log() << u"Marking::set_finish finish_mark=" << m_finish_mark << u"\n";
    const int64_t loop_start = finish_loop_start(m_start_mark, m_finish_mark, spans().loop_window);
    // A player that reached the end needs the file reopened; otherwise a seek is enough.
    if (m_player.is_finished())
        play_from(m_host.selected_path(), loop_start);
    else
        seek_to(loop_start);
    configure_fade(Fade::FinishLoop);
    m_host.show_stage(Stage::ExactFinish);
}

void Marking::nudge_start(Direction direction)
{
    if (!m_media)
        return;
    m_start_mark = nudged_start(m_start_mark, direction, spans().nudge_step, m_media->control().size());
    pelmo::log() << u"Marking::nudge_start start_mark=" << m_start_mark << u"\n";
}

void Marking::nudge_finish(Direction direction)
{
    if (!m_media)
        return;
    m_finish_mark = nudged_finish(m_finish_mark, direction, spans().nudge_step, m_media->control().size());
    pelmo::log() << u"Marking::nudge_finish finish_mark=" << m_finish_mark << u"\n";
}

void Marking::confirm()
{
    configure_fade(Fade::None);
    if (m_host.stage() == Stage::ExactStart) {
        // After a redone start with the finish kept, a valid selection skips the finish stage.
        if (m_keep_finish && is_selection_valid()) {
            m_keep_finish = false;
            stop_playback();
            m_host.show_stage(Stage::Save);
            return;
        }
        m_keep_finish = false;
        m_host.show_stage(Stage::Finish);
    } else if (m_host.stage() == Stage::ExactFinish) {
        // An invalid selection stays in ExactFinish with the loop fade set again.
        if (!is_selection_valid()) {
            // The end was nudged onto (or before) the start: the loop goes
            // on, so the end can be moved away and confirmed again.
            configure_fade(Fade::FinishLoop);
            m_host.tell(MarkingNotice::TooShort, m_host.selected_path());
            return;
        }
        m_host.show_stage(Stage::Save);
        stop_playback();
    }
}

void Marking::redo_start()
{
    const Stage stage = m_host.stage();
    if (stage != Stage::Finish && stage != Stage::ExactFinish)
        return;
    pelmo::log() << u"Marking::redo_start\n";
    // From ExactFinish the finish is kept. From Finish it goes back to the file's end, but only
    // while media is open.
    m_keep_finish = stage == Stage::ExactFinish;
    if (!m_keep_finish && m_media)
        m_finish_mark = m_media->control().size();
    stop_playback();
    m_start_mark = -1;
    configure_fade(Fade::None);
    m_host.show_positions(0, 0, 0);
    m_host.show_stage(Stage::Start);
    m_host.start_autoplay_timer();
}

void Marking::redo_finish()
{
    // Needs a start mark, since playback resumes from it.
    if (m_host.stage() != Stage::Save || m_start_mark < 0)
        return;
    pelmo::log() << u"Marking::redo_finish\n";
    configure_fade(Fade::None);
    if (!play_from(m_host.selected_path(), m_start_mark)) {
        m_host.report_invalid_media();
        return;
    }
    // Safe to read after play_from succeeded, which leaves media open.
    m_finish_mark = m_media->control().size();
    m_host.show_stage(Stage::Finish);
}

void Marking::cancel()
{
    stop_playback();
    m_host.show_stage(Stage::File);
}

void Marking::set_saved_shape(double fade_in_seconds, double fade_out_seconds, LevelMode mode)
{
    m_saved_fade_in = fade_in_seconds;
    m_saved_fade_out = fade_out_seconds;
    m_saved_mode = mode;
}

void Marking::toggle_preview(bool checked)
{
    if (checked) {
        configure_fade(Fade::None);
        const std::u16string path = m_host.selected_path();
        // The level filter is recreated only when the saved mode differs from its current one.
        if (m_level_mode != m_saved_mode) {
            // Nothing may pull through the filter while it is replaced.
            if (m_media)
                stop_playback();
            m_level = LevelFilter::create(m_saved_mode);
            m_level_mode = m_saved_mode;
        }
        m_level->set_gain(selection_gain(path));
        // The last argument is the selection's length in seconds.
        m_saved_fade.configure(m_saved_fade_in, m_saved_fade_out, seconds_of(m_finish_mark - m_start_mark));
        m_as_saved = true;
        const bool playing = play_from(path, m_start_mark);
        // Falls back to false when playback did not start.
        m_as_saved = playing;
    } else {
        stop_playback();
    }
}

void Marking::place_start(int64_t units, bool restart)
{
    if (!m_media)
        return;
    const int64_t step = spans().nudge_step, size = m_media->control().size();
    // Kept within [0, size - step] as nudged_start keeps it; the max with 0 covers files shorter
    // than a step.
    m_start_mark = std::clamp<int64_t>(units, 0, std::max<int64_t>(size - step, 0));
    if (!restart)
        return;
    pelmo::log() << u"Marking::place_start start_mark=" << m_start_mark << u"\n";
    seek_to(m_start_mark);
    m_fade.restart();
}

void Marking::place_finish(int64_t units, bool restart)
{
    if (!m_media)
        return;
    m_finish_mark = std::clamp<int64_t>(units, 0, m_media->control().size());
    if (!restart)
        return;
    pelmo::log() << u"Marking::place_finish finish_mark=" << m_finish_mark << u"\n";
    // Restarts the finish loop, which begins one loop window before the finish mark.
    seek_to(finish_loop_start(m_start_mark, m_finish_mark, spans().loop_window));
    m_fade.restart();
}

void Marking::seek_units(int64_t units)
{
    if (!m_media)
        return;
    const int64_t size = m_media->control().size();
    // The lower bound is the start mark (0 when unset), capped at size so the clamp bounds stay
    // ordered.
    seek_to(std::clamp<int64_t>(units, std::min<int64_t>(std::max<int64_t>(m_start_mark, 0), size), size));
}

void Marking::do_cancel()
{
    pelmo::log() << u"do_cancel\n";
    const Stage stage = m_host.stage();
    // File and Save do not cancel; in Save only a checked preview is stopped.
    if (stage != Stage::File && stage != Stage::Save)
        cancel();
    if (m_host.stage() == Stage::Save && m_host.preview_checked())
        stop_playback();
}

void Marking::seek_fraction(double fraction)
{
    if (!m_media)
        return;
    int64_t target = static_cast<int64_t>(static_cast<double>(m_media->control().size()) * fraction);
    // Positions before the start mark are raised to it; a negative target is clamped to 0 by
    // seek_to.
    if (target < m_start_mark)
        target = m_start_mark;
    seek_to(target);
}

bool Marking::on_arrow_key(Direction direction)
{
    const Stage stage = m_host.stage();
    const bool listening = stage == Stage::Start || stage == Stage::Finish;
    if (listening && m_media) {
        const int64_t position = m_media->control().position();
        const int64_t size = m_media->control().size();
        // A twentieth of the file per key press; for example, size 2000 gives 100.
        const int64_t step = size / 20;
        int64_t target;
        if (direction == Direction::Right)
            target = std::min(position + step, size);
        else
            target = std::max(position - step, m_start_mark);
        // Only reachable when no start is marked (-1) and the step goes before zero: playback
        // stops and autoplay is armed again.
        if (target < 0) {
            stop_playback();
            m_host.start_autoplay_timer();
        } else {
            seek_to(target);
        }
        return true;
    }
    // No media in the Start stage means the autoplay timer has not fired yet.
    if (stage == Stage::Start && direction == Direction::Right && !m_media) {
        // Before the automatic start: begin at once, a twentieth in.
        if (play_from(m_host.selected_path(), 0))
            seek_to(m_media->control().size() / 20);
        else
            m_host.show_stage(Stage::File);
        return true;
    }
    return false;
}

// ---- Timers ----

void Marking::on_tick()
{
    if (!m_media)
        return;
    // Keeps the device awake while a file plays; the desktop has no idle
    // timer of its own to reset.
    pelmo::log() << u"SystemIdleTimerReset\n";
    int64_t shown = played_position();
    const int64_t size = m_media->control().size();
    tick_stage(shown);
    // Without a start mark both ends are the played position, so no marked part shows.
    if (m_start_mark < 0)
        m_host.show_positions(size, shown, shown);
    else
        m_host.show_positions(size, m_start_mark, shown);
}

void Marking::tick_stage(int64_t& shown)
{
    const int64_t window = spans().loop_window;
    switch (m_host.stage()) {
    case Stage::Start:
        if (m_player.is_finished()) {
            // The file played to its end before a start was marked: said,
            // and it plays again from its beginning once that is read.
            stop_playback();
            m_host.tell(MarkingNotice::EndedBeforeStart, m_host.selected_path());
            if (m_host.stage() == Stage::Start)
                m_host.start_autoplay_timer();
        }
        break;
    case Stage::ExactStart:
        if (m_player.is_finished()) {
            m_fade.restart();
            play_from(m_host.selected_path(), m_start_mark);
        } else if (m_fade.elapsed() > loop_seconds) {
            seek_to(m_start_mark);
            m_fade.restart();
        }
        // Outside the loop, the shown position is pinned to the loop's end.
        if (shown < m_start_mark || shown > m_start_mark + window)
            shown = m_start_mark + window;
        break;
    case Stage::Finish:
        // The song ended during the Finish stage, so the finish is marked at the end.
        if (m_player.is_finished())
            set_finish();
        break;
    case Stage::ExactFinish: {
        const int64_t loop_start = finish_loop_start(m_start_mark, m_finish_mark, window);
        if (m_player.is_finished()) {
            m_fade.restart();
            play_from(m_host.selected_path(), loop_start);
        } else if (m_media && m_media->control().position() > m_finish_mark) {
            seek_to(loop_start);
            m_fade.restart();
        }
        // Outside the loop, the shown position is pinned to the finish mark.
        if (shown < loop_start || shown > m_finish_mark)
            shown = m_finish_mark;
        break;
    }
    case Stage::Save:
        // A finished player ends the preview; past the finish mark the source is unlinked so only
        // buffered audio plays out.
        if (m_player.is_finished())
            stop_playback();
        else if (m_media && m_media->control().position() > m_finish_mark)
            connect(m_media->source(), nullptr); // the player plays out what it holds
        break;
    case Stage::File:
        break;
    }
}

void Marking::on_call_check()
{
    // A phone call during playback cancels.
    if (m_media && pelmo::is_phone_call_active())
        do_cancel();
}

void Marking::on_autoplay()
{
    if (play_from(m_host.selected_path(), 0))
        return;
    // Gone meanwhile, or a file that looked playable and is not.
    m_host.show_stage(Stage::File);
    // A file that has gone meanwhile only returns to the File stage; an existing file is reported
    // as invalid.
    if (pelmo::FileInfo(m_host.selected_path()).exists())
        m_host.report_invalid_media();
}

}
