// The waveform under the marks, through the real program: it shows the
// file's sound in the start stage as soon as the stage is shown, and the
// loop with its mark in the exact-start stage; read off the screen.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/audio/support/WaveformFixtures.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"

#include <cstdlib>
#include <filesystem>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

constexpr uint32_t wave_colour = 0xA9B4BE; // the sound not yet played
constexpr uint32_t played_colour = 0xFF7A1A; // the sound played
constexpr uint32_t start_colour = 0x35C46A;

// The waveform's drawn part on the screen.
pelmo::Rect inner_on_screen(Session& s, pelmo::ControlWaveform* wave)
{
    return s.ui([&] {
        const pelmo::Rect inner = wave->inner_rect();
        const pelmo::Point origin = client_to_screen(wave->form()->window(), { inner.left, inner.top });
        return pelmo::Rect::from_size(origin, { inner.width(), inner.height() });
    });
}

// Rows of column x that show the sound (either colour).
int sound_rows(Session& s, const pelmo::Rect& inner, int x)
{
    s.paint_now();
    return s.ui([&] {
        int rows = 0;
        for (int y = inner.top; y < inner.bottom; ++y) {
            const uint32_t c = screen_surface().at(x, y) & 0x00FFFFFFu;
            rows += c == wave_colour || c == played_colour;
        }
        return rows;
    });
}

// The played position in seconds; on the user-interface thread only.
double played_now(FormMain& form)
{
    Marking& m = form.marking();
    return m.has_media() ? units_to_seconds(m.media(), m.played_position()) : 0.0;
}

void save_screen_for_review(Session& s, const std::string& name)
{
    // Screenshots for a person to look at, when asked for.
    if (const char* folder = std::getenv("TONARO_WAVEFORM_SCREENSHOTS"))
        s.save_screen((std::filesystem::path(folder) / name).string());
}

}

TEST(WaveformGui, TheStartStageShowsTheSoundAndTheExactStageTheLoopAndItsMark)
{
    // Silent for two seconds, then loud: the start stage's first stretch
    // (the file's first four seconds) is flat in its left half only.
    const std::string fixture = tonaro::test::make_silent_then_loud("e2e-wave", 2.0, 8.0);
    ASSERT_FALSE(fixture.empty());
    const bool in_child = run_in_e2e_folder({}, [&](const ProgramFolder& folder) {
        std::filesystem::copy_file(fixture, folder.path() / "music" / "wave.wav");
    });
    if (!in_child)
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"wave.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        pelmo::ControlWaveform* wave = s.ui([&] { return s.form().start_panel().waveform(); });
        ASSERT_NE(wave, nullptr) << "the default skin holds the waveform";
        ASSERT_GT(s.ui([&] { return wave->columns(); }), 100);
        // Before playback begins (a second after the stage shows).
        ASSERT_TRUE(s.wait([&] { return wave->has_columns(); }, 5));
        const std::optional<WaveformRange> range = s.ui([&] { return s.form().waveform().range(); });
        ASSERT_TRUE(range);
        EXPECT_EQ(range->from, 0.0);
        EXPECT_EQ(range->to, 4.0);
        const pelmo::Rect inner = inner_on_screen(s, wave);
        const int w = inner.width();
        // The silent half: one flat row; the loud half: most of the height.
        EXPECT_LE(sound_rows(s, inner, inner.left + w / 4), 1);
        EXPECT_LE(sound_rows(s, inner, inner.left + w / 2 - 2), 1);
        EXPECT_GT(sound_rows(s, inner, inner.left + w / 2 + 2), inner.height() / 2);
        EXPECT_GT(sound_rows(s, inner, inner.left + 3 * w / 4), inner.height() / 2);
        save_screen_for_review(s, "waveform-2-start.png");

        // Playing: the played part turns to the accent as the position moves.
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(s.wait([&] { return played_now(s.form()) > 0.5; }));
        s.paint_now();
        const uint32_t flat_played = s.pixel(inner.left + 2, inner.top + inner.height() / 2);
        EXPECT_EQ(flat_played, played_colour);

        // Past two seconds: the start in the loud part, then the exact stage.
        ASSERT_TRUE(s.wait([&] { return played_now(s.form()) > 2.6; }));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        pelmo::ControlWaveform* loop = s.ui([&] { return s.form().exact_start_panel().waveform(); });
        ASSERT_NE(loop, nullptr);
        ASSERT_TRUE(s.wait([&] { return loop->has_columns(); }, 5));
        const double start = s.ui(
            [&] { return units_to_seconds(s.form().marking().media(), s.form().marking().start_mark()); });
        const std::optional<WaveformRange> loop_range = s.ui([&] { return s.form().waveform().range(); });
        ASSERT_TRUE(loop_range);
        // The four-second loop and half a second before the mark.
        EXPECT_NEAR(loop_range->from, start - 0.5, 1e-6);
        EXPECT_NEAR(loop_range->to, start + 4.0, 1e-6);
        const pelmo::Rect loop_inner = inner_on_screen(s, loop);
        // The played position moves across the loop, away from the mark
        // (a ninth of the way in).
        ASSERT_TRUE(s.wait([&] { return loop->position_fraction() > 1.0 / 9 + 0.05; }));
        const int mark_x = s.ui([&] {
            return client_to_screen(loop->form()->window(), { loop->x_of(1.0 / 9), 0 }).x;
        });
        EXPECT_EQ(s.pixel(mark_x, loop_inner.top + 1), start_colour);
        save_screen_for_review(s, "waveform-3-exact-start.png");
    });
}
