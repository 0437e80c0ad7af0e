// Marking by eye and by hand, through the real program: the times the
// stages show (read off their labels) against the audio itself, decoded by
// ffmpeg; marks dragged on the waveform; taps on the waveform and on the
// overview that seek; the length's look above thirty seconds; and Listen
// heard (the wave-out device's samples, through SDL's disk driver) as the
// saved ring tone decodes.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/audio/support/AudioTestSupport.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ControlLabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

pelmo::ControlLabel* label_of(FormMain& form, std::u16string_view name)
{
    pelmo::ControlPanel* panel = nullptr;
    switch (form.stage()) {
    case Stage::Start:
        panel = &form.start_panel();
        break;
    case Stage::ExactStart:
        panel = &form.exact_start_panel();
        break;
    case Stage::Finish:
        panel = &form.finish_panel();
        break;
    case Stage::ExactFinish:
        panel = &form.exact_finish_panel();
        break;
    case Stage::Save:
        panel = &form.save_panel();
        break;
    case Stage::File:
        return nullptr;
    }
    return dynamic_cast<pelmo::ControlLabel*>(panel->container().find_child(name));
}

// The played position in seconds; on the user-interface thread only.
double played_now(FormMain& form)
{
    Marking& m = form.marking();
    return m.has_media() ? m.seconds_of(m.played_position()) : 0.0;
}

// The label's text as the stage shows it, empty when hidden or missing.
std::string shown_label(Session& s, std::u16string_view name)
{
    return s.ui([&] {
        pelmo::ControlLabel* label = label_of(s.form(), name);
        return label && label->is_visible() ? pelmo::to_utf8(label->label_text()) : std::string();
    });
}

// "1:07.8" (or "1:02:03.4") in seconds; nothing when it is not a time.
std::optional<double> clock_seconds(const std::string& text)
{
    double total = 0, part = 0;
    bool any = false;
    size_t i = 0;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ':'); ++i) {
        if (text[i] == ':') {
            total = (total + part) * 60;
            part = 0;
        } else {
            part = part * 10 + (text[i] - '0');
            any = true;
        }
    }
    if (!any || i + 1 >= text.size() || text[i] != '.')
        return std::nullopt;
    return total + part + (text[i + 1] - '0') / 10.0;
}

// "0:42.3 – 1:07.8 · 25.5 s" as its three numbers.
struct Selection {
    double start { -1 }, end { -1 }, length { -1 };
};

Selection parse_selection(const std::string& text)
{
    Selection s;
    const std::string dash = " \xE2\x80\x93 ", dot = " \xC2\xB7 ";
    const size_t d = text.find(dash), p = text.find(dot);
    if (d == std::string::npos || p == std::string::npos)
        return s;
    s.start = clock_seconds(text.substr(0, d)).value_or(-1);
    s.end = clock_seconds(text.substr(d + dash.size())).value_or(-1);
    s.length = std::atof(text.substr(p + dot.size()).c_str());
    return s;
}

