/*
 * Runs make_ringtone end to end against a temporary folder set up as a Pocket PC's ring-tone
 * folder, with a scripted user at the dialogs. The user records every prompt, report, question and
 * composed text, and answers from preset fields. Its run_conversion starts the job, runs the given
 * hooks and joins it on the calling thread, so a test can change the source or cancel at a known
 * point. SetUp points the edition, the windows folder, the home folder and GIO's sound theme into
 * the test's folder, so it must run before any request is made. Tests then compare the returned
 * path, the files left in the folder, the registry value and the theme's link.
 */
#include "app/ringtone/RingToneMaker.h"
#include "app/ringtone/RingToneNames.h"
#include "audio/RingToneJob.h"

#include "support/TestFolder.h"
#include "tests/app/support/AudioFixtures.h"
#include "tests/app/support/RingToneCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "audio/MediaFile.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

using namespace tonaro;
using tonaro::testing::Format;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes, so a test can prove an old ring tone came through untouched.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Host path in the device form the program returns, with backslashes, as the expected values are
// built.
std::u16string device(const fs::path& host) { return pelmo::device_path(host.string()); }

// The user at the dialogs: types a name, answers the question, and waits
// for the conversion (or does something else meanwhile).
class ScriptedUser final : public RingToneDialogs {
public:
    // The name this user types. ask_name returns it only when check_ring_name finds no problem.
    std::u16string typed;
    // When true, ask_name returns an empty name at once, so only the proposal can be checked and
    // nothing is made.
    bool cancel_save_dialog { false };
    // The single answer given to every yes/no question.
    bool answer_yes { false };
    // Runs between start and join while the job works, for example to wait for a pass and cancel.
    std::function<void(RingToneJob&)> while_converting;
    // Runs before the job starts, after the job has been built, so a test can shrink the source
    // the job has already opened.
    std::function<void()> before_converting;

    std::vector<std::u16string> reports;
    std::vector<std::u16string> texts; // composed messages
    std::vector<std::u16string> questions;
    std::u16string prompt, proposed, folder;
    // Counts calls to run_conversion. An assigned MP3 ring tone takes two: the tone and its Ogg
    // Vorbis rendition.
    int conversions { 0 };

    // Keeps the prompt, the proposed name and the folder, so tests can check what the dialog was
    // shown.
    std::u16string ask_name(std::u16string_view p, std::u16string_view d, std::u16string_view f) override
    {
        prompt = p;
        proposed = d;
        folder = f;
        if (cancel_save_dialog)
            return {};
        // As the dialog does: a refused name is reported; this user then
        // gives up.
        const NameProblem problem = check_ring_name(f, typed);
        if (problem != NameProblem::None) {
            report(name_problem_key(problem));
            return {};
        }
        return typed;
    }
    void report(std::u16string_view key) override { reports.emplace_back(key); }
    void report_text(std::u16string_view text) override { texts.emplace_back(text); }
    bool ask_yes_no(std::u16string_view key) override
    {
        questions.emplace_back(key);
        return answer_yes;
    }
    // Start, hook and join happen in this order, so the hook runs while the job is live and the
    // job has finished before make_ringtone goes on.
    void run_conversion(RingToneJob& job) override
    {
        ++conversions;
        if (before_converting)
            before_converting();
        job.start();
        if (while_converting)
            while_converting(job);
        job.join();
    }
    // Wraps each key in angle brackets instead of translating it. A composed text then shows which
    // keys it was made of, for example "<Saved_not_set> <Sound_folder_refused>".
    std::u16string translate(std::u16string_view key) override { return u"<" + std::u16string(key) + u">"; }
};

