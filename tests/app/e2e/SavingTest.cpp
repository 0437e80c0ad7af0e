// Saving through the dialogs: the overwrite question, cancelling either
// pass, a conversion that fails, refused names (mended in the open
// dialog), and assigning.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/app/support/RingToneCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "audio/RingToneJob.h"
#include "pelmo/system/Text.h"

#include "app/program/ExitSignals.h"
#include "app/settings/Languages.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Registry.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/ControlProgress.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// A folder nobody may write to, root included (as root through the
// immutable flag, which even root's writes respect), and back.
void set_unwritable(const std::filesystem::path& folder, bool unwritable)
{
    if (geteuid() == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
        ::close(fd);
    } else {
        std::filesystem::permissions(folder,
            unwritable ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                       : std::filesystem::perms::owner_all);
    }
}

void old_ring_tone(const ProgramFolder& folder)
{
    std::filesystem::create_directories(folder.path() / "music" / "Rings");
    folder.write("music/Rings/kept.mp3", "the old ring tone");
}

// The conversion form's pass (1 or 2, by its text) and progress.
struct Converting {
    int pass { 0 };
    double progress { 0 };
};

// On the user-interface thread.
Converting converting_now()
{
    Converting c;
    pelmo::Form* form = pelmo::Form::current();
    if (!form || form->name() != u"FormConverting")
        return c;
    auto* label = dynamic_cast<pelmo::ControlLabel*>(form->find_child(u"frmConverting"));
    auto* bar = dynamic_cast<pelmo::ControlProgress*>(form->find_child(u"pbConverting"));
    if (!label || !bar)
        return c;
    c.pass = label->label_text() == form->properties().translate(u"Converting2") ? 2 : 1;
    c.progress = bar->value();
    return c;
}

// A long range: the start near the beginning, the finish after a jump on
// the position bar near the end.
void mark_long_range(Session& s, const std::u16string& file)
{
    choose_file(s, file);
    ASSERT_TRUE(s.wait_stage(Stage::Start));
    ASSERT_TRUE(wait_playing(s));
    s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
    ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Finish));
    const pelmo::Rect bar = s.screen_rect(*s.ui([&] { return &s.form().position_bar(); }));
    s.tap({ bar.left + bar.width() * 95 / 100, bar.top + bar.height() / 2 });
    ASSERT_TRUE(s.wait([&] {
        Marking& m = s.form().marking();
        return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 120;
    }));
    s.soft_left(); // "Finish"
    ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Save));
}

}

TEST(Saving, AnExistingFileIsKeptWhenTheUserSaysNo)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }, old_ring_tone))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.0);
        save_as(s, u"kept");
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Replace_existing_file"));
        tap_button(s, u"btnNo");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
    });
    EXPECT_EQ(read_file(rings_folder() / "kept.mp3"), "the old ring tone");
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "kept.mp3" });
}

// The safe answer is the default: Enter at once on the replace question
// is "No", so the old file stays and nothing is converted.
TEST(Saving, EnterAtOnceOnTheReplaceQuestionKeepsTheOldFile)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }, old_ring_tone))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.0);
        save_as(s, u"kept");
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
    });
    EXPECT_EQ(read_file(rings_folder() / "kept.mp3"), "the old ring tone");
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "kept.mp3" });
}

TEST(Saving, YesReplacesTheFileWithTheNewRingTone)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }, old_ring_tone))
        return;
    MarkedRange range;
    run_program({}, [&](Session& s) {
        range = mark_range(s, u"Tune.wav", 0.2, 1.5);
        save_as(s, u"kept");
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        tap_button(s, u"btnYes");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    expect_ring_tone((rings_folder() / "kept.mp3").string(), range.seconds());
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "kept.mp3" });
}

