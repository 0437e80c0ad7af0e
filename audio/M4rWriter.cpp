/*
 * Turns pushed 16-bit PCM chunks into an AAC stream inside an MPEG-4 file, all through libav. The
 * first accepted chunk fixes the channels and rate, and start builds everything for them: the
 * encoder, the muxer with its header, the custom I/O into the writer's file, the resampler and the
 * queue. Each chunk then goes through queue_samples, which resamples it into a planar float FIFO.
 * encode_queued cuts that FIFO into encoder frames, and write_packets hands the resulting packets
 * to the muxer. finish flushes the resampler, encodes the short tail, drains the encoder, writes
 * the trailer and flushes the I/O before freeing the Encoder and closing the file. Every failure
 * passes through fail, which leaves m_ok false so that later work is skipped.
 */
#include "audio/M4rWriter.h"

#include "audio/libav/LibavLog.h"
#include "pelmo/system/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace tonaro {

namespace {

// The buffer between the muxer and Encoder::write and seek. Once avio_alloc_context owns it, it is
// freed through io->buffer and not through the pointer that was allocated.
constexpr int io_buffer_size = 64 * 1024;

// The rates of MPEG-4 audio (ISO/IEC 14496-3, sampling frequency index),
// which libavcodec's AAC encoder takes, from the lowest.
constexpr int aac_rates[]
    = { 7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000 };

}

// The libav objects of one file, and the file they write to.
struct M4rWriter::Encoder {
    // Points at the writer's m_file. The writer resets its Encoder before it closes the file, so
    // this pointer never outlives the file.
    pelmo::File* file { nullptr };
    // Sticky: after one short write, every later write is refused too, and finish checks this flag
    // after the last flush.
    bool write_failed { false };
    AVCodecContext* codec { nullptr };
    AVFormatContext* format { nullptr };
    AVIOContext* io { nullptr };
    AVStream* stream { nullptr };
    SwrContext* resampler { nullptr };
    AVAudioFifo* queue { nullptr };
    AVFrame* frame { nullptr };
    AVPacket* packet { nullptr };
    bool header_written { false };
    // The timestamp of the next frame, counted in output-rate samples (the codec time base is
    // 1/output rate).
    int64_t next_pts { 0 };
    // Resampler output scratch, one plane per channel (on_data allows at most two). The planes
    // only ever grow and are kept across chunks.
    std::vector<float> converted[2];

    // pb is cleared before avformat_free_context, so the I/O context is released only once, by the
    // branch below, together with its current buffer.
    ~Encoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (queue)
            av_audio_fifo_free(queue);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        if (format) {
            format->pb = nullptr;
            avformat_free_context(format);
        }
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // The muxer's output, into the file it was given.
    static int write(void* opaque, uint8_t* bytes, int count)
    {
        auto* self = static_cast<Encoder*>(opaque);
        // A count of zero or less writes zero bytes. A short write returns EIO, so the muxer sees
        // the failure.
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        if (self->write_failed || self->file->write(bytes, n) != n) {
            self->write_failed = true;
            return AVERROR(EIO);
        }
        return count;
    }

    // The muxer goes back to fill in sizes and offsets when it ends.
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<Encoder*>(opaque);
        pelmo::File& file = *self->file;
        // AVSEEK_SIZE asks for the file's size only; the position does not move.
        if (whence & AVSEEK_SIZE)
            return static_cast<int64_t>(file.size());
        int64_t target;
        // AVSEEK_FORCE is only a hint and is masked off. For example, SEEK_CUR with offset -8 at
        // position 100 targets 92.
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<int64_t>(file.tell()) + offset;
            break;
        case SEEK_END:
            target = static_cast<int64_t>(file.size()) + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // pelmo::File seeks take a 32-bit offset, so targets outside 0..UINT32_MAX are refused and
        // never truncated. On success the new absolute position is returned, as avio expects.
        if (target < 0 || target > UINT32_MAX)
            return AVERROR(EINVAL);
        if (!file.seek(static_cast<uint32_t>(target)))
            return AVERROR(EIO);
        return target;
    }
};