// A fresh ring-tone folder (the Pocket PC's "%windows%/Rings").
class MakerTest : public ::testing::Test {
protected:
    // The last argument 1 overwrites values left by an earlier test in the same process.
    void SetUp() override
    {
        setenv("TONARO_EDITION", "pocketpc", 1);
        setenv("TONARO_FOLDER_WINDOWS", (m_folder / "windows").c_str(), 1);
        setenv("HOME", m_folder.path().c_str(), 1);
        // The desktop's sound theme of this test alone (GIO's keyfile
        // backend, chosen for the test program, keeps it in this folder).
        setenv("XDG_DATA_HOME", (m_folder.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder.path() / "config").c_str(), 1);
        // The keyfile backend writes GSettings to XDG_CONFIG_HOME, which is inside the test's
        // folder.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        // The folder is not created here. Tests that need it present create it, and ring_files
        // copes with its absence.
        rings = m_folder.path() / "windows" / "Rings";
    }
    std::u16string rings_folder() const { return device(rings); }
    // As the prompt shows it: the home folder (the test's folder) as "~".
    std::u16string shown_rings_folder() const { return u"~/windows/Rings"; }
    // Files in the ring-tone folder, hidden ones included.
    std::vector<std::string> ring_files() const
    {
        std::vector<std::string> names;
        if (fs::exists(rings)) {
            for (const auto& entry : fs::directory_iterator(rings))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Converts the marked seconds to the source's own units through its control, as the player
    // would hand them over. The file must open for the request to be built.
    RingToneRequest request(const std::string& source, double from, double to)
    {
        auto media = open_media(pelmo::from_utf8(source));
        EXPECT_TRUE(media);
        RingToneRequest r;
        r.source = pelmo::from_utf8(source);
        r.start = seconds_to_units(media->control(), from);
        r.finish = seconds_to_units(media->control(), to);
        return r;
    }

    tonaro::testing::TestFolder m_folder;
    fs::path rings;
};

// A folder nobody may write to, root included (as root through the
// immutable flag, which even root's writes respect), and back.
void set_unwritable(const fs::path& folder, bool unwritable)
{
    if (geteuid() == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        // ASSERT in a void helper only returns from the helper, and the calling test goes on.
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
        ::close(fd);
    } else {
        fs::permissions(folder,
            unwritable ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    }
}

// Polls every millisecond and gives up silently after 60 seconds. The caller's own expectations
// then catch a condition that never came true.
void wait_for(const std::function<bool()>& condition)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}

TEST_F(MakerTest, MakesTheMarkedRangeAsALevelledMonoRingToneFromEachFormat)
{
    for (const auto& format : tonaro::testing::all_formats()) {
        // The trace names the format, so a failure in the loop shows which source broke.
        SCOPED_TRACE(format.name);
        const std::string source = tonaro::testing::make_audio(format.format, 3.0,
            std::string("Song ") + format.name + "." + format.extension);
        ASSERT_FALSE(source.empty());
        ScriptedUser user;
        // By extension too: the M4A song and the MP4 video are both libav's.
        user.typed = u"ring " + pelmo::from_utf8(format.name) + u" " + pelmo::from_utf8(format.extension);
        // A 2-second range out of a 3-second source.
        const RingToneRequest r = request(source, 0.5, 2.5);
        const std::u16string made = make_ringtone(r, user);
        EXPECT_EQ(made, rings_folder() + u"\\" + user.typed + u".mp3");
        // The proposal is the source's base name with "_001", since the folder starts empty.
        EXPECT_EQ(user.proposed, u"Song " + pelmo::from_utf8(format.name) + u"_001");
        // The prompt joins the translated key, the folder with the home folder shown as "~", and
        // the extension in brackets.
        EXPECT_EQ(user.prompt, u"<Ringtone_will_be_saved> " + shown_rings_folder() + u" (.mp3)");
        EXPECT_TRUE(user.reports.empty());
        EXPECT_TRUE(user.questions.empty());
        // The range as the source's units give it (whole blocks for ADPCM
        // and GSM).
        auto media = open_media(r.source);
        // The expected length is taken from the stored units, not the 2 s asked for, because block
        // formats round the range to whole blocks.
        const double range = units_to_seconds(media->control(), r.finish - r.start);
        tonaro::testing::expect_ring_tone(pelmo::host_path(made), range,
            format.format == Format::Mp3 ? tonaro::testing::mp3_frames_lost_at_jump : 0.0);
    }
    // Nothing else is left in the folder: no hidden partial file.
    EXPECT_EQ(ring_files().size(), tonaro::testing::all_formats().size());
}

// Cancelling the save dialog stops after the proposal, so only the numbering is tested. Tune_001
// and Tune_002 then exist, so the next proposal is Tune_003.
TEST_F(MakerTest, TheProposedNameTakesTheNextFreeNumber)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 1.0, "Tune.wav");
    ScriptedUser user;
    user.cancel_save_dialog = true;
    make_ringtone(request(source, 0, 0.5), user);
    EXPECT_EQ(user.proposed, u"Tune_001");
    std::ofstream(rings / "Tune_001.mp3") << "x";
    std::ofstream(rings / "Tune_002.mp3") << "x";
    make_ringtone(request(source, 0, 0.5), user);
    EXPECT_EQ(user.proposed, u"Tune_003");
}

