/*
 * Sets up and drives the program for the end-to-end tests. run_in_e2e_folder renders the requested
 * audio, fills the program folder through a prepare callback, and points the program's folders and
 * the desktop's settings into that folder before handing over to run_in_program_folder. The other
 * helpers run inside the child against a Session: they read form state through s.ui and send keys
 * or taps. mark_range chains choose_file, stage waits and confirm keys to get from the file stage
 * to the save stage, and the dialog helpers look up children of whichever form is current.
 */
#include "tests/app/e2e/E2eSupport.h"

#include "app/browser/FolderListing.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/MenuItem.h"
#include "tests/support/Utf16Bytes.h"

#include "pelmo/system/Paths.h"
#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace tonaro::testing {

bool run_in_e2e_folder(const std::vector<MusicFile>& music,
    const std::function<void(const ProgramFolder&)>& extra, std::vector<std::string> environment)
{
    // Every source is rendered before the folder is prepared, so sources[i] always belongs to
    // music[i].
    std::vector<std::string> sources;
    for (const MusicFile& file : music)
        sources.push_back(make_audio(file.format, file.seconds, "e2e." + file.name));
    // Captures music, sources and extra by reference, so it is only valid while this call is
    // running; run_in_program_folder uses it inside that time.
    const auto prepare = [&](const ProgramFolder& folder) {
        folder.add_skins();
        folder.add_languages();
        for (const char* sub : { "music", "home", "docs" })
            std::filesystem::create_directories(folder.path() / sub);
        // Files are copied by index under their plain names; the "e2e." prefix exists only on the
        // rendered sources.
        for (size_t i = 0; i < music.size(); ++i)
            std::filesystem::copy_file(sources[i], folder.path() / "music" / music[i].name);
        // extra runs last, so it can move or delete the copied files or add new ones, as
        // nested_folder does.
        if (extra)
            extra(folder);
    };
    // The program's windows folder is the music folder, which is why rings_folder is music/Rings.
    // Documents and HOME also stay inside this test's folder.
    const std::filesystem::path base = program_folder_for_current_test();
    environment.push_back("TONARO_FOLDER_WINDOWS=" + (base / "music").string());
    environment.push_back("TONARO_FOLDER_MY_DOCUMENTS=" + (base / "docs").string());
    environment.push_back("HOME=" + base.string());
    // The desktop's sound theme of this program alone: its own data and
    // config folders, GSettings in GIO's keyfile backend there (a test's
    // own values come later and win).
    environment.insert(environment.begin(),
        { "XDG_DATA_HOME=" + (base / "data").string(), "XDG_CONFIG_HOME=" + (base / "config").string(),
            "GSETTINGS_BACKEND=keyfile" });
    return run_in_program_folder(prepare, environment);
}

void start_in_language(const std::u16string& language)
{
    // The stream truncates any existing file, so the settings hold only the language line, encoded
    // as UTF-16LE bytes.
    std::ofstream(program_folder() / "Settings.ini", std::ios::binary)
        << utf16le(u"Language " + language + u"\n");
}

std::filesystem::path music_folder() { return program_folder() / "music"; }

std::filesystem::path rings_folder() { return music_folder() / "Rings"; }

std::u16string device(const std::filesystem::path& host) { return pelmo::device_path(host.string()); }

bool wait_playing(Session& s, double seconds)
{
    return s
        .wait([&] { return s.form().marking().has_media() && !s.form().marking().player().is_finished(); },
            seconds);
}

double played_seconds(Session& s)
{
    return s.ui([&] {
        Marking& m = s.form().marking();
        // Reports 0.0 rather than converting while no media is loaded.
        return m.has_media() ? units_to_seconds(m.media(), m.played_position()) : 0.0;
    });
}

void choose_file(Session& s, const std::u16string& name, const std::filesystem::path& folder)
{
    const std::u16string wanted = device(folder.empty() ? music_folder() : folder) + u"\\" + name;
    // Each pass moves one row toward the wanted row. For example, with the wanted row at 3 and row
    // 1 selected, it presses Down twice and breaks on the third pass. After 50 tries it gives up,
    // and the ASSERT reports the mismatch.
    for (int i = 0; i < 50; ++i) {
        const int step = s.ui([&] {
            const FileList& list = s.form().file_list();
            const int row = row_for_path(list.entries(), wanted);
            return row == list.selected_index() ? 0 : row > list.selected_index() ? 1 : -1;
        });
        if (step == 0)
            break;
        s.key(step > 0 ? pelmo::platform::VK_DOWN : pelmo::platform::VK_UP);
    }
    ASSERT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), wanted);
    s.soft_left();
}

}

