// tonaro-cli make FILE --start T [--end T] [-o OUT] [--format mp3|ogg|m4r]
// [--bitrate auto|32|64] [--parts auto|N] [--fade-in S] [--fade-out S]
// [--force]: the
// ring tone of a stretch of an audio file, made by the very ring-tone job
// the program's conversion form runs (RingToneJob, on its worker thread)
// while this thread draws the progress and watches for Ctrl+C, SIGTERM and
// SIGHUP. A file that is not complete is never left behind, and without
// --force no existing file is ever replaced.

#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "audio/RingToneJob.h"
#include "cli/Commands.h"
#include "cli/MediaArgument.h"
#include "cli/TimeArgument.h"
#include "pelmo/system/File.h"
#include "pelmo/system/FileIdentity.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"
#include "pelmo/system/Thread.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace tonaro {

namespace {

// Bad arguments and unreadable sources end with 2, failed conversions with 1.
constexpr int ExitBadArguments = 2;
constexpr int ExitConversionFailed = 1;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void on_interrupt(int) { g_interrupted = 1; }

// Ctrl+C, the end of a session (SIGTERM) and a closed terminal (SIGHUP) all
// stop the conversion the same way, so that no partial file stays behind.
class StopSignals {
public:
    StopSignals()
    {
        g_interrupted = 0;
        struct sigaction action { };
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(m_signals); ++i)
            sigaction(m_signals[i], &action, &m_previous[i]);
    }
    ~StopSignals()
    {
        for (size_t i = 0; i < std::size(m_signals); ++i)
            sigaction(m_signals[i], &m_previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    const int m_signals[3] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction m_previous[3] {};
};

struct MakeArguments {
    const char* input { nullptr };
    const char* output { nullptr };
    std::optional<double> start;
    std::optional<double> end;
    int bitrate { 0 }; // 0: decided by the source
    int parts { 0 }; // of the first pass; 0: decided by the range and the cores
    double fade_out { 0 }; // seconds at the end that fall to silence
    double fade_in { 0 }; // seconds at the beginning that rise from silence
    std::optional<RingToneFormat> format; // none: by -o's extension, else MP3
    bool force { false };
};

bool parse_arguments(int argc, char** argv, MakeArguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(a, "--start") == 0 && value) {
            if (!(args.start = parse_time(argv[++i])))
                return false;
        } else if (std::strcmp(a, "--end") == 0 && value) {
            if (!(args.end = parse_time(argv[++i])))
                return false;
        } else if (std::strcmp(a, "-o") == 0 && value) {
            args.output = argv[++i];
        } else if (std::strcmp(a, "--bitrate") == 0 && value) {
            ++i;
            if (std::strcmp(value, "auto") == 0)
                args.bitrate = 0;
            else if (std::strcmp(value, "32") == 0)
                args.bitrate = 32000;
            else if (std::strcmp(value, "64") == 0)
                args.bitrate = 64000;
            else
                return false;
        } else if (std::strcmp(a, "--parts") == 0 && value) {
            ++i;
            if (std::strcmp(value, "auto") == 0) {
                args.parts = 0;
            } else {
                char* end = nullptr;
                const long parts = std::strtol(value, &end, 10);
                if (end == value || *end != 0 || parts < 1 || parts > 64)
                    return false;
                args.parts = int(parts);
            }
        } else if (std::strcmp(a, "--fade-out") == 0 && value) {
            // Seconds as play's --fade-out takes them: never negative.
            const std::optional<double> seconds = parse_time(argv[++i]);
            if (!seconds)
                return false;
            args.fade_out = *seconds;
        } else if (std::strcmp(a, "--fade-in") == 0 && value) {
            const std::optional<double> seconds = parse_time(argv[++i]);
            if (!seconds)
                return false;
            args.fade_in = *seconds;
        } else if (std::strcmp(a, "--format") == 0 && value) {
            if (!(args.format = ring_tone_format_named(pelmo::from_utf8(argv[++i]))))
                return false;
        } else if (std::strcmp(a, "--force") == 0) {
            args.force = true;
        } else if (a[0] == '-' && a[1] != 0) {
            return false;
        } else if (!args.input) {
            args.input = a;
        } else {
            return false;
        }
    }
    return args.input && args.start;
}

// The source's base name followed by "_001", or the next free number from
// `first`, in the current folder; number 999 when all are taken.
std::string proposed_name(const char* input, RingToneFormat format, int first = 1)
{
    // The host name as it is: a name may hold a backslash or look like a macro.
    std::string base(input);
    base = base.substr(base.find_last_of('/') + 1);
    if (size_t dot = base.find_last_of('.'); dot != std::string::npos)
        base.resize(dot);
    std::string candidate;
    for (int i = first; i <= 999; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "_%03d", i);
        candidate = base + number + "." + pelmo::to_utf8(ring_tone_extension(format));
        if (!pelmo::FileInfo(pelmo::device_path(candidate)).exists())
            break;
    }
    return candidate;
}

