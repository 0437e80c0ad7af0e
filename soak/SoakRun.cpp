// The soak run: the real program, headless, through many cycles of what a
// person does with it (browse, select, preview, nudge, save, cancel a
// conversion midway, assign and cancel, switch the language), driven
// through injected pen and key input. Resident memory, heap in use, open
// file descriptors and threads are measured after the first cycle and at
// the end; descriptors and threads must be the same, memory must not grow
// beyond the allocator's slack, and the cancelled conversions must leave no
// file behind.
//
//   SOAK_CYCLES (default 500), SOAK_MEMORY_SLACK_KB (default 1024),
//   SOAK_REPORT_EVERY (default 50 cycles)

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlProgress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

namespace fs = std::filesystem;

struct Usage {
    long rss_kb { 0 };
    long heap_kb { 0 };
    int descriptors { 0 };
    int threads { 0 };
};

long status_field(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

// Measured on the user-interface thread between cycles, when nothing runs
// but the program's own threads. Freed memory the allocator still holds is
// handed back first, so that only memory in use counts.
Usage measure()
{
    malloc_trim(0);
    Usage usage;
    usage.rss_kb = status_field("VmRSS");
    usage.threads = int(status_field("Threads"));
    usage.heap_kb = long(mallinfo2().uordblks / 1024);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++usage.descriptors;
    }
    return usage;
}

void print(const char* when, int cycle, const Usage& u)
{
    std::printf("soak: %-13s cycle %4d: rss %6ld kB, heap in use %6ld kB, %d descriptors, %d threads\n", when,
        cycle, u.rss_kb, u.heap_kb, u.descriptors, u.threads);
    std::fflush(stdout);
}

int env_number(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// Every file under a folder, hidden ones too, by path relative to it.
std::vector<std::string> all_files(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory())
            files.push_back(fs::relative(it->path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The pass the conversion form shows (1 or 2) and its progress.
bool converting_in(int pass, double past)
{
    pelmo::Form* form = pelmo::Form::current();
    if (!form || form->name() != u"FormConverting")
        return false;
    auto* label = dynamic_cast<pelmo::ControlLabel*>(form->find_child(u"frmConverting"));
    auto* bar = dynamic_cast<pelmo::ControlProgress*>(form->find_child(u"pbConverting"));
    if (!label || !bar)
        return false;
    const int shown = label->label_text() == form->properties().translate(u"Converting2") ? 2 : 1;
    return shown == pass && bar->value() > past;
}

// The language menu: "Menu", its first entry, then the language at `index`.
void choose_language(Session& s, int index)
{
    s.soft_right();
    s.key(VK_DOWN);
    s.key(VK_RIGHT);
    for (int i = 0; i <= index; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
}

double played(Session& s)
{
    return s.ui([&] {
        Marking& m = s.form().marking();
        return m.has_media() ? units_to_seconds(m.media(), m.played_position()) : -1.0;
    });
}

// Seconds spent in each phase, over all cycles.
std::map<std::string, double> g_phase_seconds;

class Phase {
public:
    explicit Phase(const char* name)
        : m_name(name)
        , m_start(std::chrono::steady_clock::now())
    {
    }
    ~Phase()
    {
        g_phase_seconds[m_name]
            += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    const char* m_name;
    std::chrono::steady_clock::time_point m_start;
};

// One cycle, from the files stage back to it.
void cycle(Session& s)
{
    std::optional<Phase> phase;
    phase.emplace("browse");
    // Browse: into the album folder and up again.
    choose_file(s, u"album");
    ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "album"); }));
    s.key(VK_DOWN);
    s.key(VK_ESCAPE);
    ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder()); }));

    phase.emplace("mark");
    // Select and preview: the start where it plays, nudged, confirmed.
    choose_file(s, u"song.mp3");
    ASSERT_TRUE(s.wait_stage(Stage::Start));
    ASSERT_TRUE(wait_playing(s));
    s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
    ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
    s.key(VK_RIGHT);
    s.key(VK_RIGHT);
    s.key(VK_LEFT);
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Finish));
    // The finish after a jump near the end, nudged, confirmed.
    const pelmo::Rect bar = s.screen_rect(*s.ui([&] { return &s.form().position_bar(); }));
    s.tap({ bar.left + bar.width() * 90 / 100, bar.top + bar.height() / 2 });
    ASSERT_TRUE(s.wait([&] {
        Marking& m = s.form().marking();
        return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 30;
    })) << "played "
        << played(s) << " s";
    s.soft_left(); // "Finish"
    ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
    s.key(VK_LEFT);
    s.key(VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Save));

    phase.emplace("save");
    // Save, replacing the ring tone of the cycle before.
    save_as(s, u"soak");
    ASSERT_TRUE(wait_form(s, u"FormYesNo"));
    tap_button(s, u"btnYes");
    ASSERT_TRUE(wait_form(s, u"FormConverting"));
    ASSERT_TRUE(wait_form(s, u"FormMain", 60));

    phase.emplace("cancel");
    // Save again and cancel midway, in each pass. The first pass
    // (measuring) is quick: it is cancelled as soon as it shows; the second
    // (encoding) once it is under way.
    for (int pass : { 1, 2 }) {
        save_as(s, u"cancelled");
        ASSERT_TRUE(wait_form(s, u"FormConverting"));
        ASSERT_TRUE(s.wait([&] { return converting_in(pass, pass == 1 ? -1.0 : 0.05); }, 60))
            << "pass " << pass;
        tap_button(s, u"btnCancel");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
    }

    phase.emplace("assign-cancel");
    // Assign, then think better of it.
    s.tap(*s.ui([&] { return &s.form().save_panel().assign; }));
    ASSERT_TRUE(wait_form(s, u"FormSave"));
    tap_button(s, u"btnCancel");
    ASSERT_TRUE(wait_form(s, u"FormMain"));
    EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);

    phase.emplace("language");
    // Back to the files, and through the other languages (menu order:
    // Deutsch, English, Русский), each shown at once, back to English, so
    // that every cycle ends in the state it began in.
    s.key(VK_ESCAPE);
    ASSERT_TRUE(s.wait_stage(Stage::File));
    const std::u16string english_exit = text_of(s, u"Menu_Exit");
    struct Language {
        int index;
        std::u16string name;
    } const languages[] = { { 0, u"Deutsch" }, { 2, u"Русский" }, { 1, u"English" } };
    for (const Language& language : languages) {
        choose_language(s, language.index);
        ASSERT_TRUE(s.wait([&] { return s.form().language() == language.name; }));
        EXPECT_EQ(text_of(s, u"Menu_Exit") == english_exit, language.name == u"English");
    }
}

}

