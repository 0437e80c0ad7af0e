#include "audio/ConversionJob.h"

#include "audio/FadeFilter.h"
#include "audio/LevelFilter.h"
#include "audio/LevelScan.h"
#include "audio/MediaFile.h"
#include "audio/PcmQueue.h"
#include "audio/RingToneOutput.h"
#include "audio/TailFadeFilter.h"
#include "pelmo/system/Thread.h"

#include <algorithm>
#include <memory>

namespace tonaro {

namespace {

// Pumps in a row that neither moved the reader nor ended its data.
constexpr int max_stalled_pumps = 4;

bool stop_wanted(const ConversionHooks& hooks) { return hooks.stop_requested && hooks.stop_requested(); }

}

bool run_pass(MediaControl* control, int64_t start, int64_t finish, const ConversionHooks& hooks)
{
    int stalled = 0;
    while (!stop_wanted(hooks)) {
        if (!control || start >= finish)
            return false;
        const int64_t position = control->position();
        if (control->is_end() || position >= finish)
            return true;
        if (hooks.progress)
            hooks.progress->store(
                static_cast<double>(position - start) / (static_cast<double>(finish) - start));
        // A short pump is caught by is_end on the next round. A reader that
        // neither moves nor says it has ended (damaged data it cannot step
        // over) would keep this loop turning: after a few such rounds its
        // data counts as ended.
        control->pump(std::min<int64_t>(finish - position, ConversionJob::block_units));
        if (control->position() != position)
            stalled = 0;
        else if (++stalled >= max_stalled_pumps)
            return true;
    }
    return false;
}

ConversionJob::ConversionJob(MediaFile* media, std::u16string_view output_path, int64_t start, int64_t finish,
    int32_t bitrate)
    : m_media(media)
    , m_output_path(output_path)
    , m_start(start)
    , m_finish(finish)
    , m_bitrate(bitrate)
{
}

ConversionJob::ConversionJob(MediaFile* media, pelmo::File output, int64_t start, int64_t finish,
    int32_t bitrate)
    : m_media(media)
    , m_output(std::move(output))
    , m_start(start)
    , m_finish(finish)
    , m_bitrate(bitrate)
{
}

int32_t ConversionJob::output_bitrate(MediaType type, int channels, int bitrate, int rate, int bits)
{
    bool high;
    if (type == MediaType::MP3)
        high = (channels >= 2 && bitrate >= 128000) || (channels == 1 && bitrate >= 64001);
    else
        high = rate >= 44100 && bits >= 16;
    return high ? 64000 : 32000;
}

int32_t ConversionJob::output_bitrate(MediaFile* media)
{
    if (!media)
        return 32000;
    MediaControl& control = media->control();
    return output_bitrate(media->type(), control.channels(), control.bitrate(), control.rate(),
        control.bits());
}

bool ConversionJob::encode_in_step(LevelFilter& filter, DataSink& levelled, RingToneOutput& output,
    const ConversionHooks& hooks)
{
    connect(filter, &levelled);
    ConversionHooks second = hooks;
    second.stop_requested = [&] { return !output.ok() || stop_wanted(hooks); };
    return run_pass(&m_media->control(), m_start, m_finish, second);
}

namespace {

// Decodes and levels the second pass into a queue on a thread of its own.
class DecodeAheadThread : public pelmo::Thread {
public:
    DecodeAheadThread(MediaControl& control, int64_t start, int64_t finish, const ConversionHooks& hooks,
        PcmQueue& queue)
        : m_control(control)
        , m_start(start)
        , m_finish(finish)
        , m_hooks(hooks)
        , m_queue(queue)
    {
    }
    bool covered() const { return m_covered; }

protected:
    void run() override
    {
        ConversionHooks hooks = m_hooks;
        hooks.stop_requested = [this] { return m_queue.abandoned() || stop_wanted(m_hooks); };
        m_covered = run_pass(&m_control, m_start, m_finish, hooks);
        m_queue.finish(m_covered);
    }

private:
    MediaControl& m_control;
    int64_t m_start, m_finish;
    const ConversionHooks& m_hooks;
    PcmQueue& m_queue;
    bool m_covered { false };
};

}

bool ConversionJob::encode_decoding_ahead(LevelFilter& filter, DataSink& levelled, RingToneOutput& output,
    const ConversionHooks& hooks)
{
    // The encoder gets the very chunks, in the same order, that the plain
    // pass would push: only the thread that decodes them differs.
    PcmQueue queue(queued_chunks);
    connect(filter, &queue);
    connect(queue, &levelled);
    DecodeAheadThread decoder(m_media->control(), m_start, m_finish, hooks, queue);
    if (!decoder.start()) {
        connect(queue, nullptr);
        return encode_in_step(filter, levelled, output, hooks);
    }
    Chunk chunk;
    while (queue.take(&chunk)) {
        push(queue, chunk);
        if (!output.ok())
            queue.abandon();
    }
    decoder.join();
    connect(queue, nullptr);
    connect(filter, nullptr);
    return decoder.covered() && !queue.abandoned();
}

ConversionResult ConversionJob::run(const ConversionHooks& hooks)
{
    if (!m_media || m_start >= m_finish)
        return ConversionResult::NothingToConvert;
    MediaControl& control = m_media->control();
    DataSource& source = m_media->source();

    // First pass: only the loudest mono frame counts. With media and a
    // range, only the stop request ends it early.
    LevelScan scan(*m_media, m_start, m_finish);
    scan.set_parts(m_first_pass_parts);
    scan.set_mode(level_mode(m_format));
    const std::optional<LevelFraction> peak = scan.run(hooks);
    m_first_pass_parts_used = scan.parts_used();
    if (!peak)
        return ConversionResult::Stopped;
    const std::unique_ptr<LevelFilter> level = LevelFilter::create(level_mode(m_format));
    LevelFilter& filter = *level;
    filter.set_gain(LevelFilter::gain_for_peak(*peak));

    if (hooks.second_pass_begins)
        hooks.second_pass_begins();
    control.seek(m_start);
    m_media->reset();
    connect(source, &filter);

    // Second pass: source -> filter -> (fade in ->) (fade out ->) the
    // format's output. A failed write ends the pass as a stop request
    // would: nothing more can reach the file. Without a fade the output
    // takes the filter's very chunks.
    bool covered;
    bool written;
    {
        const std::unique_ptr<RingToneOutput> output = m_output.is_open()
            ? RingToneOutput::into(m_format, std::move(m_output), m_bitrate)
            : RingToneOutput::at(m_format, m_output_path, m_bitrate);
        TailFadeFilter fade(m_fade_out);
        FadeFilter fade_in;
        fade_in.configure(0.0, m_fade_in, true);
        DataSink* levelled = &output->input();
        if (m_fade_out > 0) {
            connect(fade, &output->input());
            levelled = &fade;
        }
        if (m_fade_in > 0) {
            connect(fade_in, levelled);
            levelled = &fade_in;
        }
        if (!output->ok())
            covered = false;
        else if (m_decode_ahead)
            covered = encode_decoding_ahead(filter, *levelled, *output, hooks);
        else
            covered = encode_in_step(filter, *levelled, *output, hooks);
        const bool complete = covered && output->ok();
        if (complete)
            fade.finish();
        connect(fade_in, nullptr);
        connect(fade, nullptr);
        connect(filter, nullptr);
        written = output->finish(complete);
    }
    connect(source, nullptr);
    if (!written)
        return ConversionResult::WriteFailed;
    return covered ? ConversionResult::Made : ConversionResult::Stopped;
}

}
