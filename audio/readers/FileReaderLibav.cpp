#include "audio/readers/FileReaderLibav.h"

#include "audio/libav/LibavLog.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tonaro {

namespace {

constexpr int32_t max_frames_per_read = 8192;
// The containers probed for, by libav's demuxer names. Nothing else: libav
// would take playlists, image sequences and text files too.
constexpr const char* known_containers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,asf,aiff,aac,ac3,eac3";
constexpr int io_buffer_size = 64 * 1024;
// Packets in a row that give no frame before a read gives up: a damaged
// stream ends rather than spins.
constexpr int max_fruitless_packets = 4096;
// Entry places are noted about this often (in seconds of sound).
constexpr int entries_per_second = 2;

struct Entry {
    int64_t timestamp; // the packet's, in the stream's time base
    int64_t position; // the frame of the PCM the packet starts at
    int64_t frames; // the PCM frames the packet gives in a straight decode
};

int64_t packet_time(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

bool is_protected(const AVStream& stream)
{
    const uint32_t tag = stream.codecpar->codec_tag;
    // iTunes FairPlay sample entries, and Common Encryption's key info.
    if (tag == MKTAG('d', 'r', 'm', 's') || tag == MKTAG('d', 'r', 'm', 'i')
        || tag == MKTAG('e', 'n', 'c', 'a'))
        return true;
    for (int i = 0; i < stream.nb_side_data; ++i) {
        if (stream.side_data[i].type == AV_PKT_DATA_ENCRYPTION_INIT_INFO)
            return true;
    }
    return false;
}

}

// One opening of the file through libav: demuxer, decoder, converter.
// Opened anew to go back to the very start, so a rewind decodes exactly as
// the first pass did.
struct LibavSession {
    AVIOContext* io { nullptr };
    AVFormatContext* format { nullptr };
    AVCodecContext* decoder { nullptr };
    AVPacket* packet { nullptr };
    AVFrame* frame { nullptr };
    int stream { -1 };
    bool held { false }; // packet holds the next packet to decode
    bool draining { false }; // the decoder was told the stream ended
    int sent { 0 }; // packets the decoder took since it was opened or flushed

    ~LibavSession()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

struct LibavState {
    int fd { -1 };
    std::unique_ptr<LibavSession> session;
    SwrContext* converter { nullptr };
    AVChannelLayout in_layout {};
    int in_rate { 0 };
    int in_format { -1 };
    AVChannelLayout out_layout {};
    int channels { 0 };
    int rate { 0 };
    AVRational time_base { 0, 1 };
    int64_t total { 0 };
    int64_t position { 0 };
    // The frame of the PCM the decoder's next frame starts at.
    int64_t decoded { 0 };
    bool ended { false };
    Chunk pending;
    int64_t pending_start { 0 };
    std::vector<Entry> entries;
    // The entry place decoding went on from, until its first frame comes.
    bool jumped { false };
    Entry jump {};

