// The save stage's fade-out box: ticked by a tap, it makes the saved ring
// tone's last second fall to silence (read back from the file by mpg123),
// and the tick is written to the settings file and back after a restart;
// an older settings file without it starts unticked. A skin made before
// the box (the default skin without it) still loads, shows no box and
// fades nothing.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/app/support/RingToneCheck.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "pelmo/platform/window/Input.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

std::filesystem::path settings_file() { return program_folder() / "Settings.ini"; }

// On the user-interface thread.
bool ticked_now(FormMain& form)
{
    pelmo::ControlCheckBox* box = form.save_panel().fade_out_box();
    return box && box->is_checked();
}

bool box_ticked(Session& s)
{
    return s.ui([&] { return ticked_now(s.form()); });
}

// Replaces the program folder's default skin with the built one less the
// fade boxes: its source as skinc dumps it, without the boxes' automatic
// entries and controls, compiled again beside the same pictures.
void use_skin_without_the_box(const ProgramFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path built = dist_folder() / "skins";
    const fs::path skinc = dist_folder().parent_path() / "bin" / "skinc";
    const fs::path skins = folder.path() / "skins", own = skins / "default";
    fs::remove(skins);
    fs::create_directories(own);
    fs::create_directory_symlink(built / "settings", skins / "settings");
    for (const fs::directory_entry& entry : fs::directory_iterator(built / "default"))
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), own / entry.path().filename());
    const std::string dumped = (own / "full.skinsrc").string(), old = (own / "old.skinsrc").string();
    ASSERT_EQ(std::system(("'" + skinc.string() + "' dump '" + (built / "default" / "default.skin").string()
                  + "' > '" + dumped + "'")
                              .c_str()),
        0);
    std::ifstream in(dumped);
    std::ostringstream kept;
    int removed = 0;
    bool in_box = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "  auto chkFadeOut Auto.CheckBox" || line == "  auto chkFadeIn Auto.CheckBox") {
            ++removed;
            continue;
        }
        if (line == "  control chkFadeOut" || line == "  control chkFadeIn")
            in_box = true;
        else if (!in_box)
            kept << line << "\n";
        else if (line == "  end")
            in_box = false;
    }
    ASSERT_GT(removed, 0);
    std::ofstream(old) << kept.str();
    ASSERT_EQ(std::system(
                  ("'" + skinc.string() + "' compile '" + old + "' '" + (own / "default.skin").string() + "'")
                      .c_str()),
        0);
}

double rms(const std::vector<short>& samples, long from, long count)
{
    double sum = 0;
    for (long i = from; i < from + count; ++i) {
        const double x = i >= 0 && i < long(samples.size()) ? samples[size_t(i)] : 0;
        sum += x * x;
    }
    return std::sqrt(sum / double(count));
}

}

