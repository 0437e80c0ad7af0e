// A GSettings backend that refuses every write (GIO's "null" backend, as a
// locked-down desktop has for the key): the link is made, the refusal is
// reported, and nothing claims the ring tone was set.

#include "DesktopTestSupport.h"
#include "pelmo/desktop/RingToneSound.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

TEST(RingToneSoundReadOnly, TheRefusedWriteIsReported)
{
    testing::DesktopFolder folder;
    const std::filesystem::path ogg = folder.path() / "ring.ogg";
    ASSERT_TRUE(testing::make_ogg(ogg, 0.5));
    const std::u16string device = pelmo::device_path(ogg.string());
    const pelmo::RingToneSoundResult result = pelmo::set_ring_tone_sound(device, device);
    EXPECT_FALSE(result.set());
    EXPECT_TRUE(result.theme.ok());
    EXPECT_EQ(result.setting, pelmo::SettingStatus::ReadOnly);
    EXPECT_EQ(pelmo::write_sound_theme("Yaru"), pelmo::SettingStatus::ReadOnly);
    EXPECT_EQ(pelmo::reset_sound_theme(), pelmo::SettingStatus::ReadOnly);
}

}
}