// Mono 16-bit samples at 44.1 kHz of a file as ffmpeg decodes it (its
// channels mixed), from `from` seconds for `seconds` (all when 0).
std::vector<int16_t> ffmpeg_mono(const std::string& path, double from = 0, double seconds = 0)
{
    const std::string raw = path + ".ffmpeg.raw";
    std::vector<std::string> argv { "ffmpeg", "-v", "error", "-y", "-i", path };
    if (from > 0) {
        argv.push_back("-ss");
        argv.push_back(std::to_string(from));
    }
    if (seconds > 0) {
        argv.push_back("-t");
        argv.push_back(std::to_string(seconds));
    }
    for (const char* a : { "-ac", "1", "-ar", "44100", "-f", "s16le" })
        argv.push_back(a);
    argv.push_back(raw);
    if (!tonaro::test::run_tool(argv))
        return {};
    const std::string bytes = read_file(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

// The lag (in samples, 0 .. max_lag) at which `part` best matches `whole`
// (normalised correlation), and how well.
std::pair<int, double> best_lag(const std::vector<int16_t>& whole, const std::vector<int16_t>& part,
    int max_lag, int length)
{
    int best = -1;
    double best_score = -2;
    for (int lag = 0; lag <= max_lag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int i = 0; i < length; ++i) {
            const size_t w = size_t(lag + i);
            if (w >= whole.size() || size_t(i) >= part.size())
                break;
            const double x = whole[w], y = part[size_t(i)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double score = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : -1;
        if (score > best_score) {
            best_score = score;
            best = lag;
        }
    }
    return { best, best_score };
}

std::string disk_audio_path()
{
    const char* work = std::getenv("TONARO_TEST_WORK");
    return (std::filesystem::path(work ? work : "/tmp") / "listen-heard.raw").string();
}

}

// The times the save stage shows are those of the saved ring tone: its
// length is the decoded file's, and its beginning is where its sound
// begins in the source (found by correlating the two decodes). So in every
// format, an MP3 of varying bitrate among them.
TEST(MarkingByEye, TheStagesTimesAreTheAudiosInEveryFormat)
{
    const std::vector<MusicFile> music = {
        { Format::Pcm, 5.0, "t-pcm.wav" },
        { Format::Adpcm, 5.0, "t-adpcm.wav" },
        { Format::Pcm, 5.0, "t-vbr-source.wav" },
        { Format::Vorbis, 5.0, "t-vorbis.ogg" },
        { Format::Flac, 5.0, "t-flac.flac" },
    };
    if (!run_in_e2e_folder(music, [](const ProgramFolder& folder) {
            const std::filesystem::path source = folder.path() / "music" / "t-vbr-source.wav";
            ASSERT_TRUE(tonaro::test::run_tool({ "lame", "--quiet", "-V", "4", source.string(),
                (source.parent_path() / "t-mp3-vbr.mp3").string() }));
            std::filesystem::remove(source);
        }))
        return;
    run_program({}, [&](Session& s) {
        for (const char* name :
            { "t-pcm.wav", "t-adpcm.wav", "t-mp3-vbr.mp3", "t-vorbis.ogg", "t-flac.flac" }) {
            SCOPED_TRACE(name);
            choose_file(s, pelmo::from_utf8(name));
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            // The position while marking, as the player reports it.
            ASSERT_TRUE(s.wait([&] { return played_now(s.form()) > 0.8; }));
            const double before = played_seconds(s);
            const std::optional<double> shown = clock_seconds(shown_label(s, u"frmPosition"));
            const double after = played_seconds(s);
            ASSERT_TRUE(shown);
            EXPECT_GE(*shown, before - 0.25);
            EXPECT_LE(*shown, after + 0.25);
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));

            const MarkedRange range = mark_range(s, pelmo::from_utf8(name), 0.7, 3.2);
            if (::testing::Test::HasFatalFailure())
                return;
            const Selection selection = parse_selection(shown_label(s, u"frmSelection"));
            EXPECT_NEAR(selection.start, range.start, 0.051);
            EXPECT_NEAR(selection.end, range.finish, 0.051);
            EXPECT_NEAR(selection.length, selection.end - selection.start, 1e-9);
            const std::string ring = std::string("ring-") + name;
            save_as(s, pelmo::from_utf8(ring));
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));

            const std::string source = (music_folder() / name).string();
            const std::string saved = (rings_folder() / (ring + ".mp3")).string();
            const std::vector<int16_t> tone = ffmpeg_mono(saved);
            // Its length (LAME's own padding comes off with the gapless
            // information), within a tenth and an MP3 frame.
            EXPECT_NEAR(double(tone.size()) / 44100, selection.length, 0.1 + 1152.0 / 44100);
            // Its beginning: the source from 0.3 s before the shown start
            // matches the ring tone 0.3 s in, within a tenth.
            const double lead = 0.3;
            const std::vector<int16_t> around = ffmpeg_mono(source, selection.start - lead, 1.2);
            const auto [lag, score] = best_lag(around, tone, int(2 * lead * 44100), 22050);
            EXPECT_GT(score, 0.8);
            EXPECT_NEAR(double(lag) / 44100, lead, 0.1);
        }
    });
}