TEST(Soak, ManyCyclesLeaveNothingBehindAndDoNotGrow)
{
    if (!run_in_e2e_folder({ { Format::Mp3, 40.0, "song.mp3" }, { Format::Pcm, 1.0, "other.wav" } },
            [](const ProgramFolder& folder) {
                // A ring tone made before: every cycle replaces it.
                folder.write("music/Rings/soak.mp3", "the ring tone before");
                fs::create_directories(folder.path() / "music" / "album");
                fs::copy_file(folder.path() / "music" / "other.wav",
                    folder.path() / "music" / "album" / "in.wav");
            }))
        return;
    const int cycles = env_number("SOAK_CYCLES", 500);
    const long slack_kb = env_number("SOAK_MEMORY_SLACK_KB", 1024);
    const int report_every = std::max(1, env_number("SOAK_REPORT_EVERY", 50));
    Usage first, last;
    std::vector<std::string> files_after_first;
    const auto started = std::chrono::steady_clock::now();
    const int code = run_program(
        {},
        [&](Session& s) {
            for (int number = 1; number <= cycles; ++number) {
                cycle(s);
                if (::testing::Test::HasFailure()) {
                    std::printf("soak: failed in cycle %d\n", number);
                    return;
                }
                if (number == 1) {
                    first = s.ui(measure);
                    files_after_first = all_files(program_folder());
                    print("after", number, first);
                } else if (number % report_every == 0 || number == cycles) {
                    last = s.ui(measure);
                    print("after", number, last);
                }
            }
        },
        6 * 3600.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %d cycles in %.0f s (%.2f s a cycle)\n", cycles, seconds, seconds / cycles);
    for (const auto& [name, spent] : g_phase_seconds)
        std::printf("soak:   %-14s %6.0f s\n", name.c_str(), spent);
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(::testing::Test::HasFailure());
    if (cycles > 1) {
        EXPECT_EQ(last.descriptors, first.descriptors);
        EXPECT_EQ(last.threads, first.threads);
        EXPECT_LE(last.heap_kb, first.heap_kb + slack_kb) << "heap in use grew";
        EXPECT_LE(last.rss_kb, first.rss_kb + slack_kb) << "resident memory grew";
    }
    // The ring tone saved and nothing else: no partial file of a cancelled
    // conversion, no stray file anywhere in the program's folders.
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "soak.mp3" });
    std::vector<std::string> files_now = all_files(program_folder());
    EXPECT_EQ(files_now, files_after_first);
}