// When the file is not open, the writer starts out failed: on_data refuses every chunk, and
// nothing is logged, because fail never ran.
M4rWriter::M4rWriter(pelmo::File file, int bitrate)
    : m_file(std::move(file))
    , m_bitrate(bitrate)
{
    m_ok = m_file.is_open();
}

// finish is idempotent through m_finished, so destroying a writer that was already finished does
// nothing more.
M4rWriter::~M4rWriter() { finish(); }

// Returns the first table entry that is at least rate. For example, 22050 gives 22050, 44000 gives
// 44100, 5000 gives 7350, and 100000 falls through to 96000.
int M4rWriter::aac_rate_for(int rate)
{
    for (int candidate : aac_rates) {
        if (candidate >= rate)
            return candidate;
    }
    return aac_rates[std::size(aac_rates) - 1];
}

void M4rWriter::fail(const char16_t* where, int error)
{
    // Only the first failure is logged; every later fail just keeps m_ok false.
    if (m_ok)
        pelmo::log() << u"M4rWriter::" << where << u" " << libav_error_text(error) << u" file error="
                     << m_file.last_error() << u"\n";
    m_ok = false;
}

bool M4rWriter::start(int channels, int rate)
{
    route_libav_log();
    // The Encoder exists before any step can fail, so finish and the destructor free whatever part
    // of it was built.
    m_encoder = std::make_unique<Encoder>();
    Encoder& e = *m_encoder;
    e.file = &m_file;
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac) {
        fail(u"start no AAC encoder", AVERROR_ENCODER_NOT_FOUND);
        return false;
    }
    m_output_rate = aac_rate_for(rate);
    e.codec = avcodec_alloc_context3(aac);
    if (!e.codec) {
        fail(u"start", AVERROR(ENOMEM));
        return false;
    }
    e.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.codec->sample_rate = m_output_rate;
    // The default layout for the count: 1 gives mono, 2 gives stereo. The resampler's source
    // layout below is built the same way.
    av_channel_layout_default(&e.codec->ch_layout, channels);
    e.codec->bit_rate = m_bitrate;
    e.codec->profile = FF_PROFILE_AAC_LOW;
    e.codec->time_base = AVRational { 1, m_output_rate };
    // The MPEG-4 container keeps the decoder configuration in its sample
    // description; the same PCM always gives the same bytes.
    e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    // The constant-quantizer coder: the default two-loop search lets the
    // first frames of a plain tone overshoot by up to 2.5 dB, which clips
    // a ring tone levelled to three quarters of full scale.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    int result = avcodec_open2(e.codec, aac, &options);
    av_dict_free(&options);
    if (result < 0) {
        fail(u"start avcodec_open2", result);
        return false;
    }

    // The muxer writes through the custom I/O below; it needs seek to go back to its boxes when
    // the trailer is written.
    result = avformat_alloc_output_context2(&e.format, nullptr, "ipod", nullptr);
    if (result < 0 || !e.format) {
        fail(u"start no ipod muxer", result);
        return false;
    }
    // If av_malloc succeeds but avio_alloc_context fails, the buffer is freed here. Once the
    // context exists, it holds the buffer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    if (buffer)
        e.io = avio_alloc_context(buffer, io_buffer_size, 1, &e, nullptr, &Encoder::write, &Encoder::seek);
    if (!e.io) {
        av_free(buffer);
        fail(u"start", AVERROR(ENOMEM));
        return false;
    }
    e.format->pb = e.io;
    // AVFMT_FLAG_CUSTOM_IO marks pb as the caller's; the Encoder destructor frees it.
    e.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    e.stream = avformat_new_stream(e.format, nullptr);
    if (!e.stream || (result = avcodec_parameters_from_context(e.stream->codecpar, e.codec)) < 0) {
        fail(u"start stream", e.stream ? result : AVERROR(ENOMEM));
        return false;
    }
    e.stream->time_base = e.codec->time_base;
    result = avformat_write_header(e.format, nullptr);
    if (result < 0) {
        fail(u"start header", result);
        return false;
    }
    e.header_written = true;

    // Interleaved 16-bit in, the encoder's planar float (and rate) out.
    AVChannelLayout source_layout;
    av_channel_layout_default(&source_layout, channels);
    // Converts interleaved S16 at the source rate into planar float at the encoder's rate, with
    // the same channel count.
    result = swr_alloc_set_opts2(&e.resampler, &e.codec->ch_layout, AV_SAMPLE_FMT_FLTP, m_output_rate,
        &source_layout, AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    av_channel_layout_uninit(&source_layout);
    if (result < 0 || (result = swr_init(e.resampler)) < 0) {
        fail(u"start resampler", result);
        return false;
    }
    // Room for two encoder frames to begin with. av_audio_fifo_write grows the FIFO when a chunk
    // needs more.
    e.queue = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, e.codec->frame_size * 2);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.queue || !e.frame || !e.packet) {
        fail(u"start", AVERROR(ENOMEM));
        return false;
    }
    // Set only once every step has succeeded; on_data compares each later chunk against these
    // values.
    m_channels = channels;
    m_rate = rate;
    return true;
}