// Each refused name yields exactly one report, an empty result and no conversion. The last case is
// 300 characters long and is refused for length.
TEST_F(MakerTest, RefusedNamesAreReportedAndNothingIsMade)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 1.0, "Tune.wav");
    struct Case {
        std::u16string typed;
        const char16_t* report;
    } cases[] = {
        { u"", u"Empty_name" },
        { u"a:b", u"Bad_name" },
        { u"a+b", u"Bad_name" },
        { u"why?", u"Bad_name" },
        { u"..\\x", u"Bad_name" },
        { std::u16string(300, u'n'), u"Too_long_name" },
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        user.typed = c.typed;
        EXPECT_EQ(make_ringtone(request(source, 0, 0.5), user), u"");
        EXPECT_EQ(user.reports, std::vector<std::u16string> { c.report });
        EXPECT_EQ(user.conversions, 0);
    }
    EXPECT_TRUE(ring_files().empty());
}

// The copy in the ring-tone folder is both source and target, since "same" differs from "Same"
// only in letter case.
TEST_F(MakerTest, TheSourceItselfIsNeverTheTarget)
{
    fs::create_directories(rings);
    const std::string made = tonaro::testing::make_audio(Format::Mp3, 1.0, "Same.mp3");
    fs::copy_file(made, rings / "Same.mp3");
    const std::string bytes = read_file(rings / "Same.mp3");
    ScriptedUser user;
    user.typed = u"same"; // another letter case, the same name to the program
    user.answer_yes = true;
    EXPECT_EQ(make_ringtone(request((rings / "Same.mp3").string(), 0, 0.5), user), u"");
    // The clash is reported before any replace question, even with answer_yes set, and the
    // source's bytes stay as they were.
    EXPECT_EQ(user.reports, std::vector<std::u16string> { u"Same_name" });
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(read_file(rings / "Same.mp3"), bytes);
}

// Answering no asks exactly one question and converts nothing. Answering yes replaces the file,
// and old.mp3 is then the only file left.
TEST_F(MakerTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 1.0, "Tune.wav");
    fs::create_directories(rings);
    std::ofstream(rings / "old.mp3") << "the old ring tone";

    ScriptedUser no;
    no.typed = u"old";
    EXPECT_EQ(make_ringtone(request(source, 0, 0.5), no), u"");
    EXPECT_EQ(no.questions, std::vector<std::u16string> { u"Replace_existing_file" });
    EXPECT_TRUE(no.reports.empty());
    EXPECT_EQ(no.conversions, 0);
    EXPECT_EQ(read_file(rings / "old.mp3"), "the old ring tone");

    ScriptedUser yes;
    yes.typed = u"old";
    yes.answer_yes = true;
    EXPECT_EQ(make_ringtone(request(source, 0, 0.5), yes), rings_folder() + u"\\old.mp3");
    tonaro::testing::expect_ring_tone((rings / "old.mp3").string(), 0.5);
    EXPECT_EQ(ring_files(), std::vector<std::string> { "old.mp3" });
}