// The number of a proposed name ("Song_007.mp3" -> 7).
int number_of(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot >= 3 ? std::atoi(name.c_str() + dot - 3) : 999;
}

const char* format_text(RingToneFormat format)
{
    switch (format) {
    case RingToneFormat::OggVorbis:
        return "Ogg Vorbis";
    case RingToneFormat::M4R:
        return "M4R (AAC)";
    case RingToneFormat::MP3:
        break;
    }
    return "mono MP3";
}

class ProgressBar {
public:
    explicit ProgressBar(const char* encoding)
        : m_terminal(isatty(STDERR_FILENO))
        , m_encoding(encoding)
    {
    }
    void show(int pass, double fraction)
    {
        const char* label = pass == 1 ? "measuring level" : m_encoding;
        if (!m_terminal) {
            if (pass != m_pass)
                std::fprintf(stderr, "tonaro-cli: pass %d of 2: %s\n", pass, label);
            m_pass = pass;
            return;
        }
        if (pass != m_pass && m_pass != 0)
            finish_line(m_pass, 1.0);
        m_pass = pass;
        draw(pass, fraction);
    }
    void end(bool complete)
    {
        if (m_terminal && m_pass != 0) {
            if (complete)
                draw(m_pass, 1.0);
            std::fputc('\n', stderr);
        }
    }

private:
    void finish_line(int pass, double fraction)
    {
        draw(pass, fraction);
        std::fputc('\n', stderr);
    }
    void draw(int pass, double fraction)
    {
        constexpr int width = 40;
        fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
        const int filled = static_cast<int>(fraction * width);
        char bar[width + 1];
        for (int i = 0; i < width; ++i)
            bar[i] = i < filled ? '#' : '.';
        bar[width] = 0;
        std::fprintf(stderr, "\r%d/2 %-15s [%s] %3d%%", pass, pass == 1 ? "measuring level" : m_encoding, bar,
            static_cast<int>(fraction * 100));
        std::fflush(stderr);
    }
    bool m_terminal;
    const char* m_encoding;
    int m_pass { 0 };
};

const char* failure_text(ConversionResult result)
{
    switch (result) {
    case ConversionResult::Stopped:
        return "stopped";
    case ConversionResult::WriteFailed:
        return "writing the file failed (is the disk full?)";
    case ConversionResult::NothingToConvert:
        return "nothing to convert";
    case ConversionResult::SourceEnded:
        return "the source ended before the end of the range";
    case ConversionResult::Made:
        break;
    }
    return "no audio came out of the range";
}

}

