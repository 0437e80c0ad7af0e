/*
 * Makes one ring tone on the job's worker thread. The constructor opens the source, then run()
 * creates a hidden file beside the target and hands that open file to a ConversionJob, whose hooks
 * feed the progress, pass and gate state. The caller's thread reads that state through atomics.
 * publish() or cancel() then decides whether the hidden file takes the target's name or is
 * removed. The destructor removes it too unless it was published. The pass gate is one function
 * for the whole process, kept behind a mutex.
 */
#include "audio/RingToneJob.h"

#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/SafeFile.h"

#include <algorithm>
#include <mutex>

namespace tonaro {

namespace {

// Bits per second a ring tone of the format takes at most: the MP3's own
// bitrate; Ogg Vorbis at quality 5 stays well under 256 kbit/s for stereo;
// the M4R's 128 kbit/s with its container.
double bits_per_second(RingToneFormat format, int32_t mp3_bitrate)
{
    switch (format) {
    case RingToneFormat::OggVorbis:
        return 256000;
    case RingToneFormat::M4R:
        return 160000;
    case RingToneFormat::MP3:
        break;
    }
    return mp3_bitrate;
}

}

// Example: "Bell.mp3" gives "Bell.ogg"; if that file exists, it tries "Bell_001.ogg", then
// "Bell_002.ogg", and so on up to "_999".
std::u16string ogg_rendition_path(std::u16string_view ring_tone)
{
    const std::u16string expanded = pelmo::expand(ring_tone);
    std::u16string stem = expanded;
    const size_t dot = stem.find_last_of(u'.');
    const size_t separator = stem.find_last_of(u"/\\");
    if (dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator))
        stem.resize(dot);
    std::u16string candidate = stem + u".ogg";
    for (int i = 1; i <= 999 && pelmo::FileInfo(candidate).exists(); ++i) {
        // The three digits are hundreds, tens and units, so i = 42 gives "_042".
        char16_t number[8]
            = { u'_', char16_t(u'0' + i / 100), char16_t(u'0' + i / 10 % 10), char16_t(u'0' + i % 10), 0 };
        candidate = stem + number + u".ogg";
    }
    return candidate;
}

RingToneJob::RingToneJob(std::u16string_view source, std::u16string_view target, int64_t start,
    int64_t finish, RingToneFormat format)
    : RingToneJob(std::unique_ptr<MediaFile>(), target, start, finish, format)
{
    // If the open fails, m_media stays null and the bitrates keep their 32000 defaults, so run_job
    // ends with NothingToConvert and keeps the problem recorded here.
    pelmo::Result<std::unique_ptr<MediaFile>> opened = open_media_with_reason(source);
    if (!opened.ok()) {
        m_problem = RingToneProblem::SourceUnreadable;
        m_failure = opened.failure;
        pelmo::log() << u"RingToneJob " << source << u" does not open: " << m_failure.text << u"\n";
        return;
    }
    m_media = std::move(opened.value);
    m_source_bitrate = m_media->control().bitrate();
    m_target_bitrate = ConversionJob::output_bitrate(m_media.get());
}

RingToneJob::RingToneJob(std::unique_ptr<MediaFile> media, std::u16string_view target, int64_t start,
    int64_t finish, RingToneFormat format)
    : m_target(pelmo::expand(target))
    , m_start(start)
    , m_finish(finish)
    , m_format(format)
    , m_media(std::move(media))
{
    if (m_media) {
        m_source_bitrate = m_media->control().bitrate();
        m_target_bitrate = ConversionJob::output_bitrate(m_media.get());
    }
}

RingToneJob::~RingToneJob()
{
    // The worker must be stopped and joined before the hidden file is deleted, so that nothing is
    // still writing to it.
    request_stop();
    join();
    remove_partial();
}

void RingToneJob::set_bitrate(int32_t bitrate)
{
    // A bitrate of 0 or less goes back to the one decided by the source; without media, the
    // previous value stays.
    if (bitrate > 0)
        m_target_bitrate = bitrate;
    else if (m_media)
        m_target_bitrate = ConversionJob::output_bitrate(m_media.get());
}

void RingToneJob::remove_partial()
{
    // A published file now has the target's name, so it is never deleted here.
    if (!m_partial.empty() && !m_published)
        pelmo::delete_file(m_partial);
}

double RingToneJob::seconds() const
{
    if (!m_media || m_finish <= m_start)
        return 0;
    return units_to_seconds(m_media->control(), m_finish - m_start);
}

bool RingToneJob::has_room() const
{
    if (!m_media)
        return true;
    // One second more covers the encoder's delay, padding and last frame.
    const double bytes = (seconds() + 1.0) * bits_per_second(m_format, m_target_bitrate) / 8.0;
    // Example: 10 s of MP3 at 32000 bit/s needs (10 + 1) × 32000 / 8 = 44000 bytes, and the free
    // space must exceed that.
    return pelmo::free_space(pelmo::directory_part(m_target)) > bytes;
}

