/*
 * Feeds interleaved 16-bit PCM to libvorbis as per-channel floats, passes each analysed block
 * through the bitrate manager into an Ogg stream, and writes every completed page to the file at
 * once. The encoder is built by the first non-empty chunk, whose channel count and rate every
 * later chunk must match. m_ok turns false at the first failure and stops every later write.
 * finish, run once, tells libvorbis the input has ended, writes the remaining pages, frees the
 * encoder and closes the file.
 */
#include "audio/OggVorbisWriter.h"

#include "audio/LibvorbisFunctions.h"
#include "pelmo/system/Log.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace tonaro {

// libvorbis's state, in the order it is set up (and torn down in reverse).
struct OggVorbisWriter::Encoder {
    explicit Encoder(const LibvorbisFunctions& functions)
        : vorbis(functions)
    {
    }
    const LibvorbisFunctions& vorbis;
    vorbis_info info {};
    vorbis_comment comment {};
    vorbis_dsp_state dsp {};
    vorbis_block block {};
    ogg_stream_state stream {};
    // The ready flags let the destructor clear only what start managed to set up, so a failure
    // part way through start clears nothing that was never initialised.
    bool info_ready { false };
    bool dsp_ready { false };
    bool stream_ready { false };

    ~Encoder()
    {
        if (stream_ready)
            ogg_stream_clear(&stream);
        if (dsp_ready) {
            vorbis.block_clear(&block);
            vorbis.dsp_clear(&dsp);
        }
        if (info_ready) {
            vorbis.comment_clear(&comment);
            vorbis.info_clear(&info);
        }
    }
};

OggVorbisWriter::OggVorbisWriter(pelmo::File file, float quality)
    : m_file(std::move(file))
    , m_quality(quality)
{
    // A file that is not open fails the writer from the start: on_data refuses every chunk and
    // finish returns false.
    m_ok = m_file.is_open();
}

// Destruction ends the stream as finish does; if finish already ran, this call returns at once.
OggVorbisWriter::~OggVorbisWriter() { finish(); }

bool OggVorbisWriter::start(int channels, int rate)
{
    const LibvorbisFunctions* vorbis = libvorbis_functions();
    if (!vorbis)
        return false;
    m_encoder = std::make_unique<Encoder>(*vorbis);
    Encoder& e = *m_encoder;
    vorbis->info_init(&e.info);
    vorbis->comment_init(&e.comment);
    // Set straight after the init calls, so the destructor clears info and comment even when the
    // setup below fails.
    e.info_ready = true;
    // Set up in two steps rather than with vorbis_encode_init_vbr, which
    // clears the info itself on failure by the name Tremor shares.
    int set_up = vorbis_encode_setup_vbr(&e.info, channels, rate, m_quality);
    if (set_up == 0)
        set_up = vorbis_encode_setup_init(&e.info);
    if (set_up != 0) {
        pelmo::log() << u"OggVorbisWriter::start channels=" << channels << u" rate=" << rate << u" error="
                     << set_up << u"\n";
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "Tonaro");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0)
        return false;
    vorbis->block_init(&e.dsp, &e.block);
    e.dsp_ready = true;
    ogg_stream_init(&e.stream, serial_number);
    e.stream_ready = true;

    // The three header packets; the identification header alone on the
    // first page, as the Vorbis I specification requires, the comment and
    // setup headers on the pages after it, before any audio.
    ogg_packet identification, comment, setup;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &identification, &comment, &setup);
    ogg_stream_packetin(&e.stream, &identification);
    ogg_stream_packetin(&e.stream, &comment);
    ogg_stream_packetin(&e.stream, &setup);
    ogg_page page;
    // m_ok in the condition stops the header writes at the first failed page.
    while (m_ok && ogg_stream_flush(&e.stream, &page) != 0)
        write_page(page.header, page.header_len, page.body, page.body_len);
    m_channels = channels;
    m_rate = rate;
    return m_ok;
}

void OggVorbisWriter::write_page(const uint8_t* header, long header_length, const uint8_t* body,
    long body_length)
{
    if (!m_ok)
        return;
    const size_t head = static_cast<size_t>(header_length), rest = static_cast<size_t>(body_length);
    // A short write of either the header or the body counts as failure.
    m_ok = m_file.write(header, head) == head && m_file.write(body, rest) == rest;
    if (!m_ok)
        pelmo::log() << u"OggVorbisWriter::write_page error=" << m_file.last_error() << u"\n";
}

void OggVorbisWriter::write_ready_pages(bool end)
{
    Encoder& e = *m_encoder;
    ogg_packet packet;
    ogg_page page;
    // blockout returns 1 while an analysed block is ready; each block may yield several packets,
    // and each packet may complete several pages.
    while (m_ok && vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (m_ok && vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
            ogg_stream_packetin(&e.stream, &packet);
            while (m_ok && ogg_stream_pageout(&e.stream, &page) != 0)
                write_page(page.header, page.header_len, page.body, page.body_len);
        }
    }
    // The end-of-stream packet makes pageout give up the last page; a flush
    // catches anything still held.
    while (end && m_ok && ogg_stream_flush(&e.stream, &page) != 0)
        write_page(page.header, page.header_len, page.body, page.body_len);
}

Flow OggVorbisWriter::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    // After finishing or a failure every chunk is dropped; an empty chunk is accepted without
    // starting the encoder.
    if (!m_ok || m_finished || chunk.empty())
        return m_ok ? Flow::Ok : Flow::Error;
    if (!m_encoder) {
        // Only 16-bit mono or stereo with a positive rate can start the encoder; anything else
        // fails the writer for good.
        if (chunk.bits != 16 || chunk.channels < 1 || chunk.channels > 2 || chunk.rate <= 0
            || !start(chunk.channels, chunk.rate)) {
            m_ok = false;
            return m_ok ? Flow::Ok : Flow::Error;
        }
    }
    if (chunk.bits != 16 || chunk.channels != m_channels || chunk.rate != m_rate) {
        pelmo::log() << u"OggVorbisWriter::on_data the format changed\n";
        m_ok = false;
        return m_ok ? Flow::Ok : Flow::Error;
    }
    const int32_t frames = chunk.frames();
    if (frames <= 0)
        return m_ok ? Flow::Ok : Flow::Error;
    // libvorbis hands back one float array per channel with room for `frames` samples; the loop
    // below deinterleaves into it.
    float** buffer = vorbis_analysis_buffer(&m_encoder->dsp, frames);
    const uint8_t* in = chunk.data();
    for (int32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < m_channels; ++c) {
            // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
            buffer[c][f] = static_cast<float>(static_cast<int16_t>(in[0] | (in[1] << 8))) / 32768.0f;
            in += 2;
        }
    }
    vorbis_analysis_wrote(&m_encoder->dsp, frames);
    m_frames += frames;
    write_ready_pages(false);
    return m_ok ? Flow::Ok : Flow::Error;
}

bool OggVorbisWriter::finish()
{
    pelmo::ScopedLock guard(lock());
    if (m_finished)
        return m_ok;
    m_finished = true;
    // A writer that never received PCM has no encoder and writes nothing, leaving the file empty.
    if (m_ok && m_encoder) {
        // Writing zero frames marks the end of input, so libvorbis releases its last blocks and
        // the end-of-stream packet.
        vorbis_analysis_wrote(&m_encoder->dsp, 0);
        write_ready_pages(true);
    }
    // The encoder is freed before the file is closed, and both happen after a failure too.
    m_encoder.reset();
    m_file.close();
    return m_ok;
}

}
