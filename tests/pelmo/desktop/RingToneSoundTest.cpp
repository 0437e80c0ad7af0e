// The ring tone made the desktop's sound, end to end against the real
// org.gnome.desktop.sound schema in GIO's keyfile backend, read back by
// the gsettings tool and oggdec: the link, the theme's index, the chosen
// theme, the registry value, and the reset that gives the old theme back.

#include "pelmo/desktop/RingToneSound.h"
#include "DesktopTestSupport.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace tonaro {
namespace {

using testing::DesktopFolder;
namespace fs = std::filesystem;

std::u16string device(const fs::path& path) { return pelmo::device_path(path.string()); }

TEST(RingToneSound, BecomesTheEventOfTheUsersThemeAndTheThemeIsChosen)
{
    DesktopFolder folder;
    ASSERT_EQ(pelmo::write_sound_theme("Yaru"), pelmo::SettingStatus::Done);
    ASSERT_EQ(testing::gsettings_theme(), "'Yaru'");
    // A sounds folder from long ago, so the touch shows.
    fs::create_directories(folder.sounds());
    const utimbuf long_ago { 1000000000, 1000000000 };
    ASSERT_EQ(utime(folder.sounds().c_str(), &long_ago), 0);
    const fs::path ogg = folder.path() / "Song_001.ogg";
    ASSERT_TRUE(testing::make_ogg(ogg));
    const fs::path mp3 = folder.path() / "Song_001.mp3";

    const pelmo::RingToneSoundResult result = pelmo::set_ring_tone_sound(device(mp3), device(ogg));
    EXPECT_TRUE(result.set());
    EXPECT_TRUE(result.registry_written);
    EXPECT_TRUE(result.theme.ok());
    EXPECT_EQ(result.setting, pelmo::SettingStatus::Done);

    EXPECT_EQ(testing::gsettings_theme(), "'__custom'");
    EXPECT_EQ(pelmo::read_string(pelmo::ring_tone_key, pelmo::ring_tone_value), device(mp3));
    ASSERT_TRUE(fs::is_symlink(folder.event_link()));
    EXPECT_EQ(fs::read_symlink(folder.event_link()), ogg);
    EXPECT_GT(testing::oggdec_frames(folder.event_link(), 2), 44100);
    const std::string index = testing::text_of(folder.theme() / "index.theme");
    EXPECT_EQ(index, "[Sound Theme]\nName=Custom\nInherits=Yaru\nDirectories=.\n");
    struct stat theme { };
    ASSERT_EQ(stat(folder.theme().c_str(), &theme), 0);
    EXPECT_EQ(theme.st_mode & 0777, 0700u);
    struct stat sounds { };
    ASSERT_EQ(stat(folder.sounds().c_str(), &sounds), 0);
    EXPECT_GT(sounds.st_mtime, long_ago.modtime);

    const pelmo::RingToneResetResult reset = pelmo::reset_ring_tone_sound();
    EXPECT_TRUE(reset.done());
    EXPECT_TRUE(reset.removal.removed);
    EXPECT_FALSE(reset.theme_kept);
    EXPECT_EQ(reset.theme_name, "Yaru");
    EXPECT_EQ(testing::gsettings_theme(), "'Yaru'");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.event_link())));
    // The ring tone itself is the user's: a reset never removes it.
    EXPECT_TRUE(fs::exists(ogg));
}

// A theme the user made with the desktop's settings: its index and its
// other sounds stay as they are; the reset leaves it chosen, since those
// sounds still need it.
TEST(RingToneSound, AnExistingThemeKeepsItsIndexAndItsOtherSounds)
{
    DesktopFolder folder;
    fs::create_directories(folder.theme());
    const std::string index = "[Sound Theme]\nName=Mine\nInherits=freedesktop\nDirectories=.\n";
    {
        std::ofstream out(folder.theme() / "index.theme", std::ios::binary);
        out << index;
    }
    const fs::path bell = folder.path() / "bell.oga";
    ASSERT_TRUE(testing::make_ogg(bell, 0.3));
    fs::create_symlink(bell, folder.theme() / "bell.oga");
    ASSERT_EQ(pelmo::write_sound_theme("__custom"), pelmo::SettingStatus::Done);
    const fs::path ogg = folder.path() / "ring.ogg";
    ASSERT_TRUE(testing::make_ogg(ogg));

    EXPECT_TRUE(pelmo::set_ring_tone_sound(device(ogg), device(ogg)).set());
    EXPECT_EQ(testing::text_of(folder.theme() / "index.theme"), index);
    EXPECT_EQ(fs::read_symlink(folder.theme() / "bell.oga"), bell);
    EXPECT_EQ(fs::read_symlink(folder.event_link()), ogg);

    const pelmo::RingToneResetResult reset = pelmo::reset_ring_tone_sound();
    EXPECT_TRUE(reset.done());
    EXPECT_TRUE(reset.theme_kept);
    EXPECT_EQ(testing::gsettings_theme(), "'__custom'");
    EXPECT_TRUE(fs::is_symlink(folder.theme() / "bell.oga"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.event_link())));
}