TEST(Saving, CancellingEitherPassLeavesNoFileAndKeepsAnOldOne)
{
    if (!run_in_e2e_folder({ { Format::Mp3, 180.0, "Three.mp3" } }, old_ring_tone))
        return;
    run_program({}, [](Session& s) {
        // The job holds inside the wanted pass until it is cancelled, so
        // Cancel lands there however fast the machine runs the pass.
        std::atomic<int> wanted { 0 }, held { 0 };
        RingToneJob::set_pass_gate([&](RingToneJob& job, int pass) {
            if (pass != wanted.load())
                return;
            held.store(pass);
            while (!job.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        mark_long_range(s, u"Three.mp3");
        for (int pass : { 1, 2 }) {
            if (::testing::Test::HasFatalFailure())
                break;
            for (bool replacing : { false, true }) {
                SCOPED_TRACE(::testing::Message() << "pass " << pass << (replacing ? ", replacing" : ""));
                wanted.store(pass);
                held.store(0);
                save_as(s, replacing ? u"kept" : u"new");
                if (replacing) {
                    ASSERT_TRUE(wait_form(s, u"FormYesNo"));
                    tap_button(s, u"btnYes");
                }
                ASSERT_TRUE(wait_form(s, u"FormConverting"));
                // Held in the pass, and the form shows it.
                ASSERT_TRUE(s.wait([&] { return held.load() == pass && converting_now().pass == pass; }, 60));
                tap_button(s, u"btnCancel");
                ASSERT_TRUE(wait_form(s, u"FormMain"));
                EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "kept.mp3" });
                EXPECT_EQ(read_file(rings_folder() / "kept.mp3"), "the old ring tone");
            }
        }
        RingToneJob::set_pass_gate({});
    });
}

TEST(Saving, AFailedConversionIsReportedLeavesNoFileAndKeepsTheOldOne)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 6.0, "Tune.wav" } }, old_ring_tone))
        return;
    // A file size limit stands for a full disk: the ring tone cannot be
    // written past 8 KiB (the settings file still can).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 4.0);
        for (bool replacing : { false, true }) {
            SCOPED_TRACE(replacing ? "replacing" : "new");
            save_as(s, replacing ? u"kept" : u"new");
            if (replacing) {
                ASSERT_TRUE(wait_form(s, u"FormYesNo"));
                tap_button(s, u"btnYes");
            }
            ASSERT_TRUE(wait_form(s, u"FormReport", 30));
            EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Can't_make_ringtone"));
            tap_button(s, u"btnOk");
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "kept.mp3" });
            EXPECT_EQ(read_file(rings_folder() / "kept.mp3"), "the old ring tone");
        }
    });
}

namespace {

// A process's start time as /proc tells it (field 22 of its stat line).
std::string start_time_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return field;
}

// The name a partial file of the ring tone `name` gets from a writer.
std::string partial_name(const std::string& name, pid_t pid, const std::string& start)
{
    return "." + name + ".partial-" + std::to_string(pid) + "-" + start + "-0123456789abcdef";
}

// A partial left by a writer that has ended (started, looked at, killed).
void abandoned_partial(const ProgramFolder& folder)
{
    old_ring_tone(folder);
    const pid_t writer = fork();
    if (writer == 0) {
        pause();
        _exit(0);
    }
    const std::string start = start_time_of(writer);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    folder.write("music/Rings/" + partial_name("gone.mp3", writer, start), "cut short");
    // And one of a writer that still runs: this process (the test's parent,
    // which waits while the test runs in its program folder).
    folder.write("music/Rings/" + partial_name("live.mp3", getpid(), start_time_of(getpid())), "at work");
}

}

// With the program's own signal set-up, a file-size limit makes the write
// fail: the ordinary report, no file left, the program still running. The
// partial of a writer that was killed goes when the next ring tone is
// written there; a running writer's stays.
TEST(Saving, AFileSizeLimitIsReportedAndAKilledWritersPartialIsRemoved)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 6.0, "Tune.wav" } }, abandoned_partial))
        return;
    ExitSignals::install();
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = 8192;
    run_program({}, [&](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 4.0);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        save_as(s, u"limited");
        ASSERT_TRUE(wait_form(s, u"FormReport", 30));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Can't_make_ringtone"));
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // Sorted: the live writer's partial (the test's parent process), then kept.mp3.
        const std::vector<std::string> files = files_in(rings_folder());
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].rfind(".live.mp3.partial-", 0), 0u) << files[0];
        EXPECT_EQ(files[1], "kept.mp3");
    });
    ExitSignals::uninstall();
}

