// Every picture of the program's skins decodes with the program's own PNG
// decoder, comes at scale 1 and 2 (twice the size, with its opacity mask
// where it has one), loads as a skin picture, and every picture rectangle
// the skin data names lies inside its image. The desktop icon decodes.

#include "skins/support/SkinFiles.h"

#include "pelmo/skin/Picture.h"
#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/skin/SkinData.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace skin_check;
namespace fs = std::filesystem;

namespace {

// The whole file is read as bytes. A missing or empty file gives nullopt before the decoder is
// called, so an absent scale simply fails to decode.
std::optional<pelmo::PngImage> decode(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (bytes.empty())
        return std::nullopt;
    return pelmo::decode_png(bytes.data(), bytes.size());
}

std::vector<uint8_t> skin_data(const fs::path& archive)
{
    // The archive's data member is named after the archive's stem; for "default/default.skin" that
    // is "default.skin". A missing member gives an empty vector, which the test rejects.
    auto data = pelmo::SkinArchive::read_member(device(archive), archive.stem().u16string() + u".skin");
    return data.value_or(std::vector<uint8_t> {});
}

// Every picture entry of every node (forms, their controls, kinds):
// (where, picture index, P4).
struct PictureUse {
    // where is the node's name, for messages. index is the picture the entry draws from. x4 and y4
    // are points[6] and points[7], the fourth point, and are checked against that picture's size.
    std::string where;
    uint8_t index;
    int x4, y4;
};

std::vector<PictureUse> picture_uses(const pelmo::SkinData& data)
{
    using namespace pelmo::skin_layout;
    std::vector<PictureUse> uses;
    auto collect = [&](uint32_t node) {
        // Each range takes two 4-byte fields in the node, begin then end. The picture range
        // therefore starts at NodeRanges + 8 × its index, and its end lies 4 bytes further on.
        const uint32_t begin = data.node_field(node, NodeRanges + 2 * 4 * size_t(pelmo::SkinRange::Pictures));
        const uint32_t end
            = data.node_field(node, NodeRanges + 2 * 4 * size_t(pelmo::SkinRange::Pictures) + 4);
        // Steps one picture entry at a time; the condition stops before a partial entry at end,
        // and begin == end yields nothing.
        for (uint32_t entry = begin; entry + PictureNodeSize <= end; entry += PictureNodeSize) {
            auto p = data.picture_value(entry);
            // Entries that picture_value cannot read are skipped, not counted as uses.
            if (p)
                uses.push_back(
                    { pelmo::to_utf8(data.node_name(node)), p->index, p->points[6], p->points[7] });
        }
    };
    // Each form is collected, then its controls, and after all the forms come the kinds, so every
    // node that can name a picture is visited.
    data.walk_preorder(data.forms_root(), [&](uint32_t form) {
        collect(form);
        data.walk_preorder(data.node_field(form, NodeControlsRoot), collect);
    });
    data.walk_preorder(data.kinds_root(), collect);
    return uses;
}

class SkinPictures : public ::testing::TestWithParam<const char*> { };

TEST_P(SkinPictures, DecodeAtBothScalesAndCoverEveryUse)
{
    const fs::path archive = dist_dir() / "skins" / GetParam();
    const std::vector<uint8_t> bytes = skin_data(archive);
    ASSERT_FALSE(bytes.empty()) << archive;
    pelmo::SkinData data(bytes);
    ASSERT_TRUE(data.header_is_valid());
    // Picture names are the first picture_count resource texts, and position i in this list is the
    // picture index that the entries use.
    const std::vector<std::u16string> names = data.resource_texts(data.picture_count());
    ASSERT_EQ(names.size(), data.picture_count());
    ASSERT_GT(names.size(), 0u);

    std::map<uint8_t, std::pair<int, int>> sizes;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = pelmo::to_utf8(names[i]);
        SCOPED_TRACE(name);
        const fs::path folder = archive.parent_path();
        auto one = decode(folder / (name + ".png"));
        auto two = decode(folder / (name + "_x2.png"));
        ASSERT_TRUE(one && two) << "both scales decode";
        EXPECT_EQ(two->width, 2 * one->width);
        EXPECT_EQ(two->height, 2 * one->height);
        // A mask file at scale 1 must be matched by one at scale 2; a loaded picture carries alpha
        // exactly when the mask exists.
        const bool masked = fs::exists(folder / (name + "_8.png"));
        EXPECT_EQ(masked, fs::exists(folder / (name + "_x2_8.png"))) << "a mask at both scales or at none";
        if (masked) {
            auto mask_one = decode(folder / (name + "_8.png"));
            auto mask_two = decode(folder / (name + "_x2_8.png"));
            ASSERT_TRUE(mask_one && mask_two);
            EXPECT_EQ(mask_one->width, one->width);
            EXPECT_EQ(mask_one->height, one->height);
            EXPECT_EQ(mask_two->width, two->width);
            EXPECT_EQ(mask_two->height, two->height);
        }
        for (int scale : { 1, 2 }) {
            pelmo::Picture picture;
            picture.load(device(archive), names[i], false, scale);
            ASSERT_TRUE(picture.is_loaded()) << "scale " << scale;
            EXPECT_EQ(picture.image()->alpha, masked);
            EXPECT_EQ(picture.image()->width, int(scale == 1 ? one->width : two->width));
        }
        // Keyed by the same uint8_t picture index that PictureUse carries. The stored size is the
        // scale-1 size, since the skin's points are measured at that scale.
        sizes[uint8_t(i)] = { int(one->width), int(one->height) };
    }
    const std::vector<PictureUse> uses = picture_uses(data);
    EXPECT_GT(uses.size(), 10u);
    for (const PictureUse& use : uses) {
        // The index must name a picture listed in the skin; the fourth point may reach the width
        // or height itself but not beyond it.
        ASSERT_TRUE(sizes.count(use.index)) << use.where;
        EXPECT_LE(use.x4, sizes[use.index].first) << use.where;
        EXPECT_LE(use.y4, sizes[use.index].second) << use.where;
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinPictures,
    ::testing::Values("default/default.skin", "settings/dialogs.skin"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // The name is chosen by the first character: "default/..." gives "Default", and
        // "settings/..." gives "Dialogs".
        return std::string(info.param[0] == 'd' ? "Default" : "Dialogs");
    });

TEST(DesktopIcon, DecodesAt256WithSoftEdges)
{
    auto icon = decode(dist_dir() / "tonaro.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 256u);
    EXPECT_EQ(icon->height, 256u);
    // Transparent corners, opaque middle.
    EXPECT_EQ(icon->pixels[3], 0);
    EXPECT_EQ(icon->pixels[(128 * 256 + 128) * 4 + 3], 255);
}

}