bool M4rWriter::queue_samples(const uint8_t* pcm, int frames)
{
    Encoder& e = *m_encoder;
    // An upper bound on the output for frames of input plus whatever the resampler still holds.
    // With 0 frames, that is only what it holds, for the flush.
    const int room = swr_get_out_samples(e.resampler, frames);
    if (room < 0) {
        fail(u"queue_samples", room);
        return false;
    }
    float* planes[2] = {};
    for (int c = 0; c < m_channels; ++c) {
        // Sized one past room, so every plane has storage even when room is 0.
        if (e.converted[c].size() < static_cast<size_t>(room) + 1)
            e.converted[c].resize(static_cast<size_t>(room) + 1);
        planes[c] = e.converted[c].data();
    }
    const uint8_t* input[1] = { pcm };
    // A null input with 0 frames makes swr_convert flush its buffered samples.
    const int made
        = swr_convert(e.resampler, reinterpret_cast<uint8_t**>(planes), room, pcm ? input : nullptr, frames);
    if (made < 0) {
        fail(u"queue_samples swr_convert", made);
        return false;
    }
    if (made > 0 && av_audio_fifo_write(e.queue, reinterpret_cast<void**>(planes), made) < made) {
        fail(u"queue_samples", AVERROR(ENOMEM));
        return false;
    }
    return true;
}

bool M4rWriter::write_packets()
{
    Encoder& e = *m_encoder;
    for (;;) {
        // Takes every ready packet. EAGAIN means the encoder wants more input; EOF comes after a
        // drain.
        int result = avcodec_receive_packet(e.codec, e.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            fail(u"write_packets encoder", result);
            return false;
        }
        // Writing the header may change the stream's time base, so packets are rescaled from the
        // codec's 1/output-rate base.
        av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
        e.packet->stream_index = e.stream->index;
        result = av_interleaved_write_frame(e.format, e.packet);
        if (result < 0) {
            fail(u"write_packets muxer", result);
            return false;
        }
    }
}

