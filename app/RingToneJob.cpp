/*
 * Converts the source between two marks into a ring tone, written to a hidden partial file beside
 * the target and renamed to the target on publish. The constructor opens the media and picks the
 * bitrates. run converts, checking for a stop request and reporting progress and the start of a
 * second pass through hooks. cancel and publish join the run first, and the destructor removes the
 * partial file unless it was published.
 */
#include "app/RingToneJob.h"

#include "app/MarkSpans.h"
#include "app/SafeFiles.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"

namespace tonaro {

RingToneJob::RingToneJob(std::u16string_view source, std::u16string_view target, int32_t start, int32_t finish)
    : m_target(pelmo::expand(target))
    , m_partial(partial_path_for(target))
    , m_start(start)
    , m_finish(finish)
    , m_media(open_media(source))
{
    // Without media the bitrates keep their initial values, and has_room answers true.
    if (m_media) {
        m_source_bitrate = m_media->control().bitrate();
        m_target_bitrate = ConversionJob::output_bitrate(m_media.get());
    }
}

RingToneJob::~RingToneJob()
{
    // The run is stopped and joined first, so nothing still writes the partial file when it is
    // deleted.
    request_stop();
    join();
    if (!m_published)
        pelmo::delete_file(m_partial);
}

bool RingToneJob::has_room() const
{
    if (!m_media)
        return true;
    const double seconds = units_to_seconds(m_media->control(), m_finish - m_start);
    return pelmo::free_space(pelmo::directory_part(m_target)) > ring_tone_bytes(seconds, m_target_bitrate);
}

void RingToneJob::run()
{
    ConversionJob job(m_media.get(), m_partial, m_start, m_finish, m_target_bitrate);
    ConversionHooks hooks;
    hooks.stop_requested = [this] { return stop_requested(); };
    hooks.progress = &m_progress;
    hooks.second_pass_begins = [this] {
        m_progress.store(0.0);
        m_second_pass.store(true);
    };
    m_result = job.run(hooks);
}

void RingToneJob::cancel()
{
    request_stop();
    join();
    m_cancelled = true;
    pelmo::delete_file(m_partial);
}

bool RingToneJob::publish(bool replace)
{
    join();
    if (!m_cancelled && m_result == ConversionResult::Made && publish_file(m_partial, m_target, replace)) {
        m_published = true;
        return true;
    }
    pelmo::log() << u"RingToneJob::publish failed result=" << static_cast<int>(m_result) << u"\n";
    pelmo::delete_file(m_partial);
    return false;
}

}