    ~LibavState()
    {
        session.reset();
        swr_free(&converter);
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_uninit(&out_layout);
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

int read_callback(void* opaque, uint8_t* buffer, int size)
{
    const int fd = static_cast<LibavState*>(opaque)->fd;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size_t(size));
        if (got > 0)
            return int(got);
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seek_callback(void* opaque, int64_t offset, int whence)
{
    const int fd = static_cast<LibavState*>(opaque)->fd;
    if (whence & AVSEEK_SIZE) {
        struct stat info { };
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    const off_t at = ::lseek(fd, off_t(offset), whence);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Whether an MP4 or MOV file's sound is encrypted: its movie box holds a
// protection scheme box ('sinf', which also turns an iTunes 'drms' entry
// back into 'mp4a' for libav) or a protected sample entry ('drms', 'drmi').
bool protected_mp4(int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return false;
    const int64_t size = info.st_size;
    constexpr int64_t most_scanned = 16 << 20;
    int64_t at = 0;
    for (int boxes = 0; boxes < 256 && at + 8 <= size; ++boxes) {
        uint8_t head[16] {};
        if (::pread(fd, head, sizeof head, off_t(at)) < 8)
            return false;
        int64_t length = AV_RB32(head);
        int64_t header = 8;
        if (length == 1) {
            length = int64_t(AV_RB64(head + 8));
            header = 16;
        } else if (length == 0) {
            length = size - at;
        }
        if (length < header || length > size - at)
            return false;
        if (std::equal(head + 4, head + 8, "moov")) {
            std::vector<uint8_t> box(size_t(std::min(length - header, most_scanned)));
            const ssize_t got = ::pread(fd, box.data(), box.size(), off_t(at + header));
            if (got <= 0)
                return false;
            box.resize(size_t(got));
            // A box of that type whose size fits what follows.
            for (size_t i = 4; i + 4 <= box.size(); ++i) {
                const uint8_t* type = box.data() + i;
                const bool named = std::equal(type, type + 4, "sinf") || std::equal(type, type + 4, "drms")
                    || std::equal(type, type + 4, "drmi");
                const uint32_t box_size = AV_RB32(type - 4);
                if (named && box_size >= 8 && box_size <= box.size() - (i - 4))
                    return true;
            }
            return false;
        }
        at += length;
    }
    return false;
}

// Opens the file from its start: the container (by content alone), its
// best audio stream and that stream's decoder.
FileReaderLibav::Refusal open_session(LibavState& state, LibavSession& session)
{
    using Refusal = FileReaderLibav::Refusal;
    if (::lseek(state.fd, 0, SEEK_SET) != 0)
        return Refusal::NotMedia;
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    if (!buffer)
        return Refusal::NotMedia;
    session.io = avio_alloc_context(buffer, io_buffer_size, 0, &state, read_callback, nullptr, seek_callback);
    if (!session.io) {
        av_free(buffer);
        return Refusal::NotMedia;
    }
    session.format = avformat_alloc_context();
    if (!session.format)
        return Refusal::NotMedia;
    session.format->pb = session.io;
    session.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", known_containers, 0);
    // No name: the extension plays no part in the probe.
    const int opened = avformat_open_input(&session.format, "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // libav freed the context.
        session.format = nullptr;
        return Refusal::NotMedia;
    }
    if (avformat_find_stream_info(session.format, nullptr) < 0)
        return Refusal::Damaged;
    const int best = av_find_best_stream(session.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (best == AVERROR_STREAM_NOT_FOUND)
        return Refusal::NoAudioStream;
    if (best < 0)
        return Refusal::Damaged;
    if (is_protected(*session.format->streams[best])
        || (av_match_list(session.format->iformat->name, "mov", ',') > 0 && protected_mp4(state.fd)))
        return Refusal::Protected;
    const AVCodec* codec = avcodec_find_decoder(session.format->streams[best]->codecpar->codec_id);
    if (!codec)
        return Refusal::Damaged;
    session.stream = best;
    for (unsigned i = 0; i < session.format->nb_streams; ++i)
        session.format->streams[i]->discard = int(i) == best ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = session.format->streams[best];
    session.decoder = avcodec_alloc_context3(codec);
    if (!session.decoder || avcodec_parameters_to_context(session.decoder, stream->codecpar) < 0)
        return Refusal::Damaged;
    session.decoder->pkt_timebase = stream->time_base;
    session.decoder->thread_count = 1;
    if (avcodec_open2(session.decoder, codec, nullptr) < 0)
        return Refusal::Damaged;
    session.packet = av_packet_alloc();
    session.frame = av_frame_alloc();
    if (!session.packet || !session.frame)
        return Refusal::Damaged;
    state.time_base = stream->time_base;
    return Refusal::None;
}

// The next packet of the stream, in session.packet; false at the end.
// A packet whose samples are encrypted marks the stream protected.
bool next_packet(LibavSession& session, bool* encrypted = nullptr)
{
    if (session.held) {
        session.held = false;
        return true;
    }
    for (;;) {
        const int result = av_read_frame(session.format, session.packet);
        if (result < 0)
            return false;
        if (session.packet->stream_index == session.stream) {
            if (encrypted && av_packet_get_side_data(session.packet, AV_PKT_DATA_ENCRYPTION_INFO, nullptr))
                *encrypted = true;
            return true;
        }
        av_packet_unref(session.packet);
    }
}

// The next decoded frame in session.frame; false at the end of the stream
// (or when it no longer decodes). Packets that do not decode are passed
// over, as ffmpeg passes over them.
bool decode_frame(LibavSession& session)
{
    for (int fruitless = 0; fruitless < max_fruitless_packets;) {
        const int received = avcodec_receive_frame(session.decoder, session.frame);
        if (received == 0) {
            if (session.frame->nb_samples > 0)
                return true;
            av_frame_unref(session.frame);
            continue;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN)) {
            // A frame that does not decode: ffmpeg goes on with the next.
            ++fruitless;
            continue;
        }
        if (session.draining)
            return false;
        if (!next_packet(session)) {
            session.draining = true;
            avcodec_send_packet(session.decoder, nullptr);
            continue;
        }
        const int sent = avcodec_send_packet(session.decoder, session.packet);
        av_packet_unref(session.packet);
        if (sent >= 0)
            ++session.sent;
        if (sent < 0) {
            pelmo::log() << u"FileReaderLibav: a packet does not decode: "
                         << pelmo::from_utf8(libav_error_text(sent)) << u"\n";
            ++fruitless;
        }
    }
    return false;
}

// Whether a packet's duration is a whole number of PCM frames at the rate.
bool exact_duration(const AVPacket& packet, AVRational time_base, int rate, int64_t* frames)
{
    if (packet.duration <= 0)
        return false;
    const int64_t scaled = packet.duration * time_base.num * rate;
    if (scaled % time_base.den != 0)
        return false;
    *frames = scaled / time_base.den;
    return true;
}

// The frames that libavcodec takes off a packet at its start and end, as
// the container asks.
int64_t skipped_frames(const AVPacket& packet)
{
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 8)
        return 0;
    return int64_t(AV_RL32(skip)) + int64_t(AV_RL32(skip + 4));
}

}

FileReaderLibav::FileReaderLibav(std::u16string_view path)
    : FileReader(path)
    , m_state(std::make_unique<LibavState>())
{
    pelmo::ScopedLock guard(lock());
    m_refusal = open_stream(path);
    if (m_refusal != Refusal::None) {
        pelmo::log() << u"FileReaderLibav: not taken: " << pelmo::from_utf8(refusal_text(m_refusal)) << u"\n";
        m_state = std::make_unique<LibavState>();
    }
    set_open(m_refusal == Refusal::None);
}

FileReaderLibav::~FileReaderLibav()
{
    pelmo::ScopedLock guard(lock());
    m_state.reset();
}

namespace {

// Makes the converter fit the frame: into 16 bits interleaved at the
// stream's rate and channels.
bool fit_converter(LibavState& state, const AVFrame& frame)
{
    if (state.converter && frame.format == state.in_format && frame.sample_rate == state.in_rate
        && av_channel_layout_compare(&frame.ch_layout, &state.in_layout) == 0)
        return true;
    swr_free(&state.converter);
    av_channel_layout_uninit(&state.in_layout);
    AVChannelLayout in {};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &frame.ch_layout) < 0)
        return false;
    const int made = swr_alloc_set_opts2(&state.converter, &state.out_layout, AV_SAMPLE_FMT_S16, state.rate,
        &in, AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(state.converter) < 0) {
        swr_free(&state.converter);
        return false;
    }
    av_channel_layout_copy(&state.in_layout, &frame.ch_layout);
    state.in_rate = frame.sample_rate;
    state.in_format = frame.format;
    return true;
}

// The session's decoded frame as little-endian 16-bit PCM.
Chunk convert(LibavState& state)
{
    const AVFrame& frame = *state.session->frame;
    if (!fit_converter(state, frame))
        return Chunk();
    const int room = swr_get_out_samples(state.converter, frame.nb_samples);
    if (room <= 0)
        return Chunk();
    const uint32_t frame_bytes = uint32_t(state.channels * 2);
    Chunk buffer = Chunk::sized(uint32_t(room) * frame_bytes);
    uint8_t* out[1] = { buffer.writable() };
    const int got = swr_convert(state.converter, out, room, const_cast<const uint8_t**>(frame.extended_data),
        frame.nb_samples);
    if (got <= 0)
        return Chunk();
    if constexpr (std::endian::native == std::endian::big) {
        uint8_t* bytes = buffer.writable();
        for (uint32_t i = 0; i + 1 < uint32_t(got) * frame_bytes; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    Chunk chunk = Chunk::slice(buffer, 0, uint32_t(got) * frame_bytes);
    chunk.set_format(state.channels, 16, state.rate);
    return chunk;
}

FileReaderLibav::Refusal restart(LibavState& state)
{
    state.session.reset();
    auto session = std::make_unique<LibavSession>();
    const FileReaderLibav::Refusal refusal = open_session(state, *session);
    if (refusal == FileReaderLibav::Refusal::None)
        state.session = std::move(session);
    state.decoded = 0;
    state.pending = Chunk();
    state.jumped = false;
    // The converter keeps no samples (the rate never changes within it),
    // but a fresh one is as a straight decode starts.
    swr_free(&state.converter);
    return refusal;
}

// The frames the decoder gives for one packet on its own.
int64_t decoded_frames(LibavSession& session, const AVPacket& packet)
{
    avcodec_flush_buffers(session.decoder);
    int64_t frames = 0;
    if (avcodec_send_packet(session.decoder, &packet) < 0)
        return 0;
    avcodec_send_packet(session.decoder, nullptr);
    while (avcodec_receive_frame(session.decoder, session.frame) == 0) {
        frames += session.frame->nb_samples;
        av_frame_unref(session.frame);
    }
    return frames;
}

// Counts the stream's PCM frames and notes its entry places, from the
// packets' durations; false when they are not exact in frames. Only for
// containers whose durations are the decoder's: sample tables (MP4, MOV,
// AIFF) and framed streams (ADTS, AC-3). The last packet is decoded, as
// it may give more than its duration (MP4 leaves the padding in it).
bool count_by_durations(LibavState& state)
{
    LibavSession& session = *state.session;
    if (av_match_list(session.format->iformat->name, "mov,aiff,aac,ac3,eac3", ',') <= 0)
        return false;
    const int64_t spacing = std::max(state.rate / entries_per_second, 1);
    int64_t total = 0;
    int64_t last_counted = 0;
    bool encrypted = false;
    AVPacket* last = av_packet_alloc();
    if (!last)
        return false;
    state.entries.clear();
    bool exact = true;
    while (exact && !encrypted && next_packet(session, &encrypted)) {
        const AVPacket& packet = *session.packet;
        int64_t frames = 0;
        exact = exact_duration(packet, state.time_base, state.rate, &frames);
        const int64_t time = packet_time(packet);
        const bool discarded = packet.flags & AV_PKT_FLAG_DISCARD;
        last_counted = discarded ? 0 : std::max<int64_t>(frames - skipped_frames(packet), 0);
        if (exact && time != AV_NOPTS_VALUE && (packet.flags & AV_PKT_FLAG_KEY)
            && (state.entries.empty() || total - state.entries.back().position >= spacing))
            state.entries.push_back({ time, total, last_counted });
        total += last_counted;
        av_packet_unref(last);
        av_packet_move_ref(last, session.packet);
    }
    if (exact && !encrypted && last->size > 0 && !(last->flags & AV_PKT_FLAG_DISCARD)) {
        const int64_t frames = decoded_frames(session, *last);
        if (frames > 0)
            total += frames - last_counted;
    }
    av_packet_free(&last);
    state.total = total;
    return exact && !encrypted && !state.entries.empty();
}

// The same by decoding the whole stream once.
bool count_by_decoding(LibavState& state)
{
    LibavSession& session = *state.session;
    const int64_t spacing = std::max(state.rate / entries_per_second, 1);
    int64_t total = 0;
    state.entries.clear();
    // The entry just noted, until the next packet goes in: what its packet gives.
    bool counting_entry = false;
    for (int fruitless = 0; fruitless < max_fruitless_packets;) {
        const int received = avcodec_receive_frame(session.decoder, session.frame);
        if (received == 0) {
            total += session.frame->nb_samples;
            if (counting_entry)
                state.entries.back().frames += session.frame->nb_samples;
            av_frame_unref(session.frame);
            continue;
        }
        if (received == AVERROR_EOF)
            break;
        if (received != AVERROR(EAGAIN)) {
            ++fruitless;
            continue;
        }
        if (session.draining)
            break;
        if (!next_packet(session)) {
            session.draining = true;
            avcodec_send_packet(session.decoder, nullptr);
            continue;
        }
        const int64_t time = packet_time(*session.packet);
        if (time != AV_NOPTS_VALUE && (session.packet->flags & AV_PKT_FLAG_KEY)
            && (state.entries.empty() || total - state.entries.back().position >= spacing)
            && (state.entries.empty() || time > state.entries.back().timestamp)) {
            state.entries.push_back({ time, total, 0 });
            counting_entry = true;
        } else {
            counting_entry = false;
        }
        const int sent = avcodec_send_packet(session.decoder, session.packet);
        av_packet_unref(session.packet);
        if (sent < 0)
            ++fruitless;
    }
    state.total = total;
    return total > 0;
}

}

FileReaderLibav::Refusal FileReaderLibav::open_stream(std::u16string_view path)
{
    route_libav_log();
    if (!file().is_open())
        return Refusal::NotMedia;
    LibavState& state = *m_state;
    state.fd = ::open(pelmo::host_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info { };
    // Only regular files: a pipe or a device could keep a read waiting.
    if (state.fd < 0 || ::fstat(state.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return Refusal::NotMedia;
    Refusal refusal = restart(state);
    if (refusal != Refusal::None)
        return refusal;

    // The first frame tells the PCM's rate and channels (HE-AAC decodes at
    // twice the rate its container may state).
    LibavSession& first = *state.session;
    if (!decode_frame(first))
        return Refusal::Damaged;
    const AVFrame& frame = *first.frame;
    const int channels = frame.ch_layout.nb_channels;
    if (channels < 1 || frame.sample_rate <= 0)
        return Refusal::Damaged;
    state.rate = frame.sample_rate;
    state.channels = std::min(channels, 2);
    if (channels <= 2 && frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&state.out_layout, &frame.ch_layout);
    else
        av_channel_layout_default(&state.out_layout, state.channels);
    const int64_t bitrate = std::max<int64_t>(first.format->streams[first.stream]->codecpar->bit_rate, 0);

    if (restart(state) != Refusal::None)
        return Refusal::Damaged;
    if (!count_by_durations(state)) {
        if (restart(state) != Refusal::None || !count_by_decoding(state))
            return Refusal::Damaged;
    }
    bool encrypted = false;
    if (restart(state) != Refusal::None)
        return Refusal::Damaged;
    if (next_packet(*state.session, &encrypted))
        state.session->held = true;
    if (encrypted)
        return Refusal::Protected;
    if (state.total <= 0 || state.entries.empty())
        return Refusal::Damaged;
    // ASF's timestamps do not find the packet a position was counted at
    // (a jump lands a packet off): there every seek decodes from the start.
    if (av_match_list(state.session->format->iformat->name, "asf", ',') > 0)
        state.entries.resize(1);

    StreamFacts facts;
    facts.channels = state.channels;
    facts.bits = 16;
    facts.rate = state.rate;
    facts.bitrate = int(std::min<int64_t>(bitrate, std::numeric_limits<int>::max()));
    facts.size = state.total;
    facts.units_per_second = state.rate;
    set_facts(facts);
    const LibavSession& session = *state.session;
    pelmo::log() << u"FileReaderLibav: " << pelmo::from_utf8(session.format->iformat->name) << u" "
                 << pelmo::from_utf8(avcodec_get_name(session.decoder->codec_id)) << u" " << state.rate
                 << u" Hz " << state.channels << u" ch " << state.total << u" frames\n";
    return Refusal::None;
}

bool FileReaderLibav::begins_as_own_format(std::span<const uint8_t> head)
{
    if (head.size() < 16)
        return false;
    const auto named
        = [&](size_t at, const char* name) { return std::equal(name, name + 4, head.begin() + long(at)); };
    for (const char* box : { "ftyp", "moov", "mdat", "free", "wide", "skip", "pnot" }) {
        if (named(4, box))
            return true;
    }
    static constexpr uint8_t ebml[] = { 0x1A, 0x45, 0xDF, 0xA3 };
    static constexpr uint8_t asf[]
        = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    if (std::equal(std::begin(ebml), std::end(ebml), head.begin())
        || std::equal(std::begin(asf), std::end(asf), head.begin()))
        return true;
    if (named(0, "FORM") && (named(8, "AIFF") || named(8, "AIFC")))
        return true;
    // ADTS: a 12-bit sync and layer 0, which no MPEG audio frame has.
    if (head[0] == 0xFF && (head[1] & 0xF6) == 0xF0)
        return true;
    return head[0] == 0x0B && head[1] == 0x77;
}

const char* FileReaderLibav::refusal_text(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return "taken";
    case Refusal::NotMedia:
        return "not a known container";
    case Refusal::NoAudioStream:
        return "no audio stream";
    case Refusal::Protected:
        return "protected";
    case Refusal::Damaged:
        return "damaged";
    }
    return "unknown";
}

Chunk FileReaderLibav::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    LibavState& state = *m_state;
    if (!is_open() || n <= 0 || !state.session)
        return Chunk();
    const uint32_t frame_bytes = uint32_t(state.channels * 2);
    while (!state.ended && state.position < state.total) {
        const int64_t pending_end = state.pending_start + int64_t(state.pending.length() / frame_bytes);
        if (state.pending.empty() || pending_end <= state.position) {
            state.pending = Chunk();
            if (!decode_frame(*state.session)) {
                state.ended = true;
                break;
            }
            state.pending = convert(state);
            av_frame_unref(state.session->frame);
            if (state.jumped) {
                // A decoder fresh from a jump may give less of the entry's
                // packet (it lacks what came before, Vorbis gives none of
                // it): what it gives ends where that packet's PCM ends.
                const int64_t entry_end = state.jump.position + state.jump.frames;
                const int64_t got = int64_t(state.pending.length() / frame_bytes);
                state.decoded = state.session->sent <= 1 ? entry_end - got : entry_end;
                state.jumped = false;
            }
            state.pending_start = state.decoded;
            state.decoded += int64_t(state.pending.length() / frame_bytes);
            continue;
        }
        // A seek's target may lie inside the frame; the stream's end too.
        const int64_t from = std::max(state.pending_start, state.position);
        const int64_t to = std::min({ pending_end, state.total, from + std::min(n, max_frames_per_read) });
        if (to <= from) {
            state.ended = true;
            break;
        }
        Chunk chunk = Chunk::slice(state.pending, uint32_t(from - state.pending_start) * frame_bytes,
            uint32_t(to - from) * frame_bytes);
        chunk.set_format(state.channels, 16, state.rate);
        state.position = to;
        return chunk;
    }
    return Chunk();
}

int32_t FileReaderLibav::pump_request(int64_t units_left)
{
    return int32_t(std::min<int64_t>(units_left, max_frames_per_read));
}

bool FileReaderLibav::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !is_open() || m_state->ended || m_state->position >= m_state->total;
}

int64_t FileReaderLibav::position()
{
    pelmo::ScopedLock guard(lock());
    return m_state->position;
}

namespace {

// Puts the session at the entry place: the next packet decoded is the one
// the entry names. False when the demuxer cannot go there.
bool go_to_entry(LibavState& state, const Entry& entry)
{
    LibavSession& session = *state.session;
    if (av_seek_frame(session.format, session.stream, entry.timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(session.decoder);
    session.held = false;
    session.draining = false;
    // The demuxer may land before the place: packets up to it are passed.
    for (int passed = 0; passed < max_fruitless_packets * 16; ++passed) {
        if (!next_packet(session))
            return false;
        const int64_t time = packet_time(*session.packet);
        if (time == entry.timestamp) {
            session.held = true;
            session.sent = 0;
            state.decoded = entry.position;
            state.pending = Chunk();
            state.jumped = true;
            state.jump = entry;
            return true;
        }
        av_packet_unref(session.packet);
        if (time != AV_NOPTS_VALUE && time > entry.timestamp)
            return false;
    }
    return false;
}

}

void FileReaderLibav::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    LibavState& state = *m_state;
    if (!is_open())
        return;
    state.position = std::clamp<int64_t>(units, 0, state.total);
    state.ended = false;
    if (state.position >= state.total)
        return;
    // Still ahead in the decoded frame, or close enough to decode on to.
    const int64_t preroll = std::max(state.rate / 5, 1);
    const bool ahead = state.session && !state.session->draining && state.position >= state.pending_start;
    if (ahead && (state.position - state.decoded < preroll || state.entries.size() == 1))
        return;
    // The last entry place a preroll before the target: the decoder has
    // settled by the target.
    auto after = std::upper_bound(state.entries.begin(), state.entries.end(), state.position - preroll,
        [](int64_t position, const Entry& entry) { return position < entry.position; });
    for (auto entry = after; entry != state.entries.begin();) {
        --entry;
        if (entry == state.entries.begin())
            break;
        if (state.session && go_to_entry(state, *entry))
            return;
    }
    // From the very start, as the first pass decoded.
    if (restart(state) != Refusal::None)
        state.ended = true;
}

}