// In the exact-start stage a drag on the waveform takes the mark along
// with the pen: it lands the dragged distance away (within a column), and
// the loop plays from there; the arrow keys still nudge by a tenth.
TEST(MarkingByEye, ADragOnTheExactStagesWaveformMovesTheMarkByTheDraggedDistance)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 12.0, "eye-drag.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"eye-drag.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(s.wait([&] { return played_now(s.form()) > 1.5; }));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        pelmo::ControlWaveform* wave = s.ui([&] { return s.form().exact_start_panel().waveform(); });
        ASSERT_NE(wave, nullptr);
        ASSERT_TRUE(s.wait([&] { return wave->has_columns(); }, 5));
        const std::optional<WaveformRange> range = s.ui([&] { return s.form().waveform().range(); });
        ASSERT_TRUE(range);
        const double column_seconds = range->seconds() / range->columns;
        auto start_seconds = [&] { return s.form().marking().seconds_of(s.form().marking().start_mark()); };
        const double before = s.ui(start_seconds);
        // The mark's column on the screen, then 40 pixels to the right.
        const pelmo::Point at = s.ui([&] {
            const int x = wave->x_of((before - range->from) / range->seconds());
            const pelmo::Rect inner = wave->inner_rect();
            return client_to_screen(wave->form()->window(), { x, (inner.top + inner.bottom) / 2 });
        });
        const int distance = 40;
        s.press(at);
        for (int step = 10; step <= distance; step += 10) {
            s.ui([&] { inject_pointer_move({ at.x + step, at.y }); });
            s.settle();
        }
        s.release({ at.x + distance, at.y });
        const double after = s.ui(start_seconds);
        EXPECT_NEAR(after - before, distance * column_seconds, column_seconds + 1e-9);
        // The loop starts again at the new mark.
        ASSERT_TRUE(s.wait([&] {
            const double played = played_now(s.form());
            return played >= after && played < after + 1.0;
        }));
        EXPECT_NE(s.ui([&] { return s.form().waveform().range(); }), range) << "the stretch follows the mark";
        // The keys still nudge by a tenth.
        s.key(VK_RIGHT);
        EXPECT_NEAR(s.ui(start_seconds) - after, 0.1, 0.001);

        // A tap in the start stage's waveform seeks there.
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        choose_file(s, u"eye-drag.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        pelmo::ControlWaveform* start_wave = s.ui([&] { return s.form().start_panel().waveform(); });
        ASSERT_TRUE(s.wait([&] { return start_wave->has_columns(); }, 5));
        const std::optional<WaveformRange> page = s.ui([&] { return s.form().waveform().range(); });
        ASSERT_TRUE(page);
        const pelmo::Point three_quarters = s.ui([&] {
            const pelmo::Rect inner = start_wave->inner_rect();
            return client_to_screen(start_wave->form()->window(),
                { start_wave->x_of(0.75), (inner.top + inner.bottom) / 2 });
        });
        const double target = page->from + 0.75 * page->seconds();
        s.tap(three_quarters);
        ASSERT_TRUE(s.wait([&] {
            const double played = played_now(s.form());
            return played >= target - 0.05 && played < target + 0.6;
        }));
    });
}

// The position bar holds the whole file's waveform once it is worked out
// (loud where the file is loud), and a tap on it seeks.
TEST(MarkingByEye, TheOverviewShowsTheWholeSongAndATapOnItSeeks)
{
    if (!run_in_e2e_folder({ { Format::Flac, 20.0, "eye-whole.flac" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"eye-whole.flac");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(s.wait([&] { return s.form().overview().complete(); }, 20));
        ASSERT_TRUE(s.wait([&] {
            const std::vector<WavePeak>& columns = s.form().position_bar().overview();
            return !columns.empty() && !columns.back().empty();
        }));
        const std::vector<WavePeak> columns = s.ui([&] { return s.form().position_bar().overview(); });
        EXPECT_EQ(int(columns.size()), s.ui([&] { return s.form().position_bar().columns(); }));
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_FALSE(columns[i].empty()) << "column " << i;
            EXPECT_GT(columns[i].high - columns[i].low, 8000) << "column " << i;
        }
        ASSERT_TRUE(wait_playing(s));
        const pelmo::Point at = s.ui([&] {
            ControlPositionBar& bar = s.form().position_bar();
            const pelmo::Point p = bar.position();
            return client_to_screen(bar.form()->window(),
                { p.x + bar.size().width / 2, p.y + bar.size().height / 2 });
        });
        s.tap(at);
        const double half = s.ui([&] {
            ControlPositionBar& bar = s.form().position_bar();
            return s.form().marking().seconds_of(int32_t(
                s.form().marking().file_size() * bar.fraction_at(bar.position().x + bar.size().width / 2)));
        });
        ASSERT_TRUE(
            s.wait([&] { return played_now(s.form()) >= half - 0.05 && played_now(s.form()) < half + 1.0; }));
    });
}

// Above thirty seconds the length reads in the accent, with the note that
// says why; at thirty or below it reads as the other times do.
TEST(MarkingByEye, ALongSelectionChangesTheLengthsLookAndSaysWhy)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 40.0, "eye-long.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"eye-long.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        EXPECT_FALSE(shown_label(s, u"frmSelection").empty());
        // A tap on the position bar at 85 % of the file: past 30 s.
        const pelmo::Point far = s.ui([&] {
            ControlPositionBar& bar = s.form().position_bar();
            const pelmo::Point p = bar.position();
            return client_to_screen(bar.form()->window(),
                { p.x + bar.size().width * 85 / 100, p.y + bar.size().height / 2 });
        });
        s.tap(far);
        ASSERT_TRUE(s.wait([&] { return played_now(s.form()) > 31; }));
        EXPECT_TRUE(s.wait([&] {
            const pelmo::ControlLabel* long_one = label_of(s.form(), u"frmSelectionLong");
            const pelmo::ControlLabel* plain = label_of(s.form(), u"frmSelection");
            return long_one && long_one->is_visible() && plain && !plain->is_visible();
        })) << "shown: \""
            << shown_label(s, u"frmSelection") << "\" and \"" << shown_label(s, u"frmSelectionLong") << "\"";
        s.soft_left();
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        const Selection selection = parse_selection(shown_label(s, u"frmSelectionLong"));
        EXPECT_GT(selection.length, 30.0);
        EXPECT_TRUE(shown_label(s, u"frmSelection").empty());
        EXPECT_EQ(shown_label(s, u"frmLengthNote"), "longer than many phones play");
    });
}

