// A system without the org.gnome.desktop.sound schema (no GNOME, no
// Phosh): the theme's link is still made, inheriting the freedesktop
// theme, and the result says that no setting chooses it.

#include "DesktopTestSupport.h"
#include "pelmo/desktop/RingToneSound.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

TEST(RingToneSoundWithoutSchema, TheLinkIsMadeAndTheMissingSchemaReported)
{
    testing::DesktopFolder folder;
    EXPECT_FALSE(pelmo::read_sound_theme());
    EXPECT_EQ(pelmo::default_sound_theme(), "freedesktop");
    const std::filesystem::path ogg = folder.path() / "ring.ogg";
    ASSERT_TRUE(testing::make_ogg(ogg, 0.5));
    const std::u16string device = pelmo::device_path(ogg.string());
    const pelmo::RingToneSoundResult result = pelmo::set_ring_tone_sound(device, device);
    EXPECT_FALSE(result.set());
    EXPECT_TRUE(result.theme.ok());
    EXPECT_TRUE(result.registry_written);
    EXPECT_EQ(result.setting, pelmo::SettingStatus::NoSchema);
    EXPECT_EQ(std::filesystem::read_symlink(folder.event_link()), ogg);
    EXPECT_NE(testing::text_of(folder.theme() / "index.theme").find("\nInherits=freedesktop\n"),
        std::string::npos);
    EXPECT_EQ(pelmo::reset_ring_tone_sound().removal.removed, true);
}

}
}
