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
#include <cstdio>
#include <memory>

namespace tonaro {

bool run_pass(MediaControl* control, int64_t start, int64_t finish, const ConversionHooks& hooks)
{
    return RangePump(control, hooks).run(start, finish) == PumpEnd::Covered;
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

PumpEnd ConversionJob::encode_in_step(LevelFilter& filter, DataSink& levelled, const ConversionHooks& hooks)
{
    connect(filter, &levelled);
    RangePump pump(&m_media->control(), hooks);
    const PumpEnd end = pump.run(m_start, m_finish);
    m_source_ended_at = pump.ended_at();
    return end;
}

namespace {

// Decodes and levels the second pass into a queue on a thread of its own.
// The encoder's side abandons the queue when the chain behind it refuses a
// chunk; the queue then refuses this thread's next chunk, which ends its
// pump.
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
    PumpEnd end() const { return m_end; }
    int64_t ended_at() const { return m_ended_at; }

protected:
    void run() override
    {
        PumpHooks hooks = m_hooks;
        hooks.stop_requested = [this] { return m_queue.abandoned() || stop_wanted(m_hooks); };
        RangePump pump(&m_control, hooks);
        m_end = pump.run(m_start, m_finish);
        m_ended_at = pump.ended_at();
        m_queue.finish(m_end == PumpEnd::Covered);
    }

private:
    MediaControl& m_control;
    int64_t m_start, m_finish;
    const ConversionHooks& m_hooks;
    PcmQueue& m_queue;
    PumpEnd m_end { PumpEnd::Stopped };
    int64_t m_ended_at { 0 };
};

}

PumpEnd ConversionJob::encode_decoding_ahead(LevelFilter& filter, DataSink& levelled,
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
        return encode_in_step(filter, levelled, hooks);
    }
    Chunk chunk;
    bool refused = false;
    while (queue.take(&chunk)) {
        if (push(queue, chunk) != Flow::Ok) {
            refused = true;
            queue.abandon();
        }
    }
    decoder.join();
    connect(queue, nullptr);
    connect(filter, nullptr);
    m_source_ended_at = decoder.ended_at();
    return refused ? PumpEnd::Refused : decoder.end();
}

double ConversionJob::source_ended_seconds() const
{
    return m_media ? units_to_seconds(m_media->control(), m_source_ended_at) : 0.0;
}

std::string ConversionJob::source_ended_clock() const
{
    const auto seconds = static_cast<long long>(std::max(source_ended_seconds(), 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

ConversionResult ConversionJob::run(const ConversionHooks& hooks)
{
    if (!m_media || m_start >= m_finish)
        return ConversionResult::NothingToConvert;
    MediaControl& control = m_media->control();
    DataSource& source = m_media->source();

    // First pass: only the loudest mono frame counts. With media and a
    // range, only the stop request or a source that ends before the range
    // does ends it early.
    LevelScan scan(*m_media, m_start, m_finish);
    scan.set_parts(m_first_pass_parts);
    scan.set_mode(level_mode(m_format));
    const std::optional<LevelFraction> peak = scan.run(hooks);
    m_first_pass_parts_used = scan.parts_used();
    if (!peak) {
        m_source_ended_at = scan.ended_at();
        return scan.end() == PumpEnd::SourceEnded ? ConversionResult::SourceEnded : ConversionResult::Stopped;
    }
    const std::unique_ptr<LevelFilter> level = LevelFilter::create(level_mode(m_format));
    LevelFilter& filter = *level;
    filter.set_gain(LevelFilter::gain_for_peak(*peak));

    if (hooks.second_pass_begins)
        hooks.second_pass_begins();
    control.seek(m_start);
    m_media->reset();
    connect(source, &filter);

    // Second pass: source -> filter -> (fade in ->) (fade out ->) the
    // format's output. A
    // failed write makes the output refuse its chunk, and the refusal
    // travels back up the chain to the reader's pump, which ends the pass
    // at once. Without a fade the output takes the filter's very chunks.
    PumpEnd end = PumpEnd::Refused;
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
        if (output->ok())
            end = m_decode_ahead ? encode_decoding_ahead(filter, *levelled, hooks)
                                 : encode_in_step(filter, *levelled, hooks);
        const bool complete = end == PumpEnd::Covered && output->ok();
        if (complete)
            fade.finish();
        connect(fade_in, nullptr);
        connect(fade, nullptr);
        connect(filter, nullptr);
        written = output->finish(complete);
    }
    connect(source, nullptr);
    if (!written || end == PumpEnd::Refused)
        return ConversionResult::WriteFailed;
    if (end == PumpEnd::SourceEnded)
        return ConversionResult::SourceEnded;
    return end == PumpEnd::Covered ? ConversionResult::Made : ConversionResult::Stopped;
}

}