// Listen plays the selection as it will be saved: levelled, mono, with the
// fades ticked, at the fade length the menu chose. The wave-out device's
// samples (SDL's disk driver) match the saved file's decode within the
// MP3's error, fades included.
TEST(MarkingByEye, ListenPlaysTheSelectionAsItWillBeSaved)
{
    const std::string capture = disk_audio_path();
    if (!run_in_e2e_folder({ { Format::Pcm, 5.0, "eye-tune.wav" } }, {},
            { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture }))
        return;
    run_program({}, [&](Session& s) {
        // The menu's "Fade length" (after the languages and the formats):
        // its first entry, half a second.
        s.soft_right();
        for (int i = 0; i < 3; ++i)
            s.key(VK_DOWN);
        s.key(VK_RIGHT);
        s.key(VK_DOWN);
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait([] {
            return read_file(program_folder() / "Settings.ini").find(utf16le(u"FadeSeconds 0.5\n").substr(2))
                != std::string::npos;
        }));
        mark_range(s, u"eye-tune.wav", 0.5, 3.6);
        if (::testing::Test::HasFatalFailure())
            return;
        // Both fades.
        s.tap(*s.ui([&] { return s.form().save_panel().fade_in_box(); }));
        s.tap(*s.ui([&] { return s.form().save_panel().fade_out_box(); }));
        std::filesystem::remove(capture);
        s.tap(*s.ui([&]() -> const pelmo::Control* { return &s.form().save_panel().play; }));
        ASSERT_TRUE(s.wait([&] { return s.form().save_panel().play.is_checked(); }));
        ASSERT_TRUE(s.wait([&] { return !s.form().save_panel().play.is_checked(); }, 20));
        save_as(s, u"heard");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The device's frames, without the silence it writes while idle.
    std::ifstream in(capture, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::vector<int16_t> heard;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int16_t v = int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (v != 0 || !heard.empty())
            heard.push_back(v);
    }
    while (!heard.empty() && heard.back() == 0)
        heard.pop_back();
    const std::vector<int16_t> saved = ffmpeg_mono((rings_folder() / "heard.mp3").string());
    ASSERT_GT(saved.size(), 44100u);
    ASSERT_GT(heard.size(), 44100u);
    // The first frames of the fade-in are silent, so the heard samples begin
    // a little into the file.
    const auto [lag, score] = best_lag(saved, heard, 2000, 44100);
    EXPECT_GT(score, 0.97);
    double error = 0, power = 0;
    const size_t n = std::min(heard.size(), saved.size() - size_t(lag));
    for (size_t i = 0; i < n; ++i) {
        const double d = double(heard[i]) - saved[i + size_t(lag)];
        error += d * d;
        power += double(saved[i + size_t(lag)]) * saved[i + size_t(lag)];
    }
    EXPECT_LT(std::sqrt(error / power), 0.2) << "the MP3's error, at most";
    EXPECT_NEAR(double(n) / 44100, double(saved.size()) / 44100, 0.06);
    // The level: the loudest of each within a few percent.
    auto peak = [](const std::vector<int16_t>& v) {
        int m = 0;
        for (int16_t x : v)
            m = std::max(m, std::abs(int(x)));
        return m;
    };
    EXPECT_NEAR(double(peak(heard)) / peak(saved), 1.0, 0.1);
    // The fades: quiet at both ends, full in the middle.
    auto rms = [](const std::vector<int16_t>& v, size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count && i < v.size(); ++i)
            sum += double(v[i]) * v[i];
        return std::sqrt(sum / double(count));
    };
    const double middle = rms(heard, heard.size() / 2, 4410);
    EXPECT_LT(rms(heard, 0, 441), 0.1 * middle);
    EXPECT_LT(rms(heard, heard.size() - 441, 441), 0.1 * middle);
    EXPECT_NEAR(rms(heard, 11025 - 2205, 4410) / middle, 0.5, 0.15);
}