namespace {

std::mutex g_pass_gate_lock;
RingToneJob::PassGate g_pass_gate;

// The gate is copied under the lock and called outside it. A gate that blocks until a cancel then
// holds no lock, and set_pass_gate from another thread does not wait on it.
void hold_at_pass_gate(RingToneJob& job, int pass)
{
    RingToneJob::PassGate gate;
    {
        std::lock_guard<std::mutex> hold(g_pass_gate_lock);
        gate = g_pass_gate;
    }
    if (gate)
        gate(job, pass);
}

}

void RingToneJob::set_pass_gate(PassGate gate)
{
    std::lock_guard<std::mutex> hold(g_pass_gate_lock);
    g_pass_gate = std::move(gate);
}

void RingToneJob::run()
{
    run_job();
    // m_done is set only after run_job has stored every result, so is_done() means the result is
    // final.
    m_done.store(true);
    if (m_done_notice)
        m_done_notice();
}

void RingToneJob::run_job()
{
    if (!m_media) {
        m_result = ConversionResult::NothingToConvert;
        if (m_problem == RingToneProblem::None)
            m_problem = RingToneProblem::SourceUnreadable;
        return;
    }
    // A new hidden file of our own beside the target (never a link that
    // was planted there), written through the descriptor that created it.
    pelmo::File file;
    const auto created = pelmo::create_temporary_beside(m_target, file);
    if (!created) {
        m_failure = pelmo::Failure::from_errno(file.last_error());
        pelmo::log() << u"RingToneJob::run cannot create a file beside " << m_target << u" error="
                     << file.last_error() << u"\n";
        m_result = ConversionResult::WriteFailed;
        m_problem = RingToneProblem::CannotCreate;
        return;
    }
    // The path is recorded before the notice and before any writing, so cancel, publish and the
    // destructor can always remove the file.
    m_partial = *created;
    if (m_created_notice)
        m_created_notice(m_partial);
    ConversionJob job(m_media.get(), std::move(file), m_start, m_finish, m_target_bitrate);
    job.set_format(m_format);
    job.set_fade_out(m_fade_out);
    job.set_fade_in(m_fade_in);
    job.set_first_pass_parts(m_first_pass_parts);
    ConversionHooks hooks;
    hooks.stop_requested = [this] {
        // fetch_add returns the earlier count, so the gate opens at the second stop check of a
        // pass, after its first block, and only once per pass, because the count is reset when the
        // second pass begins.
        if (m_pass_checks.fetch_add(1) == 1)
            hold_at_pass_gate(*this, m_second_pass.load() ? 2 : 1);
        return stop_requested();
    };
    hooks.progress = &m_progress;
    hooks.second_pass_begins = [this] {
        // Progress starts again from 0 for the second pass.
        m_progress.store(0.0);
        m_pass_checks.store(0);
        m_second_pass.store(true);
    };
    m_result = job.run(hooks);
    if (m_result == ConversionResult::SourceEnded)
        m_source_ended_clock = job.source_ended_clock();
    // Any result other than Made counts as a conversion problem; on Made, m_problem stays None.
    if (m_result != ConversionResult::Made)
        m_problem = RingToneProblem::Conversion;
}

void RingToneJob::cancel()
{
    // A job that has already ended keeps its result.
    if (m_done.load()) {
        join();
        return;
    }
    request_stop();
    join();
    m_cancelled = true;
    remove_partial();
}

void RingToneJob::set_target(std::u16string_view target) { m_target = pelmo::expand(target); }

bool RingToneJob::publish(bool replace)
{
    // Joining first makes m_result final before it is read.
    join();
    if (!m_cancelled && m_result == ConversionResult::Made) {
        const pelmo::PublishResult published = pelmo::publish_file(m_partial, m_target,
            replace ? pelmo::Publish::Replace : pelmo::Publish::NeverReplace);
        if (published.done()) {
            m_published = true;
            m_problem = RingToneProblem::None;
            return true;
        }
        m_failure = published.failure;
        pelmo::log() << u"RingToneJob::publish " << m_target << u" failed: "
                     << static_cast<int>(published.status) << u" " << m_failure.text << u"\n";
        // After TargetExists the hidden file is kept, so set_target() and another publish() can
        // try a different name.
        if (published.status == pelmo::Published::TargetExists) {
            m_problem = RingToneProblem::TargetExists;
            return false;
        }
        m_problem = RingToneProblem::CannotPublish;
    } else {
        pelmo::log() << u"RingToneJob::publish nothing made, result=" << static_cast<int>(m_result) << u"\n";
    }
    remove_partial();
    return false;
}

}
