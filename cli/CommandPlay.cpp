// tonaro-cli play FILE [--from T] [--to T] [--fade-in S] [--fade-out S]:
// plays a file (or a stretch of it) through the same chain as the preview,
// media source -> fade filters -> PCM player, showing the played position
// once a second. Ctrl+C stops it cleanly.

#include "audio/FadeFilter.h"
#include "audio/MediaFile.h"
#include "cli/Commands.h"
#include "cli/MediaArgument.h"
#include "cli/TimeArgument.h"
#include "pelmo/platform/audio/WaveOut.h"
#include "playback/WaveOutPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace tonaro {

namespace {

std::atomic<bool> g_interrupted { false };

void on_play_interrupt(int) { g_interrupted.store(true); }

struct PlayArguments {
    const char* input { nullptr };
    std::optional<double> from;
    std::optional<double> to;
    std::optional<double> fade_in;
    std::optional<double> fade_out;
};

bool parse_arguments(int argc, char** argv, PlayArguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        std::optional<double>* target = nullptr;
        if (std::strcmp(argv[i], "--from") == 0)
            target = &args.from;
        else if (std::strcmp(argv[i], "--to") == 0)
            target = &args.to;
        else if (std::strcmp(argv[i], "--fade-in") == 0)
            target = &args.fade_in;
        else if (std::strcmp(argv[i], "--fade-out") == 0)
            target = &args.fade_out;
        if (target) {
            if (!has_value)
                return false;
            *target = parse_time(argv[++i]);
            if (!*target)
                return false;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            return false;
        } else if (!args.input) {
            args.input = argv[i];
        } else {
            return false;
        }
    }
    return args.input && (!args.from || !args.to || *args.from < *args.to);
}

// Where the listener is: the reader's position less what is still queued
// in the player, converted from frames to the media's units.
int64_t played_position(MediaControl& control, PlayerPCM& player)
{
    const int64_t position = control.position();
    const int rate = control.rate();
    if (rate <= 0)
        return position;
    const double queued = player.unplayed_frames() * control.units_per_second() / rate;
    return position - static_cast<int64_t>(queued);
}

// Restores the previous Ctrl+C handling when the command ends.
class InterruptGuard {
public:
    InterruptGuard()
    {
        g_interrupted.store(false);
        m_previous = std::signal(SIGINT, on_play_interrupt);
    }
    ~InterruptGuard() { std::signal(SIGINT, m_previous); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*m_previous)(int) { SIG_DFL };
};

}

int command_play(int argc, char** argv)
{
    PlayArguments args;
    if (!parse_arguments(argc, argv, args)) {
        std::fprintf(stderr,
            "usage: tonaro-cli play FILE [--from SECONDS] [--to SECONDS] [--fade-in SECONDS] [--fade-out "
            "SECONDS]\n");
        return ExitFailure;
    }
    OpenedMedia opened = open_media_argument(args.input);
    if (!opened.media)
        return opened.exit_code;
    MediaFile& media = *opened.media;
    MediaControl& control = media.control();
    if (!pelmo::platform::wave_out_startup()) {
        std::fprintf(stderr, "tonaro-cli: no audio output\n");
        return ExitFailure;
    }

    const double length = units_to_seconds(control, control.size());
    const double from = std::min(args.from.value_or(0.0), length);
    const double to = std::min(args.to.value_or(length), length);
    const int64_t start = seconds_to_units(control, from);
    const int64_t finish = args.to ? seconds_to_units(control, to) : control.size();

    // Two fades, each measured from the start of playing: a rise over the
    // first seconds and a fall over the last ones.
    FadeFilter rise;
    FadeFilter fall;
    if (args.fade_in)
        rise.configure(0.0, *args.fade_in, true);
    if (args.fade_out) {
        const double span = std::max(to - from, 0.0);
        fall.configure(std::max(span - *args.fade_out, 0.0), span, false);
    }
    WaveOutPlayer player;
    connect(media.source(), &rise);
    connect(rise, &fall);
    connect(fall, &player);
    if (start > 0) {
        control.seek(start);
        media.reset();
    }

    InterruptGuard interrupt;
    const uint64_t opened_before = pelmo::platform::wave_out_counts().opened;
    if (!player.play()) {
        std::fprintf(stderr, "tonaro-cli: the player did not start\n");
        return ExitFailure;
    }
    std::fprintf(stderr, "tonaro-cli: playing \"%s\" from %.1f s to %.1f s\n", args.input, from, to);

    auto next_report = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool linked = true;
    while (!player.is_finished()) {
        if (g_interrupted.load()) {
            player.stop();
            std::fprintf(stderr, "tonaro-cli: stopped\n");
            break;
        }
        // The played position is an estimate (a decoder may hold PCM the
        // reader's position already counts): it ends a stretch, while the
        // end of the file is left to the player.
        const int64_t heard = played_position(control, player);
        if (args.to && heard >= finish) {
            player.stop();
            break;
        }
        // Past the end of the stretch nothing more is pulled; the player
        // plays out what it holds.
        if (linked && control.position() >= finish) {
            connect(media.source(), nullptr);
            linked = false;
        }
        if (std::chrono::steady_clock::now() >= next_report) {
            std::fprintf(stderr, "tonaro-cli: %.1f s\n",
                units_to_seconds(control, std::max<int64_t>(heard, 0)));
            next_report += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    connect(media.source(), nullptr);
    if (!g_interrupted.load() && pelmo::platform::wave_out_counts().opened == opened_before && from < to) {
        std::fprintf(stderr, "tonaro-cli: the audio device could not be opened\n");
        return ExitFailure;
    }
    return ExitOk;
}

static const CommandRegistration play_registration { { "play",
    "play FILE [--from T] [--to T] [--fade-in S] [--fade-out S]", "play a file (Ctrl+C stops)",
    &command_play } };

}