TEST(RingToneSound, ALaterRingToneReplacesTheLink)
{
    DesktopFolder folder;
    const fs::path first = folder.path() / "first.ogg", second = folder.path() / "second.ogg";
    ASSERT_TRUE(testing::make_ogg(first) && testing::make_ogg(second));
    ASSERT_TRUE(pelmo::set_ring_tone_sound(device(first), device(first)).set());
    ASSERT_TRUE(pelmo::set_ring_tone_sound(device(second), device(second)).set());
    EXPECT_EQ(fs::read_symlink(folder.event_link()), second);
    // Nothing else was left in the theme on the way.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.theme()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

// When the theme in use is already "__custom" (its index gone), a new
// index must not inherit from itself: it inherits the desktop's default.
TEST(RingToneSound, ANewIndexNeverInheritsItself)
{
    DesktopFolder folder;
    ASSERT_EQ(pelmo::write_sound_theme("__custom"), pelmo::SettingStatus::Done);
    const fs::path ogg = folder.path() / "ring.ogg";
    ASSERT_TRUE(testing::make_ogg(ogg));
    EXPECT_TRUE(pelmo::set_ring_tone_sound(device(ogg), device(ogg)).set());
    EXPECT_NE(testing::text_of(folder.theme() / "index.theme").find("\nInherits=freedesktop\n"),
        std::string::npos);
    EXPECT_EQ(pelmo::reset_ring_tone_sound().theme_name, "freedesktop");
}

// A theme folder that is not the user's own real folder is refused before
// anything is written into it or through it, and the theme in use stays.
TEST(RingToneSound, AThemeFolderThatIsNotTheUsersIsRefused)
{
    struct Case {
        const char* name;
        pelmo::SoundFolderProblem problem;
        bool theme_folder; // the refused folder is __custom (else sounds)
    };
    const Case cases[] = {
        { "__custom is a link to a folder elsewhere", pelmo::SoundFolderProblem::IsLink, true },
        { "sounds is a link to a folder elsewhere", pelmo::SoundFolderProblem::IsLink, false },
        { "__custom belongs to another user", pelmo::SoundFolderProblem::NotOwned, true },
        { "__custom is a file", pelmo::SoundFolderProblem::NotFolder, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFolder folder;
        ASSERT_EQ(pelmo::write_sound_theme("Yaru"), pelmo::SettingStatus::Done);
        const fs::path elsewhere = folder.path() / "elsewhere";
        fs::create_directories(elsewhere);
        fs::create_directories(folder.sounds());
        const fs::path refused = c.theme_folder ? folder.theme() : folder.sounds();
        if (c.problem == pelmo::SoundFolderProblem::IsLink) {
            fs::remove_all(refused);
            fs::create_symlink(elsewhere, refused);
        } else if (c.problem == pelmo::SoundFolderProblem::NotOwned) {
            fs::create_directories(refused);
            ASSERT_EQ(chown(refused.c_str(), 65534, 65534), 0);
        } else {
            std::ofstream(refused) << "not a folder";
        }
        const fs::path ogg = folder.path() / "ring.ogg";
        ASSERT_TRUE(testing::make_ogg(ogg, 0.5));

        const pelmo::RingToneSoundResult result = pelmo::set_ring_tone_sound(device(ogg), device(ogg));
        EXPECT_FALSE(result.set());
        EXPECT_EQ(result.theme.problem, c.problem);
        EXPECT_EQ(result.theme.folder, device(refused));
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_EQ(testing::gsettings_theme(), "'Yaru'");
        // The reset refuses it the same way.
        EXPECT_EQ(pelmo::reset_ring_tone_sound().removal.result.problem, c.problem);
    }
}

TEST(RingToneSound, ASoundFileThatIsNotThereIsNotLinked)
{
    DesktopFolder folder;
    const pelmo::RingToneSoundResult result
        = pelmo::set_ring_tone_sound(device(folder.path() / "gone.ogg"), device(folder.path() / "gone.ogg"));
    EXPECT_EQ(result.theme.problem, pelmo::SoundFolderProblem::NoSoundFile);
    EXPECT_FALSE(fs::exists(folder.theme()));
}

TEST(RingToneSound, AResetWithoutAThemeHasNothingToDo)
{
    DesktopFolder folder;
    ASSERT_EQ(pelmo::write_sound_theme("Yaru"), pelmo::SettingStatus::Done);
    const pelmo::RingToneResetResult reset = pelmo::reset_ring_tone_sound();
    EXPECT_TRUE(reset.done());
    EXPECT_FALSE(reset.removal.removed);
    EXPECT_EQ(testing::gsettings_theme(), "'Yaru'");
}

}
}