bool M4rWriter::encode_queued(bool end)
{
    Encoder& e = *m_encoder;
    const int frame_size = e.codec->frame_size;
    // Whether the encoder accepts a last frame shorter than frame_size; if it does not, the tail
    // is padded below.
    const bool small_last = (e.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // Without end, only whole frames leave the queue. For example, with frame_size 1024 and 2500
    // samples queued, two frames go and 452 wait. With end, those 452 go as a last frame, either
    // short or padded with 572 samples of silence.
    while (av_audio_fifo_size(e.queue) >= frame_size || (end && av_audio_fifo_size(e.queue) > 0)) {
        const int available = std::min(av_audio_fifo_size(e.queue), frame_size);
        av_frame_unref(e.frame);
        e.frame->nb_samples = small_last ? available : frame_size;
        e.frame->format = AV_SAMPLE_FMT_FLTP;
        e.frame->sample_rate = m_output_rate;
        int result = av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (result >= 0)
            result = av_frame_get_buffer(e.frame, 0);
        if (result < 0) {
            fail(u"encode_queued frame", result);
            return false;
        }
        // Silence fills the part of a padded tail frame that the queue cannot supply.
        if (available < e.frame->nb_samples)
            av_samples_set_silence(e.frame->extended_data, available, e.frame->nb_samples - available,
                m_channels, AV_SAMPLE_FMT_FLTP);
        if (av_audio_fifo_read(e.queue, reinterpret_cast<void**>(e.frame->extended_data), available)
            < available) {
            fail(u"encode_queued", AVERROR(EIO));
            return false;
        }
        // The pts advances by the real samples only, not by the padding.
        e.frame->pts = e.next_pts;
        e.next_pts += available;
        result = avcodec_send_frame(e.codec, e.frame);
        if (result < 0) {
            fail(u"encode_queued send", result);
            return false;
        }
        if (!write_packets())
            return false;
    }
    if (end) {
        // A null frame starts draining. AVERROR_EOF means draining had already begun, which is
        // tolerated.
        const int result = avcodec_send_frame(e.codec, nullptr);
        if (result < 0 && result != AVERROR_EOF) {
            fail(u"encode_queued drain", result);
            return false;
        }
        return write_packets();
    }
    return true;
}

Flow M4rWriter::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    // Nothing to do after a failure, after finish, or for an empty chunk; the answer still
    // reflects m_ok.
    if (!m_ok || m_finished || chunk.empty())
        return m_ok ? Flow::Ok : Flow::Error;
    if (!m_encoder) {
        // The first chunk fixes the format: 16-bit, mono or stereo, at a positive rate.
        if (chunk.bits != 16 || chunk.channels < 1 || chunk.channels > 2 || chunk.rate <= 0) {
            fail(u"on_data format", AVERROR(EINVAL));
            return m_ok ? Flow::Ok : Flow::Error;
        }
        if (!start(chunk.channels, chunk.rate))
            return m_ok ? Flow::Ok : Flow::Error;
    }
    // Every later chunk must match the first one exactly.
    if (chunk.bits != 16 || chunk.channels != m_channels || chunk.rate != m_rate) {
        fail(u"on_data the format changed", AVERROR(EINVAL));
        return m_ok ? Flow::Ok : Flow::Error;
    }
    const int32_t frames = chunk.frames();
    if (frames <= 0)
        return m_ok ? Flow::Ok : Flow::Error;
    // m_frames counts source frames, and only when both the queueing and the encoding succeeded.
    if (queue_samples(chunk.data(), frames) && encode_queued(false))
        m_frames += frames;
    return m_ok ? Flow::Ok : Flow::Error;
}

bool M4rWriter::finish()
{
    pelmo::ScopedLock guard(lock());
    // A second call only repeats the first call's result.
    if (m_finished)
        return m_ok;
    m_finished = true;
    // A writer that never received PCM has no Encoder. Nothing is written, and it still counts as
    // ok.
    if (m_ok && m_encoder) {
        Encoder& e = *m_encoder;
        // The resampler's held samples are flushed before the tail is encoded. The trailer is
        // written only when both steps succeed, since the muxer seeks back here to fill in its
        // sizes.
        if (queue_samples(nullptr, 0) && encode_queued(true)) {
            const int result = av_write_trailer(e.format);
            if (result < 0)
                fail(u"finish trailer", result);
        }
        if (m_ok) {
            // Pushes what is still buffered through Encoder::write, before the error checks look
            // at the result.
            avio_flush(e.io);
            if (e.write_failed || e.io->error < 0)
                fail(u"finish", e.io->error < 0 ? e.io->error : AVERROR(EIO));
        }
    }
    // The Encoder goes before the file closes, because Encoder::file points at m_file.
    m_encoder.reset();
    m_file.close();
    return m_ok;
}

}
