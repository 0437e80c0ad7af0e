#include "tests/app/e2e/E2eSupport.h"

#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

namespace tonaro::testing {

bool run_in_e2e_folder(const std::vector<MusicFile>& music, const std::function<void(const ProgramFolder&)>& extra,
    std::vector<std::string> environment)
{
    std::vector<std::string> sources;
    for (const MusicFile& file : music)
        sources.push_back(make_audio(file.format, file.seconds, "e2e." + file.name));
    const auto prepare = [&](const ProgramFolder& folder) {
        folder.add_skins();
        folder.add_languages();
        for (const char* sub : { "music", "home", "docs" })
            std::filesystem::create_directories(folder.path() / sub);
        for (size_t i = 0; i < music.size(); ++i)
            std::filesystem::copy_file(sources[i], folder.path() / "music" / music[i].name);
        if (extra)
            extra(folder);
    };
    const std::filesystem::path base = program_folder_for_current_test();
    environment.push_back("TONARO_FOLDER_WINDOWS=" + (base / "music").string());
    environment.push_back("TONARO_FOLDER_MY_DOCUMENTS=" + (base / "docs").string());
    environment.push_back("HOME=" + (base / "home").string());
    return run_in_program_folder(prepare, environment);
}

std::filesystem::path music_folder()
{
    return program_folder() / "music";
}

std::filesystem::path rings_folder()
{
    return music_folder() / "Rings";
}

std::u16string device(const std::filesystem::path& host)
{
    return pelmo::device_path(host.string());
}

bool wait_playing(Session& s, double seconds)
{
    return s.wait([&] { return s.form().marking().has_media() && !s.form().marking().player().is_finished(); }, seconds);
}

double played_seconds(Session& s)
{
    return s.ui([&] {
        Marking& m = s.form().marking();
        return m.has_media() ? units_to_seconds(m.media(), m.played_position()) : 0.0;
    });
}

void choose_file(Session& s, const std::u16string& name)
{
    const std::u16string wanted = device(music_folder()) + u"\\" + name;
    for (int i = 0; i < 50; ++i) {
        if (s.ui([&] { return s.form().file_list().selected_path() == wanted; }))
            break;
        s.key(pelmo::platform::VK_DOWN);
    }
    ASSERT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), wanted);
    s.soft_left();
}

}
