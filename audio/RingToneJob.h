#pragma once
// One ring tone in the making, for the program and tonaro-cli alike: the
// two-pass conversion of a marked range on a worker thread of its own,
// into a hidden file beside the target that takes the target's name only
// once it is complete. The hidden file is created exclusively and without
// following links, and the very open file is handed to the writer (never
// reopened by name), so a link planted at its name is never followed. A
// failed, stopped or cancelled job never leaves a file behind, and never
// touches a file it was to replace.
//
// The caller's thread starts it, polls progress() and second_pass_began(),
// and either cancels it or, once it has ended, publishes the result. Each
// failure keeps its step and its reason (problem(), failure()), so the
// caller can choose the message.

#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "audio/RingToneFormat.h"
#include "pelmo/system/Failure.h"
#include "pelmo/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tonaro {

// Where a ring tone was lost.
enum class RingToneProblem {
    None,
    SourceUnreadable, // the source does not open (failure(): gone, not permitted, no reader)
    CannotCreate, // no file can be made beside the target (failure(): why)
    Conversion, // the conversion did not make a complete file (result())
    TargetExists, // publishing without replacing found the name taken
    CannotPublish, // the complete file cannot take the target's name (failure(): why)
};

// Where the Ogg Vorbis rendition of a ring tone in another format goes,
// for sound themes (they play Ogg Vorbis, never MP3 or AAC): beside it
// under its name with ".ogg", or "_001.ogg" and on when that is taken.
std::u16string ogg_rendition_path(std::u16string_view ring_tone);

class RingToneJob final : public pelmo::Thread {
public:
    RingToneJob(std::u16string_view source, std::u16string_view target, int64_t start, int64_t finish,
        RingToneFormat format = RingToneFormat::MP3);
    // The same with a source its caller has opened already (null: none).
    RingToneJob(std::unique_ptr<MediaFile> media, std::u16string_view target, int64_t start, int64_t finish,
        RingToneFormat format = RingToneFormat::MP3);
    // Stops and waits for the worker; a file not published is removed.
    ~RingToneJob() override;

    // Set before start(): seconds at the end that fall to silence (0: none),
    // the MP3 bitrate (0: decided by the source), the parts of the first
    // pass (0: decided by the range and the cores).
    void set_fade_out(double seconds) { m_fade_out = seconds; }
    void set_fade_in(double seconds) { m_fade_in = seconds; }
    void set_bitrate(int32_t bitrate);
    void set_first_pass_parts(int parts) { m_first_pass_parts = parts; }

    bool has_media() const { return m_media != nullptr; }
    RingToneFormat format() const { return m_format; }
    int32_t source_bitrate() const { return m_source_bitrate; }
    // The MP3 ring tone's bitrate (32000 or 64000).
    int32_t target_bitrate() const { return m_target_bitrate; }
    // Seconds of the range (0 without media).
    double seconds() const;
    // Whether the target's volume has room for the ring tone (true when the
    // source cannot be read: the job then fails on its own).
    bool has_room() const;

    // Called on the worker thread when the job has ended (set before
    // start()): lets the user-interface thread know without waiting for
    // its next poll.
    void set_done_notice(std::function<void()> notice) { m_done_notice = std::move(notice); }
    // Called on the worker thread with the hidden file's name once it was
    // created, before anything is written (for tests that plant a link).
    void set_created_notice(std::function<void(const std::u16string&)> notice)
    {
        m_created_notice = std::move(notice);
    }
    // For tests that must act while a pass runs: called on a worker thread
    // once in each pass (1, then 2) after its first block, with the job;
    // the pass waits there until the gate returns (until a cancel, say).
    // One gate for the process; empty (the default) leaves passes alone.
    using PassGate = std::function<void(RingToneJob& job, int pass)>;
    static void set_pass_gate(PassGate gate);

    // The job has ended (its result is final).
    bool is_done() const { return m_done.load(); }

    // Fraction of the current pass done (0..1, once per pass).
    double progress() const { return m_progress.load(); }
    bool second_pass_began() const { return m_second_pass.load(); }

    // Stops the worker, waits for it and removes what it wrote; a job that
    // has already ended is left as it is.
    void cancel();
    bool was_cancelled() const { return m_cancelled; }

    // Another name in the same folder for the finished file (before
    // publish(), or after it failed with TargetExists).
    void set_target(std::u16string_view target);
    // After the worker ended: gives the finished file the target's name
    // (replacing an existing one only when `replace`). False when the job
    // did not make a complete ring tone or it cannot take the name; the
    // written file is then removed, except after TargetExists (another
    // name may be tried).
    bool publish(bool replace);

    ConversionResult result() const { return m_result; }
    // After SourceEnded: where the source ended, as "M:SS".
    const std::string& source_ended_clock() const { return m_source_ended_clock; }
    RingToneProblem problem() const { return m_problem; }
    const pelmo::Failure& failure() const { return m_failure; }
    const std::u16string& target() const { return m_target; }
    // The hidden file the job writes (empty until it runs; read it once the
    // worker has ended).
    const std::u16string& partial_path() const { return m_partial; }

protected:
    void run() override;

private:
    void run_job();
    void remove_partial();

    std::u16string m_target;
    std::u16string m_partial;
    int64_t m_start;
    int64_t m_finish;
    RingToneFormat m_format;
    double m_fade_out { 0 };
    double m_fade_in { 0 };
    int m_first_pass_parts { 0 };
    std::unique_ptr<MediaFile> m_media;
    int32_t m_source_bitrate { 32000 };
    int32_t m_target_bitrate { 32000 };
    std::atomic<double> m_progress { 0.0 };
    std::atomic<bool> m_second_pass { false };
    // Stop checks in the current pass (the pass gate opens at the second).
    std::atomic<int> m_pass_checks { 0 };
    std::atomic<bool> m_done { false };
    std::function<void()> m_done_notice;
    std::function<void(const std::u16string&)> m_created_notice;
    ConversionResult m_result { ConversionResult::NothingToConvert };
    std::string m_source_ended_clock;
    RingToneProblem m_problem { RingToneProblem::None };
    pelmo::Failure m_failure;
    bool m_cancelled { false };
    bool m_published { false };
};

}
