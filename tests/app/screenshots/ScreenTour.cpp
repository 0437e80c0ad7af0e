#include "tests/app/screenshots/ScreenTour.h"

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/ControlProgress.h"
#include "tests/audio/support/WaveformFixtures.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tonaro::testing {

using namespace pelmo::platform;

namespace {

// The song is long enough for the conversion to be seen at work.
const std::u16string song = u"Morning song.mp3";

std::vector<MusicFile> music()
{
    return { { Format::Vorbis, 2.0, "Bells at dawn.ogg" },
        { Format::Pcm, 1.0, "Night drive (live recording at the old harbour).wav" },
        { Format::Musepack, 1.0, "Ring ring.mpc" }, { Format::Pcm, 1.0, "Sea.wav" } };
}

// The song beats twice a second, each beat dying away, so the waveform
// under the marks shows something to place a mark on. Made once per work
// folder under a name of the process's own and renamed into place whole:
// tours of several screens run side by side.
std::string make_song()
{
    const std::string path = test::work_path("tour-song.mp3");
    if (std::filesystem::exists(path))
        return path;
    const std::string own = "." + std::to_string(getpid()) + ".tour-song";
    const std::string made = test::make_silent_then_loud(own, 0.0, 150.0, true);
    std::error_code error;
    for (const char* leftover : { ".raw", ".wav" })
        std::filesystem::remove(test::work_path(own + leftover), error);
    if (made.empty())
        return {};
    std::filesystem::rename(made, path, error);
    return error ? std::string() : path;
}

class Camera {
public:
    Camera(Session& s, const ScreenVariant& v)
        : m_session(s)
        , m_prefix(v.screen + "-" + v.edition + "-" + v.language + "-")
    {
    }
    void shoot(const std::string& stage)
    {
        const std::filesystem::path path = shots_folder() / (m_prefix + stage + ".png");
        EXPECT_TRUE(m_session.save_screen(path.string())) << path;
        m_written.push_back(path);
    }
    std::vector<std::filesystem::path> written() const { return m_written; }

private:
    Session& m_session;
    std::string m_prefix;
    std::vector<std::filesystem::path> m_written;
};

bool smartphone()
{
    const char* edition = std::getenv("TONARO_EDITION");
    return edition && std::string(edition) == "smartphone";
}

void wait_seconds_played(Session& s, double seconds)
{
    s.wait(
        [&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= seconds;
        },
        15);
}

// Until the stretch the stage shows has its waveform (a skin without the
// control has none to wait for), so the shot does not catch it empty.
void wait_waveform(Session& s)
{
    s.wait(
        [&] {
            const std::optional<WaveformRange>& range = s.form().waveform().range();
            return !range || s.form().waveform().feed().cached(*range);
        },
        5);
    s.paint_now();
}

// The save dialog, from the save stage: the pen on a Pocket PC, the menu
// key on a smartphone.
void open_save_dialog(Session& s)
{
    s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
    ASSERT_TRUE(wait_form(s, u"FormSave"));
}

// Over the proposed name (or what is left of a refused one), whatever part
// of it is selected.
void type_name(Session& s, std::u16string_view name)
{
    const size_t length = s.ui([] {
        auto* edit = dynamic_cast<pelmo::ControlEdit*>(pelmo::Form::current()->find_child(u"edtName"));
        return edit ? edit->text().size() : size_t(40);
    });
    s.key(VK_END);
    for (size_t i = 0; i < length; ++i)
        s.key(VK_BACK);
    if (!name.empty())
        s.type(name);
}

void back_to_main(Session& s, uint32_t key)
{
    s.key(key);
    ASSERT_TRUE(wait_form(s, u"FormMain", 30));
}

void tour_steps(Session& s, Camera& camera, Tour tour)
{
    const bool phone = smartphone();
    // The list, a few rows down.
    s.key(VK_DOWN);
    s.key(VK_DOWN);
    camera.shoot("1-file");
    if (tour == Tour::MainFormOnly)
        return;

    // The menu, with its languages open.
    s.soft_right();
    s.key(VK_DOWN);
    s.key(VK_RIGHT);
    camera.shoot("12-menu");
    // Out of the languages, then out of the menu (one more would go up a
    // folder).
    s.key(VK_ESCAPE);
    s.key(VK_ESCAPE);
    ASSERT_TRUE(wait_form(s, u"FormMain"));
    // The menu again, with the ring-tone formats open (the chosen one ticked).
    s.soft_right();
    s.key(VK_DOWN);
    s.key(VK_DOWN);
    s.key(VK_RIGHT);
    camera.shoot("13-format");
    s.key(VK_ESCAPE);
    s.key(VK_ESCAPE);
    ASSERT_TRUE(wait_form(s, u"FormMain"));

    // A file that is no audio: the report says so.
    choose_file(s, u"Broken.mp3");
    ASSERT_TRUE(wait_form(s, u"FormReport", 5));
    camera.shoot("13-not-audio");
    back_to_main(s, phone ? VK_F1 : VK_RETURN); // its OK: the left soft key on a smartphone
    ASSERT_TRUE(s.wait_stage(Stage::File));

    // Listening, and the start by ear.
    choose_file(s, song);
    ASSERT_TRUE(s.wait_stage(Stage::Start));
    ASSERT_TRUE(wait_playing(s));
    wait_seconds_played(s, 1.5);
    wait_waveform(s);
    camera.shoot("2-start");
    if (phone)
        s.soft_left();
    else
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
    ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
    // Two nudges: the pen on the arrow, which must not look held after.
    for (int i = 0; i < 2; ++i) {
        if (phone)
            s.key(VK_RIGHT);
        else
            s.tap(*s.ui([&] { return &s.form().exact_start_panel().right; }));
    }
    wait_waveform(s);
    camera.shoot("3-exact-start");
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Finish));

    // A long stretch, so that the conversion can be seen at work: a jump
    // on the position bar. (A smartphone has no pen; its emulated screen
    // takes the tap all the same, which spares the tour a minute of
    // listening.)
    const pelmo::Rect bar = s.screen_rect(*s.ui([&] { return &s.form().position_bar(); }));
    s.tap({ bar.left + bar.width() * 62 / 100, bar.top + bar.height() / 2 });
    wait_seconds_played(s, 85);
    // Until the bar shows it (it follows playback on a timer).
    s.wait([&] { return s.form().position_bar().to() > 0.5; }, 5);
    wait_waveform(s);
    camera.shoot("4-finish");
    // Its menu: the step back to the start.
    s.soft_right();
    camera.shoot("15-finish-menu");
    s.key(VK_ESCAPE);
    ASSERT_TRUE(wait_form(s, u"FormMain"));
    ASSERT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Finish);
    s.soft_left(); // "Finish"
    ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
    s.key(VK_LEFT);
    wait_waveform(s);
    camera.shoot("5-exact-finish");
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Save));
    camera.shoot("6-save");
    // The fade boxes ticked with Space (Fade in only where the layout has
    // it), the focus on Save: the ticks and the focus ring side by side.
    // Then the ticks come off again.
    const bool fade_in = s.ui([&] { return s.form().save_panel().fade_in_box() != nullptr; });
    for (int box = 0; box < (fade_in ? 2 : 1); ++box) {
        s.key(VK_TAB);
        s.key(VK_SPACE);
    }
    s.key(VK_TAB);
    camera.shoot("6-save-ticked");
    // Save, Set as ring tone, Exit, Listen, then the boxes again.
    for (int i = 0; i < 3; ++i)
        s.key(VK_TAB);
    for (int box = 0; box < (fade_in ? 2 : 1); ++box) {
        s.key(VK_TAB);
        s.key(VK_SPACE);
    }

    // The name, then the conversion, cancelled half way.
    open_save_dialog(s);
    if (::testing::Test::HasFatalFailure())
        return;
    camera.shoot("7-name");
    type_name(s, u"Morning");
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormConverting", 30));
    s.wait(
        [] {
            pelmo::Form* form = pelmo::Form::current();
            auto* bar
                = form ? dynamic_cast<pelmo::ControlProgress*>(form->find_child(u"pbConverting")) : nullptr;
            return !bar || bar->value() > 0.3;
        },
        30);
    if (s.current_form_name() == u"FormConverting") {
        camera.shoot("8-converting");
        back_to_main(s, VK_ESCAPE);
    }

    // A name that already exists: the question.
    open_save_dialog(s);
    if (::testing::Test::HasFatalFailure())
        return;
    type_name(s, u"kept");
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormYesNo"));
    camera.shoot("10-yes-no");
    back_to_main(s, VK_ESCAPE);

    // A name the device refuses: the report.
    open_save_dialog(s);
    if (::testing::Test::HasFatalFailure())
        return;
    type_name(s, u"why?");
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormReport"));
    camera.shoot("9-report");
    // Its OK (the left soft key on a smartphone) leaves the name to mend,
    // the "?" selected.
    s.key(phone ? VK_F1 : VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormSave"));
    camera.shoot("9-report-mend");
    // A name too long for the folder: the report names the limit.
    type_name(s, std::u16string(250, u'n'));
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormReport"));
    camera.shoot("9-report-long");
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormSave"));
    type_name(s, u"");
    back_to_main(s, VK_ESCAPE);
    // The save stage again, after the pen has been on its button.
    camera.shoot("6-save-after");

    // Leaving a selection never saved: the question, answered no.
    s.key(VK_ESCAPE);
    ASSERT_TRUE(wait_form(s, u"FormYesNo"));
    camera.shoot("14-discard");
    back_to_main(s, VK_ESCAPE);
    // Saved: the stage says where it went.
    open_save_dialog(s);
    if (::testing::Test::HasFatalFailure())
        return;
    type_name(s, u"Evening");
    s.key(VK_RETURN);
    ASSERT_TRUE(
        s.wait([&] { return pelmo::Form::current() == &s.form() && s.form().save_panel().shows_saved(); },
            120));
    camera.shoot("6-save-saved");

    // About, last, from the file stage's menu (languages, formats, the fade
    // length, Help, About, Exit).
    s.key(VK_ESCAPE);
    ASSERT_TRUE(s.wait_stage(Stage::File));
    s.soft_right();
    for (int i = 0; i < 5; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormAbout"));
    camera.shoot("11-about");
    // Its close button; on a smartphone the only entry of its menu key.
    if (phone) {
        s.soft_right();
        s.key(VK_DOWN);
        s.key(VK_RETURN);
    } else {
        tap_button(s, u"btnClose");
    }
    ASSERT_TRUE(wait_form(s, u"FormMain"));
}

}