namespace tonaro::testing {

// Written as a void function so that ASSERT_ can return early; mark_range hands back whatever was
// filled in before a failure, which is zeros if the marks were never reached.
void mark_range_steps(Session& s, const std::u16string& file, double from, double to,
    const std::filesystem::path& folder, MarkedRange& range)
{
    choose_file(s, file, folder);
    ASSERT_TRUE(s.wait_stage(Stage::Start));
    ASSERT_TRUE(wait_playing(s));
    ASSERT_TRUE(s.wait([&] {
        Marking& m = s.form().marking();
        return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= from;
    }));
    s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
    ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
    s.key(pelmo::platform::VK_RETURN); // confirm
    ASSERT_TRUE(s.wait_stage(Stage::Finish));
    ASSERT_TRUE(s.wait([&] {
        Marking& m = s.form().marking();
        return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= to;
    }));
    s.soft_left(); // "Finish"
    ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
    // The marks are read in ExactFinish, before Enter confirms it, and converted to seconds.
    s.ui([&] {
        Marking& m = s.form().marking();
        range.start = units_to_seconds(m.media(), m.start_mark());
        range.finish = units_to_seconds(m.media(), m.finish_mark());
    });
    s.key(pelmo::platform::VK_RETURN);
    ASSERT_TRUE(s.wait_stage(Stage::Save));
}

MarkedRange mark_range(Session& s, const std::u16string& file, double from, double to,
    const std::filesystem::path& folder)
{
    MarkedRange range;
    mark_range_steps(s, file, from, to, folder, range);
    return range;
}

bool wait_form(Session& s, std::u16string_view name, double seconds)
{
    return s.wait(
        [&] {
            // With no running form this is false, so the wait keeps polling.
            pelmo::Form* current = pelmo::Form::current();
            return current && current->name() == name;
        },
        seconds);
}

void choose_from_menu(Session& s, std::u16string_view name)
{
    // Entries in the "#smartphone_ok#" slot are not counted, so the index matches the right soft
    // key's menu. It is -1 when no entry has that name.
    const int index = s.ui([&] {
        int i = 0;
        for (pelmo::MenuItemProvider* provider : s.form().menu_providers()) {
            if (provider->slot_name() == u"#smartphone_ok#")
                continue;
            if (provider->menu_item().name == name)
                return i;
            ++i;
        }
        return -1;
    });
    ASSERT_GE(index, 0) << "no menu entry " << pelmo::to_utf8(name);
    s.soft_right();
    // Presses Down index+1 times, so the first counted entry takes one Down.
    for (int i = 0; i <= index; ++i)
        s.key(pelmo::platform::VK_DOWN);
    s.key(pelmo::platform::VK_RETURN);
}

void tap_button(Session& s, std::u16string_view name)
{
    // Null both when no form is current and when no child has the name; the ASSERT then stops
    // before tapping.
    const pelmo::Control* button = s.ui([&]() -> const pelmo::Control* {
        pelmo::Form* current = pelmo::Form::current();
        return current ? current->find_child(name) : nullptr;
    });
    ASSERT_NE(button, nullptr) << "no " << std::string(name.begin(), name.end());
    s.tap(*button);
}

std::u16string save_as(Session& s, const std::u16string& name, bool assign)
{
    s.tap(*s.ui([&]() -> const pelmo::Control* {
        return assign ? &s.form().save_panel().assign : &s.form().save_panel().save;
    }));
    EXPECT_TRUE(wait_form(s, u"FormSave"));
    // Reads the proposal before typing. It is empty when there is no "edtName" edit.
    const std::u16string proposed = s.ui([] {
        auto* edit = dynamic_cast<pelmo::ControlEdit*>(pelmo::Form::current()->find_child(u"edtName"));
        return edit ? edit->text() : std::u16string();
    });
    if (!name.empty())
        s.type(name); // replaces the selected proposal
    tap_button(s, u"btnOk");
    return proposed;
}

std::u16string label_text(Session& s, std::u16string_view name)
{
    return s.ui([&] {
        pelmo::Form* current = pelmo::Form::current();
        auto* label = current ? dynamic_cast<pelmo::ControlLabel*>(current->find_child(name)) : nullptr;
        // A placeholder instead of an empty string, so a missing label never compares equal to an
        // empty text.
        return label ? label->label_text() : std::u16string(u"<no label>");
    });
}

std::u16string text_of(Session& s, std::u16string_view key)
{
    return s.ui([&] { return s.form().properties().translate(key); });
}

std::vector<std::string> files_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing. Only
    // regular files are listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}