// Covers both a new file and a replacement when the write fails part way.
TEST_F(MakerTest, AFailedConversionIsReportedAndLeavesNoFileAndTheOldOneWhole)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 3.0, "Tune.wav");
    fs::create_directories(rings);
    std::ofstream(rings / "kept.mp3") << "the old ring tone";

    // A file size limit stands for a full disk: the writer fails at 4 KiB.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // 4096 bytes is far less than a 3-second MP3 needs, so the writer fails during the conversion.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ScriptedUser fresh, replacing;
    fresh.typed = u"fresh";
    replacing.typed = u"kept";
    replacing.answer_yes = true;
    const std::u16string made_fresh = make_ringtone(request(source, 0, 3.0), fresh);
    const std::u16string made_replacing = make_ringtone(request(source, 0, 3.0), replacing);
    // The old limit is restored before the checks, so reading files and removing the test folder
    // are not limited.
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(made_fresh, u"");
    EXPECT_EQ(made_replacing, u"");
    EXPECT_EQ(fresh.reports, std::vector<std::u16string> { u"Can't_make_ringtone" });
    EXPECT_EQ(replacing.reports, std::vector<std::u16string> { u"Can't_make_ringtone" });
    // The failed replacement leaves the old file whole and no partial file beside it.
    EXPECT_EQ(read_file(rings / "kept.mp3"), "the old ring tone");
    EXPECT_EQ(ring_files(), std::vector<std::string> { "kept.mp3" });
}

// The 0.5–5.5 s range of a 6-second source lies mostly beyond the cut at a third, about 2 s. The
// job reports that the source ended through a composed text, not a report.
TEST_F(MakerTest, ASourceThatShrinksBeforeTheRangeEndsIsReportedAndLeavesNoFile)
{
    // Cut to a third once the job has opened it, before it starts: the
    // passes meet the shorter file (an MP3's reader finds it by a short
    // read, a WAV's by its length).
    for (Format format : { Format::Mp3, Format::Pcm }) {
        const std::string shared = tonaro::testing::make_audio(format, 6.0,
            format == Format::Mp3 ? "Shrinking.mp3" : "Shrinking.wav");
        ASSERT_FALSE(shared.empty());
        // A copy of its own: the shared fixture stays whole.
        const std::string source = (m_folder.path() / fs::path(shared).filename()).string();
        fs::copy_file(shared, source, fs::copy_options::overwrite_existing);
        ScriptedUser user;
        user.typed = u"short";
        // Runs after the job has opened the source and before it starts, because run_conversion
        // calls this hook before job.start().
        user.before_converting = [&] { fs::resize_file(source, fs::file_size(source) / 3); };
        EXPECT_EQ(make_ringtone(request(source, 0.5, 5.5), user), u"");
        EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Source_ended>" });
        EXPECT_EQ(ring_files(), std::vector<std::string> {});
    }
}