std::vector<ScreenVariant> all_screen_variants()
{
    const std::vector<std::pair<std::string, std::string>> screens = { { "240x320", "pocketpc" },
        { "480x640", "pocketpc" }, { "320x240", "pocketpc" }, { "640x480", "pocketpc" },
        { "240x240", "pocketpc" }, { "176x220", "smartphone" }, { "240x320", "smartphone" },
        // Phones: the tall layouts, upright and turned, at scales 2 and 3.
        { "720x1440", "pocketpc" }, { "1440x720", "pocketpc" }, { "1080x2340", "pocketpc" } };
    std::vector<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(dist_folder())) {
        if (entry.path().extension() == ".lng")
            languages.push_back(entry.path().stem().string());
    }
    std::sort(languages.begin(), languages.end());
    std::vector<ScreenVariant> all;
    for (const auto& [screen, edition] : screens)
        for (const std::string& language : languages)
            all.push_back({ screen, edition, language });
    return all;
}

std::filesystem::path shots_folder()
{
    if (const char* folder = std::getenv("TONARO_SHOTS_DIR"); folder && *folder)
        return folder;
    return dist_folder().parent_path() / "screenshots";
}

std::vector<std::filesystem::path> run_screen_tour(const ScreenVariant& variant, Tour tour)
{
    // The main form alone needs no long song.
    const std::string made_song = tour == Tour::MainFormOnly ? std::string() : make_song();
    if (tour != Tour::MainFormOnly && made_song.empty()) {
        ADD_FAILURE() << "sox or lame could not make the song";
        return {};
    }
    const auto prepare = [&](const ProgramFolder& folder) {
        if (!made_song.empty())
            std::filesystem::copy_file(made_song, folder.path() / "music" / pelmo::to_utf8(song));
        // A ring tone the question asks about, where each edition saves.
        for (const char* rings : { "music/Rings/kept.mp3", "docs/kept.mp3" })
            folder.write(rings, "an older ring tone");
        // Not audio at all: the program says so.
        folder.write("music/Broken.mp3", std::string(4096, 'x'));
        std::filesystem::create_directories(folder.path() / "music" / "Podcasts");
        std::filesystem::create_directories(folder.path() / "music" / "Recordings");
        folder.write("Settings.ini",
            utf16le(u"Language " + pelmo::from_utf8(variant.language) + u"\nCurrentFolder "
                + device(folder.path() / "music") + u"\n"));
    };
    if (!run_in_e2e_folder(music(), prepare,
            { "TONARO_SCREEN=" + variant.screen, "TONARO_EDITION=" + variant.edition }))
        return {};
    std::filesystem::create_directories(shots_folder());
    std::vector<std::filesystem::path> written;
    run_program(
        {},
        [&](Session& s) {
            Camera camera(s, variant);
            tour_steps(s, camera, tour);
            written = camera.written();
        },
        300);
    return written;
}

}
