#pragma once
// Cuts the range [start, finish) out of a source and writes it as a mono
// MP3 file, in two passes: the first measures the loudest mono frame, the
// second lifts it to three quarters of full scale (never lowers it) and
// encodes. The job runs on its caller's thread (the conversion form's
// worker thread; tonaro-cli's make runs it the same way) and needs only
// three hooks from it: a stop request polled between blocks, an atomic
// place for the progress (0..1 once per pass) and a call when the second
// pass begins. A long first pass is measured in parts side by side, one
// per usable core (LevelScan). The second pass decodes on a thread of the
// job's own, ahead of the encoder, so decoding and encoding overlap.
// An optional fade-in raises the range's first seconds from silence and an
// optional fade-out lowers its last seconds to silence, both in the second
// pass only, after the level gain: the level measured in the first pass is
// the same with or without them.

#include "audio/MediaControl.h"
#include "audio/MediaType.h"
#include "audio/RangePump.h"
#include "audio/RingToneFormat.h"
#include "pelmo/system/File.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tonaro {

class DataSink;
class LevelFilter;
class MediaFile;
class RingToneOutput;

// progress is stored by one thread at a time: the caller's in the first
// pass, the job's decoding thread in the second. stop_requested is also
// asked by the threads that measure the parts of a long first pass side by
// side, so it must be safe to call from several threads at once (as
// pelmo::Thread's is). second_pass_begins runs on the caller's thread.
struct ConversionHooks {
    std::function<bool()> stop_requested; // empty: never stops
    std::atomic<double>* progress { nullptr }; // null: not reported
    std::function<void()> second_pass_begins; // empty: not told

    // The stop request and the progress, as the passes' pumps take them.
    operator PumpHooks() const { return { stop_requested, progress }; }
};

enum class ConversionResult {
    Made, // both passes covered the range and every byte was written
    Stopped, // the stop request ended a pass; a partial file may exist
    NothingToConvert, // no media or an empty range: no file was made
    WriteFailed, // the writer could not create or complete the file
    // The source ended before the range did (it shrank while the job ran,
    // or a read failed): the partial file is no ring tone of the range.
    SourceEnded,
};

class ConversionJob {
public:
    // The media stays the caller's; it is sought, pumped and reset here.
    ConversionJob(MediaFile* media, std::u16string_view output_path, int64_t start, int64_t finish,
        int32_t bitrate);
    // Writes into a file the caller has created (exclusively, without
    // following links) and hands over; it is never reopened by name.
    ConversionJob(MediaFile* media, pelmo::File output, int64_t start, int64_t finish, int32_t bitrate);

    // The kind of ring tone (MP3, the default, mixed to mono; Ogg Vorbis
    // and M4R keeping the source's channels, levelled alike).
    void set_format(RingToneFormat format) { m_format = format; }

    ConversionResult run(const ConversionHooks& hooks);

    // 64000 for a source good enough to deserve it, otherwise 32000.
    static int32_t output_bitrate(MediaType type, int channels, int bitrate, int rate, int bits);
    // The same for an open media file; 32000 when there is none.
    static int32_t output_bitrate(MediaFile* media);

    // Units pumped per round: bounds the time until a stop request is seen.
    static constexpr int32_t block_units = RangePump::block_units;

    // The second pass decodes on a thread of its own, ahead of the encoder
    // (on by default); the file is the same byte for byte either way.
    void set_decode_ahead(bool on) { m_decode_ahead = on; }
    // Parts of the first pass measured side by side (see LevelScan); 0, the
    // default, decides by the range and the usable cores. The file is the
    // same byte for byte whatever the count.
    void set_first_pass_parts(int parts) { m_first_pass_parts = parts; }
    // After run(): how many parts the first pass was measured in.
    int first_pass_parts() const { return m_first_pass_parts_used; }
    // After SourceEnded: where the source ended, in its units and seconds.
    int64_t source_ended_at() const { return m_source_ended_at; }
    double source_ended_seconds() const;
    // The same as minutes and whole seconds, "M:SS".
    std::string source_ended_clock() const;
    // Levelled chunks waiting for the encoder, at most.
    static constexpr size_t queued_chunks = 16;
    // The last `seconds` of the range fall linearly to silence (a range
    // shorter than that fades whole); 0, the default, leaves the file as it
    // is without a fade, byte for byte.
    void set_fade_out(double seconds) { m_fade_out = seconds > 0 ? seconds : 0; }
    // The first `seconds` rise linearly from silence (the first frame is
    // silent); 0, the default, fades nothing.
    void set_fade_in(double seconds) { m_fade_in = seconds > 0 ? seconds : 0; }

private:
    // `levelled` takes the filter's output on its way to the encoder: the
    // encoder itself, or the fade in front of it.
    PumpEnd encode_in_step(LevelFilter& filter, DataSink& levelled, const ConversionHooks& hooks);
    PumpEnd encode_decoding_ahead(LevelFilter& filter, DataSink& levelled, const ConversionHooks& hooks);

    MediaFile* m_media;
    std::u16string m_output_path; // when no open file was handed over
    pelmo::File m_output;
    RingToneFormat m_format { RingToneFormat::MP3 };
    int64_t m_start;
    int64_t m_finish;
    int32_t m_bitrate;
    bool m_decode_ahead { true };
    int m_first_pass_parts { 0 };
    int m_first_pass_parts_used { 0 };
    double m_fade_out { 0 };
    double m_fade_in { 0 };
    int64_t m_source_ended_at { 0 };
};

// One pass of the job: pumps the media from its position until it reaches
// `finish` or its end (RangePump::run). True when the range was covered;
// false when stopped, refused, ended early, or when there is no media or
// start >= finish.
bool run_pass(MediaControl* control, int64_t start, int64_t finish, const ConversionHooks& hooks);

}
