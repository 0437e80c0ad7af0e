#pragma once
// One ring tone in the making: the two-pass conversion of a marked range
// on a worker thread of its own, into a hidden file beside the target that
// takes the target's name only once it is complete. A failed, stopped or
// cancelled job therefore never leaves a file behind, and never touches a
// file it was to replace.
//
// The user-interface thread starts it, polls progress() and
// second_pass_began(), and either cancels it or, once it has ended,
// publishes the result.

#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "pelmo/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tonaro {

class RingToneJob final : public pelmo::Thread {
public:
    RingToneJob(std::u16string_view source, std::u16string_view target, int64_t start, int64_t finish);
    // Stops and waits for the worker; a file not published is removed.
    ~RingToneJob() override;

    // Seconds at the ring tone's end that fall to silence (0: none); set
    // before start().
    void set_fade_out(double seconds) { m_fade_out = seconds; }
    void set_fade_in(double seconds) { m_fade_in = seconds; }

    bool has_media() const { return m_media != nullptr; }
    int32_t source_bitrate() const { return m_source_bitrate; }
    int32_t target_bitrate() const { return m_target_bitrate; }
    // Whether the target's volume has room for the ring tone (true when the
    // source cannot be read: the job then fails on its own).
    bool has_room() const;

    // Called on the worker thread when the job has ended (set before
    // start()): lets the user-interface thread know without waiting for
    // its next poll.
    void set_done_notice(std::function<void()> notice) { m_done_notice = std::move(notice); }
    // The job has ended (its result is final).
    bool is_done() const { return m_done.load(); }

    // Fraction of the current pass done (0..1, once per pass).
    double progress() const { return m_progress.load(); }
    bool second_pass_began() const { return m_second_pass.load(); }

    // Stops the worker, waits for it and removes what it wrote; a job that
    // has already ended is left as it is.
    void cancel();
    bool was_cancelled() const { return m_cancelled; }

    // After the worker ended: gives the finished file the target's name
    // (replacing an existing one only when `replace`). False, removing the
    // written file, when the job did not make a complete ring tone or it
    // cannot take the name.
    bool publish(bool replace);

    ConversionResult result() const { return m_result; }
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
    double m_fade_out { 0 };
    double m_fade_in { 0 };
    std::unique_ptr<MediaFile> m_media;
    int32_t m_source_bitrate { 32000 };
    int32_t m_target_bitrate { 32000 };
    std::atomic<double> m_progress { 0.0 };
    std::atomic<bool> m_second_pass { false };
    std::atomic<bool> m_done { false };
    std::function<void()> m_done_notice;
    ConversionResult m_result { ConversionResult::NothingToConvert };
    bool m_cancelled { false };
    bool m_published { false };
};

}