int command_make(int argc, char** argv)
{
    MakeArguments args;
    if (!parse_arguments(argc, argv, args)) {
        std::fprintf(stderr,
            "usage: tonaro-cli make FILE --start T [--end T] [-o OUT] [--format mp3|ogg|m4r] [--bitrate "
            "auto|32|64] [--parts auto|N] [--fade-in S] [--fade-out S] [--force]\n"
            "  --format: mono MP3 (small phones, the default), Ogg Vorbis (Android, Linux phones) or\n"
            "           M4R (iPhone); without it the extension of -o decides, else MP3\n"
            "  --parts: the level is measured in N parts side by side (default: one per usable core,\n"
            "           for ranges of 20 s and more); the ring tone is the same whatever N\n"
            "  --fade-out: the ring tone's last S seconds (e.g. 1 or 0.5) fall to silence;\n"
            "           0, the default, fades nothing\n"
            "  --fade-in: the ring tone's first S seconds rise from silence (its first sample\n"
            "           is silent); 0, the default, fades nothing\n");
        return ExitBadArguments;
    }
    OpenedMedia opened = open_media_argument(args.input);
    if (!opened.media)
        return ExitBadArguments;
    MediaFile& media = *opened.media;
    MediaControl& control = media.control();

    const int64_t size = control.size();
    const int64_t start = seconds_to_units(control, *args.start);
    int64_t finish = args.end ? seconds_to_units(control, *args.end) : size;
    if (finish > size && size > 0)
        finish = size;
    if (start >= finish) {
        std::fprintf(stderr, "tonaro-cli: the range is empty (start %lld, end %lld, length %lld %ss)\n",
            static_cast<long long>(start), static_cast<long long>(finish), static_cast<long long>(size),
            position_unit_name(position_unit(media.type())));
        return ExitBadArguments;
    }
    const RingToneFormat format = args.format
        ? *args.format
        : (args.output ? ring_tone_format_of_path(pelmo::from_utf8(args.output)) : std::nullopt)
              .value_or(RingToneFormat::MP3);

    std::string output = args.output ? std::string(args.output) : proposed_name(args.input, format);
    std::u16string output_path = pelmo::device_path(output);
    const pelmo::FileInfo target(output_path);
    // The same file under any name (./song.wav, a link): never the target.
    if (target.exists() && pelmo::same_file(output_path, pelmo::device_path(args.input))) {
        std::fprintf(stderr, "tonaro-cli: \"%s\" is the source file\n", output.c_str());
        return ExitBadArguments;
    }
    if (target.is_directory()) {
        std::fprintf(stderr, "tonaro-cli: \"%s\" is a folder\n", output.c_str());
        return ExitBadArguments;
    }
    if (target.exists() && !args.force) {
        std::fprintf(stderr, "tonaro-cli: \"%s\" exists (use --force to replace it)\n", output.c_str());
        return ExitBadArguments;
    }

    // The ring tone is made under a hidden temporary name beside the target
    // and takes the target's name only once complete: a failed or
    // interrupted conversion leaves an existing file as it was.
    StopSignals signals;
    RingToneJob job(std::move(opened.media), output_path, start, finish, format);
    job.set_bitrate(args.bitrate);
    job.set_first_pass_parts(args.parts);
    job.set_fade_out(args.fade_out);
    job.set_fade_in(args.fade_in);
    if (too_long_for_phone(format, job.seconds()))
        std::fprintf(stderr,
            "tonaro-cli: warning: iPhones play ring tones of up to %d s; this one is %.1f s\n",
            int(m4r_longest_seconds), job.seconds());
    const int32_t bitrate = job.target_bitrate();
    ProgressBar bar(format == RingToneFormat::MP3 ? "encoding MP3" : "encoding");
    if (!job.start()) {
        std::fprintf(stderr, "tonaro-cli: no thread for the conversion\n");
        return ExitConversionFailed;
    }
    // The bar is redrawn every 0.1 s; a short job is not kept waiting that long.
    for (int tick = 0; job.is_running() && !job.is_done(); ++tick) {
        if (g_interrupted)
            job.request_stop();
        if (tick % 10 == 0)
            bar.show(job.second_pass_began() ? 2 : 1, job.progress());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    job.join();
    bar.show(job.second_pass_began() ? 2 : 1, job.progress());

    if (job.problem() == RingToneProblem::CannotCreate) {
        bar.end(false);
        std::fprintf(stderr, "tonaro-cli: \"%s\" cannot be written: %s\n", output.c_str(),
            pelmo::to_utf8(job.failure().text).c_str());
        return ExitBadArguments;
    }
    bool made = job.result() == ConversionResult::Made && !g_interrupted;
    std::string failure = g_interrupted ? "interrupted" : failure_text(job.result());
    if (!g_interrupted && job.result() == ConversionResult::SourceEnded)
        failure = "the source ended at " + job.source_ended_clock() + ", before the end of the range";
    int exit_code = ExitConversionFailed;
    if (made) {
        // Without --force an existing file is never replaced, not even one
        // another run made meanwhile; a proposed name then moves on to the
        // next free number.
        while (!job.publish(args.force)) {
            if (job.problem() == RingToneProblem::TargetExists && !args.output && number_of(output) < 999) {
                output = proposed_name(args.input, format, number_of(output) + 1);
                output_path = pelmo::device_path(output);
                job.set_target(output_path);
                continue;
            }
            made = false;
            if (job.problem() == RingToneProblem::TargetExists) {
                failure = "it exists now (made meanwhile; use --force to replace it)";
                exit_code = ExitBadArguments;
            } else {
                failure = "it cannot be written: " + pelmo::to_utf8(job.failure().text);
            }
            break;
        }
    }
    bar.end(made);
    if (!made) {
        // A partial file is no ring tone (the job removes it with itself).
        std::fprintf(stderr, "tonaro-cli: \"%s\" not made: %s\n", output.c_str(), failure.c_str());
        return exit_code;
    }
    if (format == RingToneFormat::MP3)
        std::fprintf(stderr, "tonaro-cli: wrote \"%s\" (%u bytes, %d kbit/s mono MP3)\n", output.c_str(),
            pelmo::FileInfo(output_path).size, int(bitrate / 1000));
    else
        std::fprintf(stderr, "tonaro-cli: wrote \"%s\" (%u bytes, %s)\n", output.c_str(),
            pelmo::FileInfo(output_path).size, format_text(format));
    std::printf("%s\n", output.c_str());
    return ExitOk;
}

static const CommandRegistration make_registration { { "make",
    "make FILE --start T [--end T] [-o OUT] [--format mp3|ogg|m4r] [--bitrate auto|32|64] [--parts auto|N] "
    "[--fade-in S] [--fade-out S] [--force]",
    "make a levelled ring tone (MP3, Ogg Vorbis or M4R) of a stretch", &command_make } };

}