// Runs four combinations: cancel in pass 1 or pass 2, each for a new name and for replacing
// kept.mp3.
TEST_F(MakerTest, CancellingInEitherPassLeavesNoFileAndKeepsAnOldOne)
{
    const std::string source = tonaro::testing::make_audio(Format::Mp3, 60.0, "Long.mp3");
    fs::create_directories(rings);
    std::ofstream(rings / "kept.mp3") << "the old ring tone";
    // The job holds inside the wanted pass until it is cancelled, so the
    // cancel lands there however fast the machine runs the pass.
    std::atomic<int> wanted { 0 }, held { 0 };
    // The gate is a static hook, called with each job and pass number. In the wanted pass it
    // blocks until a stop is requested.
    RingToneJob::set_pass_gate([&](RingToneJob& job, int pass) {
        if (pass != wanted.load())
            return;
        held.store(pass);
        while (!job.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int pass : { 1, 2 }) {
        for (bool replacing : { false, true }) {
            SCOPED_TRACE(::testing::Message() << "pass " << pass << (replacing ? ", replacing" : ""));
            wanted.store(pass);
            held.store(0);
            ScriptedUser user;
            user.typed = replacing ? u"kept" : u"new";
            user.answer_yes = true;
            user.while_converting = [&](RingToneJob& job) {
                // Also stops waiting if the job ends without reaching the gate. The check on held
                // below then fails instead of hanging.
                wait_for([&] { return held.load() == pass || !job.is_running(); });
                job.cancel();
            };
            // A 58-second range of a 60-second source keeps each pass long enough to be held.
            EXPECT_EQ(make_ringtone(request(source, 1.0, 59.0), user), u"");
            EXPECT_EQ(held.load(), pass);
            // A cancel is not reported as a failure.
            EXPECT_TRUE(user.reports.empty());
            EXPECT_EQ(read_file(rings / "kept.mp3"), "the old ring tone");
            EXPECT_EQ(ring_files(), std::vector<std::string> { "kept.mp3" });
        }
    }
    // The gate is static, so it is cleared to keep later tests in this process from blocking.
    RingToneJob::set_pass_gate({});
}

// With assign set, the prompt uses the assigning key. The registry's first ring tone gets the
// returned path.
TEST_F(MakerTest, AssigningMakesTheNewFileTheRingTone)
{
    const std::string source = tonaro::testing::make_audio(Format::Vorbis, 1.0, "Call.ogg");
    ScriptedUser user;
    user.typed = u"Call";
    RingToneRequest r = request(source, 0.1, 0.9);
    r.assign = true;
    const std::u16string made = make_ringtone(r, user);
    EXPECT_EQ(user.prompt, u"<Ringtone_will_be_assigned> " + shown_rings_folder() + u" (.mp3)");
    ASSERT_EQ(made, rings_folder() + u"\\Call.mp3");
    EXPECT_EQ(pelmo::read_string(u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0", u"Sound"), made);
    // The desktop's theme plays the Ogg Vorbis rendition made beside it,
    // and the user is told.
    EXPECT_EQ(ring_files(), (std::vector<std::string> { "Call.mp3", "Call.ogg" }));
    const fs::path link = m_folder.path() / "data" / "sounds" / "__custom" / "phone-incoming-call.ogg";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), rings / "Call.ogg");
    EXPECT_EQ(user.conversions, 2);
    EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Now_ring_tone>" });
}

// Clearing the folder for each case keeps the previous case's files out of the list. An Ogg ring
// tone serves as its own rendition, so only one file is made. An M4R ring tone gets an .ogg beside
// it.
TEST_F(MakerTest, EachFormatGetsItsExtensionAndAnOggRingToneNeedsNoRendition)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 1.0, "Bell.wav");
    struct Case {
        RingToneFormat format;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        { RingToneFormat::OggVorbis, { "Bell.ogg" } },
        { RingToneFormat::M4R, { "Bell.m4r", "Bell.ogg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        fs::remove_all(rings);
        ScriptedUser user;
        user.typed = u"Bell";
        RingToneRequest r = request(source, 0.1, 0.9);
        r.assign = true;
        r.format = c.format;
        const std::u16string made = make_ringtone(r, user);
        EXPECT_EQ(user.prompt,
            u"<Ringtone_will_be_assigned> " + shown_rings_folder() + u" (."
                + std::u16string(ring_tone_extension(c.format)) + u")");
        EXPECT_EQ(user.proposed, u"Bell_001");
        // The returned path carries the format's extension.
        ASSERT_EQ(made, rings_folder() + u"\\Bell." + std::u16string(ring_tone_extension(c.format)));
        EXPECT_EQ(ring_files(), c.files);
        const fs::path link = m_folder.path() / "data" / "sounds" / "__custom" / "phone-incoming-call.ogg";
        EXPECT_EQ(fs::read_symlink(link), rings / "Bell.ogg");
    }
}

// 0.5–41.0 s is 40.5 s, over the 40 s an M4R may run without asking. A no makes nothing, and a yes
// makes the file.
TEST_F(MakerTest, AnM4rLongerThanAnIphonePlaysIsMadeOnlyWhenTheUserSaysSo)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 42.0, "Long.wav");
    for (bool yes : { false, true }) {
        ScriptedUser user;
        user.typed = u"Long";
        user.answer_yes = yes;
        RingToneRequest r = request(source, 0.5, 41.0);
        r.format = RingToneFormat::M4R;
        const std::u16string made = make_ringtone(r, user);
        EXPECT_EQ(user.questions, std::vector<std::u16string> { u"M4r_too_long" });
        EXPECT_EQ(made.empty(), !yes);
        EXPECT_EQ(ring_files(), yes ? std::vector<std::string> { "Long.m4r" } : std::vector<std::string> {});
    }
    // Up to 40 s nobody is asked.
    ScriptedUser user;
    user.typed = u"Short";
    // 1.0–40.0 s is 39 s, so no question is asked.
    RingToneRequest r = request(source, 1.0, 40.0);
    r.format = RingToneFormat::M4R;
    EXPECT_FALSE(make_ringtone(r, user).empty());
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(MakerTest, AReadOnlyFolderAndAVanishedSourceAreNamed)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 2.0, "Gone.wav");
    // The request is built while the source still exists, since building it opens the file.
    RingToneRequest r = request(source, 0.1, 1.5);
    {
        fs::create_directories(rings);
        set_unwritable(rings, true);
        ScriptedUser user;
        user.typed = u"Locked";
        EXPECT_EQ(make_ringtone(r, user), u"");
        // Made writable again before the checks, so a failed expectation cannot leave a folder the
        // test folder cannot remove.
        set_unwritable(rings, false);
        EXPECT_TRUE(user.reports.empty());
        // A folder that cannot be written is named in a composed text, not a report.
        EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Cannot_write_folder>" });
    }
    {
        // The source is gone after the request was made. That is named too, and nothing is left in
        // the folder.
        fs::remove(source);
        ScriptedUser user;
        user.typed = u"Vanished";
        EXPECT_EQ(make_ringtone(r, user), u"");
        EXPECT_TRUE(user.reports.empty());
        EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Source_gone>" });
        EXPECT_EQ(ring_files(), std::vector<std::string> {});
    }
    // fill_in replaces %1 and %2 in order with the given values.
    EXPECT_EQ(fill_in(u"Cannot write to %1", u"~/Music/Rings"), u"Cannot write to ~/Music/Rings");
    EXPECT_EQ(fill_in(u"%1 is in %2.", u"a", u"b"), u"a is in b.");
}