TEST(FadeOut, TheTickedBoxFadesTheRingTonesLastSecondAndIsRemembered)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 6.0, "Tune.wav" } }, [](const ProgramFolder& folder) {
            // Written by a program that knew no fade-out.
            folder.write("Settings.ini", utf16le(u"Language English\n"));
        }))
        return;
    MarkedRange plain_range, faded_range;
    run_program({}, [&](Session& s) {
        plain_range = mark_range(s, u"Tune.wav", 0.4, 3.4);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(s.ui([&] { return s.form().save_panel().fade_out_box() != nullptr; }));
        EXPECT_FALSE(box_ticked(s));
        EXPECT_EQ(s.ui([&] { return s.form().save_panel().fade_out_box()->text(); }),
            text_of(s, u"skin_FadeOut"));
        save_as(s, u"plain");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));

        s.tap(*s.ui([&] { return s.form().save_panel().fade_out_box(); }));
        ASSERT_TRUE(s.wait([&] { return ticked_now(s.form()); }));
        // Ticking does not play or leave the stage.
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
        EXPECT_FALSE(s.ui([&] { return s.form().save_panel().play.is_checked(); }));
        // The same range again, so that the two files compare.
        faded_range = plain_range;
        save_as(s, u"faded");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_NE(read_file(settings_file()).find(utf16le(u"FadeOut 1\n").substr(2)), std::string::npos);

    // Both are ring tones of the range, at the level the first pass set.
    const std::string plain_path = (rings_folder() / "plain.mp3").string();
    const std::string faded_path = (rings_folder() / "faded.mp3").string();
    expect_ring_tone(plain_path, plain_range.seconds());
    expect_ring_tone(faded_path, faded_range.seconds());
    const DecodedRingTone plain = decode_ring_tone(plain_path);
    const DecodedRingTone faded = decode_ring_tone(faded_path);
    ASSERT_TRUE(plain.decoded && faded.decoded);
    ASSERT_EQ(faded.rate, 44100);
    ASSERT_EQ(faded.channels, 1);
    ASSERT_EQ(faded.samples.size(), plain.samples.size());

    // The range's first sample behind LAME's and the decoder's delays.
    const long delay = 576 + 529, window = 4410;
    const long end = delay + long(std::lround(faded_range.seconds() * 44100)), fade_start = end - 44100;
    const double level = rms(plain.samples, delay + 4410, fade_start - delay - 2 * 4410);
    ASSERT_GT(level, 5000);
    EXPECT_NEAR(rms(faded.samples, delay + 4410, fade_start - delay - 2 * 4410) / level, 1.0, 0.01);
    // The test signal's level wanders with its sweeps: each tenth of the
    // fade is measured against the same tenth without it. The gain falls
    // tenth by tenth along the straight line down.
    double previous = 1.05;
    for (int k = 0; k < 10; ++k) {
        const long at = fade_start + k * window;
        const double gain = rms(faded.samples, at, window) / rms(plain.samples, at, window);
        EXPECT_NEAR(gain, 1.0 - (k + 0.5) / 10.0, 0.06) << "tenth " << k << " of the fade";
        EXPECT_LT(gain, previous) << "tenth " << k << " of the fade";
        previous = gain;
    }
    EXPECT_LT(rms(faded.samples, end - window, window), 0.1 * level);
    EXPECT_GT(rms(plain.samples, end - window, window), 0.8 * level);

    // A restart shows the box ticked; untick it by keys (the focus goes
    // from the play box down to the fade boxes and across to it, then
    // Enter), and the
    // next start finds it unticked.
    run_program({}, [](Session& s) {
        EXPECT_TRUE(box_ticked(s));
        mark_range(s, u"Tune.wav", 0.2, 1.0);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(box_ticked(s));
        ASSERT_TRUE(s.ui([&] { return s.form().save_panel().play.is_focused(); }));
        // Down reaches the row of the fade boxes; Right goes on to "Fade out".
        s.key(VK_DOWN);
        if (s.ui([&] { return s.form().save_panel().fade_in_box()->is_focused(); }))
            s.key(VK_RIGHT);
        ASSERT_TRUE(s.ui([&] { return s.form().save_panel().fade_out_box()->is_focused(); }));
        s.key(VK_RETURN);
        EXPECT_TRUE(s.wait([&] { return !ticked_now(s.form()); }));
        EXPECT_FALSE(s.ui([&] { return s.form().save_panel().play.is_checked(); }));
    });
    EXPECT_NE(read_file(settings_file()).find(utf16le(u"FadeOut 0\n").substr(2)), std::string::npos);
    run_program({}, [](Session& s) { EXPECT_FALSE(box_ticked(s)); });
}

TEST(FadeOut, AnOlderSkinWithoutTheBoxLoadsAndFadesNothing)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }, [](const ProgramFolder& folder) {
            use_skin_without_the_box(folder);
            // Ticked with a skin that had the box.
            folder.write("Settings.ini", utf16le(u"Language English\nFadeOut 1\n"));
        }))
        return;
    MarkedRange range;
    run_program({}, [&](Session& s) {
        range = mark_range(s, u"Tune.wav", 0.3, 2.3);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(s.ui([&] { return s.form().save_panel().fade_out_box(); }), nullptr);
        // The keys still go from the play box to Save.
        EXPECT_TRUE(s.ui([&] { return s.form().save_panel().play.is_focused(); }));
        s.key(VK_TAB);
        EXPECT_TRUE(s.ui([&] { return s.form().save_panel().save.is_focused(); }));
        save_as(s, u"plain");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string path = (rings_folder() / "plain.mp3").string();
    expect_ring_tone(path, range.seconds());
    const DecodedRingTone tone = decode_ring_tone(path);
    ASSERT_TRUE(tone.decoded);
    // Its last tenth of a second is as loud as the rest.
    const long delay = 576 + 529, end = delay + long(std::lround(range.seconds() * 44100)), window = 4410;
    const double level = rms(tone.samples, delay + window, end - delay - 3 * window);
    EXPECT_GT(rms(tone.samples, end - window, window), 0.8 * level);
    // The tick the skin cannot show is kept.
    EXPECT_NE(read_file(settings_file()).find(utf16le(u"FadeOut 1\n").substr(2)), std::string::npos);
}
