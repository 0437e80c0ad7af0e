/*
 * Opens the source when constructed and works out both bitrates. run() on the worker thread
 * converts into a new hidden file beside the target, then marks the job done and calls the notice.
 * The user-interface thread then either cancels or publishes. Both first join the worker, and
 * every path that does not publish, the destructor included, deletes the partial file.
 */
#include "app/ringtone/RingToneJob.h"

#include "app/marking/MarkSpans.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/SafeFile.h"

namespace tonaro {

RingToneJob::RingToneJob(std::u16string_view source, std::u16string_view target, int64_t start,
    int64_t finish)
    : m_target(pelmo::expand(target))
    , m_start(start)
    , m_finish(finish)
    , m_media(open_media(source))
{
    // Without media, the bitrates keep their 32000 defaults and run_job ends with
    // NothingToConvert.
    if (m_media) {
        m_source_bitrate = m_media->control().bitrate();
        m_target_bitrate = ConversionJob::output_bitrate(m_media.get());
    }
}

RingToneJob::~RingToneJob()
{
    // The stop is asked for before joining, so a conversion still running quits at its next stop
    // check instead of finishing.
    request_stop();
    join();
    remove_partial();
}

void RingToneJob::remove_partial()
{
    // Once published, the written file has taken the target's name and must not be deleted.
    if (!m_partial.empty() && !m_published)
        pelmo::delete_file(m_partial);
}

bool RingToneJob::has_room() const
{
    if (!m_media)
        return true;
    // The marked range, in source units, becomes seconds, and the estimated ring tone size must be
    // strictly less than the free space.
    const double seconds = units_to_seconds(m_media->control(), m_finish - m_start);
    return pelmo::free_space(pelmo::directory_part(m_target)) > ring_tone_bytes(seconds, m_target_bitrate);
}

void RingToneJob::run()
{
    run_job();
    // Done is stored before the notice runs, so anything the notice triggers already sees
    // is_done() as true.
    m_done.store(true);
    if (m_done_notice)
        m_done_notice();
}

void RingToneJob::run_job()
{
    if (!m_media) {
        m_result = ConversionResult::NothingToConvert;
        return;
    }
    // A new hidden file of our own beside the target (never a link that
    // was planted there), written by the job and published when complete.
    {
        pelmo::File file;
        const auto created = pelmo::create_temporary_beside(m_target, file);
        if (!created) {
            pelmo::log() << u"RingToneJob::run cannot create a file beside " << m_target << u" error="
                         << file.last_error() << u"\n";
            m_result = ConversionResult::WriteFailed;
            return;
        }
        m_partial = *created;
    }
    ConversionJob job(m_media.get(), m_partial, m_start, m_finish, m_target_bitrate);
    job.set_fade_out(m_fade_out);
    job.set_fade_in(m_fade_in);
    ConversionHooks hooks;
    hooks.stop_requested = [this] { return stop_requested(); };
    hooks.progress = &m_progress;
    // Progress starts again at 0 for the second pass, so progress() runs from 0 to 1 once per
    // pass.
    hooks.second_pass_begins = [this] {
        m_progress.store(0.0);
        m_second_pass.store(true);
    };
    m_result = job.run(hooks);
}

void RingToneJob::cancel()
{
    // A job that has already ended keeps its result.
    if (m_done.load()) {
        // Here m_cancelled stays false and the partial file is kept, so publish() can still use
        // the finished result.
        join();
        return;
    }
    request_stop();
    join();
    m_cancelled = true;
    remove_partial();
}

bool RingToneJob::publish(bool replace)
{
    join();
    // A cancelled job, or any result other than Made, publishes nothing.
    if (!m_cancelled && m_result == ConversionResult::Made) {
        int error = 0;
        const pelmo::Published published = pelmo::publish_file(m_partial, m_target,
            replace ? pelmo::Publish::Replace : pelmo::Publish::NeverReplace, &error);
        if (published == pelmo::Published::Done) {
            m_published = true;
            return true;
        }
        pelmo::log() << u"RingToneJob::publish " << m_target << u" failed: " << static_cast<int>(published)
                     << u" error=" << error << u"\n";
    } else {
        pelmo::log() << u"RingToneJob::publish nothing made, result=" << static_cast<int>(m_result) << u"\n";
    }
    remove_partial();
    return false;
}

}