// The sound-theme folder is a link to another folder. Assigning is refused there, but the saved
// Ogg file stays.
TEST_F(MakerTest, APlantedSoundThemeFolderIsRefusedAndTheRingToneStaysSaved)
{
    const std::string source = tonaro::testing::make_audio(Format::Pcm, 1.0, "Bell.wav");
    // The user's theme folder a link to a folder elsewhere.
    const fs::path elsewhere = m_folder.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(m_folder.path() / "data" / "sounds");
    fs::create_directory_symlink(elsewhere, m_folder.path() / "data" / "sounds" / "__custom");
    ScriptedUser user;
    user.typed = u"Bell";
    RingToneRequest r = request(source, 0.1, 0.9);
    r.assign = true;
    r.format = RingToneFormat::OggVorbis;
    // Returns empty because the tone was not set, though it was saved.
    EXPECT_EQ(make_ringtone(r, user), u"") << "a ring tone that is not set is not reported as set";
    EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Saved_not_set> <Sound_folder_refused>" });
    EXPECT_EQ(ring_files(), std::vector<std::string> { "Bell.ogg" });
    // Nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// sox must be on the path. The limit of 16 KiB leaves room for the MP3, about 11 KB, but not for
// its rendition, about twice that.
TEST_F(MakerTest, AnOggRenditionThatCannotBeWrittenLeavesNothingHalfWritten)
{
    // Stereo noise at 22.05 kHz: its 32 kbit/s MP3 takes about 11 KB, its
    // Ogg Vorbis rendition about twice that. Room for the first only.
    const std::string source = (m_folder.path() / "Tone.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 '" + source + "' synth 3 brownnoise vol 0.5").c_str()),
        0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ScriptedUser user;
    user.typed = u"Tone";
    RingToneRequest r = request(source, 0.1, 2.9);
    r.assign = true;
    const std::u16string made = make_ringtone(r, user);
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(made, u"");
    EXPECT_EQ(user.conversions, 2);
    // The message combines "saved, not set" with the failure, and the MP3 is kept.
    EXPECT_EQ(user.texts, std::vector<std::u16string> { u"<Saved_not_set> <Can't_make_ringtone>" });
    // The MP3 is saved; of the rendition not a byte, hidden or not.
    EXPECT_EQ(ring_files(), std::vector<std::string> { "Tone.mp3" });
    // read_string returns an empty optional, so no ring tone was assigned.
    EXPECT_FALSE(pelmo::read_string(u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0", u"Sound"));
}