TEST(Saving, RefusedNamesAreReportedAndTheTypedNameStaysToBeMended)
{
    if (!run_in_e2e_folder({ { Format::Mp3, 4.0, "Same.mp3" } }, [](const ProgramFolder& folder) {
            // The source lies in the ring-tone folder itself.
            std::filesystem::create_directories(folder.path() / "music" / "Rings");
            std::filesystem::rename(folder.path() / "music" / "Same.mp3",
                folder.path() / "music" / "Rings" / "Same.mp3");
        }))
        return;
    run_program({}, [](Session& s) {
        // Into the ring-tone folder.
        choose_file(s, u"Rings");
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(rings_folder()); }));
        mark_range(s, u"Same.mp3", 0.2, 1.0, rings_folder());
        // The longest name: the path "<folder>\<name>.mp3" stays below 255.
        const size_t longest = 255 - 1 - (device(rings_folder()).size() + 1 + 4);
        const std::string limit = std::to_string(longest);
        struct Case {
            std::u16string typed; // empty: erased
            const char16_t* key;
            size_t from, to; // the part selected afterwards
            bool stays; // the dialog stays open with the name
        } cases[] = {
            { u"", u"Empty_name", 0, 0, true }, { u"a:b", u"Bad_name", 1, 2, true },
            { u"why?", u"Bad_name", 3, 4, true }, { u"a+b", u"Bad_name", 1, 2, true },
            { u"..", u"Bad_name", 0, 1, true }, { u".hidden", u"Bad_name", 0, 1, true },
            { std::u16string(250, u'n'), u"Too_long_name", longest, 250, true },
            { u"same", u"Same_name", 0, 0, false }, // the source's name, letter case aside
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
            s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
            ASSERT_TRUE(wait_form(s, u"FormSave"));
            if (c.typed.empty())
                s.key(VK_BACK); // the proposal was selected: erased
            else
                s.type(c.typed);
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormReport"));
            std::u16string expected = text_of(s, c.key);
            if (const size_t at = expected.find(u"%1"); at != std::u16string::npos)
                expected.replace(at, 2, std::u16string(limit.begin(), limit.end()));
            EXPECT_EQ(label_text(s, u"frmReport"), expected);
            tap_button(s, u"btnOk");
            if (!c.stays) {
                ASSERT_TRUE(wait_form(s, u"FormMain"));
                continue;
            }
            ASSERT_TRUE(wait_form(s, u"FormSave"));
            const auto [text, selection] = s.ui([] {
                auto* edit
                    = dynamic_cast<pelmo::ControlEdit*>(pelmo::Form::current()->find_child(u"edtName"));
                return std::pair { edit->text(), edit->selection() };
            });
            EXPECT_EQ(text, c.typed);
            EXPECT_EQ(std::min(selection.first, selection.second), c.from);
            EXPECT_EQ(std::max(selection.first, selection.second), c.to);
            s.key(VK_ESCAPE);
            ASSERT_TRUE(wait_form(s, u"FormMain"));
        }
        // The message names the limit in every language.
        for (const char16_t* language : { u"English", u"Deutsch", u"Русский" }) {
            s.ui([&] { choose_language(s.form().properties(), language); });
            EXPECT_NE(text_of(s, u"Too_long_name").find(u"%1"), std::u16string::npos);
        }
    });
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "Same.mp3" });
}

namespace {

// After a refused name the typed text stays, its fault selected: typing
// mends it and Enter saves, in either edition (a smartphone's OK is Enter
// too).
void a_mended_name_is_saved(bool phone)
{
    std::vector<std::string> environment;
    if (phone)
        environment = { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" };
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }, {}, environment))
        return;
    MarkedRange range;
    run_program({}, [&](Session& s) {
        range = mark_range(s, u"Tune.wav", 0.2, 1.2);
        s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        // Over the proposal (selected on a Pocket PC, not on a smartphone).
        s.key(VK_END);
        for (int i = 0; i < 12; ++i)
            s.key(VK_BACK);
        s.type(u"my*tone");
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Bad_name"));
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        // The "*" is selected: typing replaces it.
        s.type(u"_");
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    const std::filesystem::path rings = phone ? program_folder() / "docs" : rings_folder();
    expect_ring_tone((rings / "my_tone.mp3").string(), range.seconds());
}

}

TEST(Saving, AMendedNameIsSavedWithoutStartingOverOnAPocketPc) { a_mended_name_is_saved(false); }

TEST(Saving, AMendedNameIsSavedWithoutStartingOverOnASmartphone) { a_mended_name_is_saved(true); }

TEST(Saving, AssigningSetsTheRingToneAndEndsTheProgram)
{
    if (!run_in_e2e_folder({ { Format::Vorbis, 4.0, "Call.ogg" } }))
        return;
    MarkedRange range;
    bool ended = false;
    const int code = run_program({}, [&](Session& s) {
        range = mark_range(s, u"Call.ogg", 0.2, 1.5);
        EXPECT_EQ(save_as(s, u"", true), u"Call_001");
        // The user reads that it is the ring tone now; then the program
        // ends by itself.
        ASSERT_TRUE(wait_form(s, u"FormReport", 30));
        EXPECT_EQ(label_text(s, u"frmReport"), u"Call_001.mp3 is now your ring tone");
        tap_button(s, u"btnOk");
        ended = s.wait_ended(30);
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0);
    const std::filesystem::path made = rings_folder() / "Call_001.mp3";
    expect_ring_tone(made.string(), range.seconds());
    EXPECT_EQ(pelmo::read_string(u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0", u"Sound"),
        device(made));
}

// The desktop's sound theme as GNOME and Phosh read it: the gsettings
// tool in the same keyfile backend, the link, its Ogg Vorbis file.
std::string gsettings_theme()
{
    std::string out;
    FILE* pipe = ::popen("gsettings get org.gnome.desktop.sound theme-name 2>/dev/null", "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST(Saving, SetAsRingToneMakesItTheDesktopsRingToneThroughAnOggRendition)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Bell.wav" } }))
        return;
    ASSERT_EQ(std::system("gsettings set org.gnome.desktop.sound theme-name Yaru"), 0);
    ASSERT_EQ(gsettings_theme(), "'Yaru'");
    MarkedRange range;
    run_program({}, [&](Session& s) {
        range = mark_range(s, u"Bell.wav", 0.3, 2.0);
        EXPECT_EQ(save_as(s, u"", true), u"Bell_001");
        ASSERT_TRUE(wait_form(s, u"FormReport", 60));
        EXPECT_EQ(label_text(s, u"frmReport"), u"Bell_001.mp3 is now your ring tone");
        tap_button(s, u"btnOk");
        EXPECT_TRUE(s.wait_ended(30));
    });
    EXPECT_EQ(gsettings_theme(), "'__custom'");
    const std::filesystem::path theme = program_folder() / "data" / "sounds" / "__custom";
    const std::filesystem::path link = theme / "phone-incoming-call.ogg";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), rings_folder() / "Bell_001.ogg");
    std::ifstream index(theme / "index.theme");
    const std::string text((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Inherits=Yaru"), std::string::npos) << text;
    // oggdec decodes the rendition to the selection (within a frame).
    const std::string raw = (program_folder() / "bell.raw").string();
    ASSERT_EQ(std::system(("oggdec --quiet --raw --output '" + raw + "' '" + link.string() + "'").c_str()),
        0);
    const double seconds = double(std::filesystem::file_size(raw)) / (44100.0 * 2 * 2);
    EXPECT_NEAR(seconds, range.seconds(), 0.05);
    expect_ring_tone((rings_folder() / "Bell_001.mp3").string(), range.seconds());
}

TEST(Saving, AnAssignmentThatFailsIsToldAndTheSaveStageStays)
{
    // A registry file over the size the program reads or rewrites.
    const auto oversized = [](const ProgramFolder& folder) {
        folder.write("registry.ini", std::string(2 * 1024 * 1024, ';'));
    };
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "Tune.wav" } }, oversized))
        return;
    const std::string before = read_file(program_folder() / "registry.ini");
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.5);
        save_as(s, u"Mine", true);
        ASSERT_TRUE(wait_form(s, u"FormReport", 60));
        const std::u16string told = label_text(s, u"frmReport");
        EXPECT_EQ(told.rfind(u"Mine.mp3 was saved but could not be set as the ring tone.", 0), 0u)
            << pelmo::to_utf8(told);
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
    });
    EXPECT_TRUE(std::filesystem::exists(rings_folder() / "Mine.mp3"));
    EXPECT_EQ(read_file(program_folder() / "registry.ini"), before);
}

TEST(Saving, ARingsFolderThatCannotBeWrittenIsNamed)
{
    const auto locked = [](const ProgramFolder& folder) {
        std::filesystem::create_directories(folder.path() / "music" / "Rings");
    };
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "Tune.wav" } }, locked))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.5);
        set_unwritable(rings_folder(), true);
        save_as(s, u"Mine");
        ASSERT_TRUE(wait_form(s, u"FormReport", 30));
        EXPECT_EQ(label_text(s, u"frmReport"), u"Cannot write to ~/music/Rings");
        tap_button(s, u"btnOk");
        set_unwritable(rings_folder(), false);
    });
}

TEST(Saving, ASourceDeletedWhileMarkingIsNamed)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "Tune.wav" } }))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.5);
        std::filesystem::remove(music_folder() / "Tune.wav");
        save_as(s, u"Mine");
        ASSERT_TRUE(wait_form(s, u"FormReport", 30));
        EXPECT_EQ(label_text(s, u"frmReport"), u"Tune.wav no longer exists");
        tap_button(s, u"btnOk");
    });
    EXPECT_TRUE(files_in(rings_folder()).empty());
}
