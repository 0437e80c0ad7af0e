// Skin data reads on a random block behind a valid header: tree searches,
// the variant walk, every range search and typed read, automatic controls.
// The input's first bytes steer the header's roots, counts and variants.
#include "pelmo/skin/PropertiesImpl.h"
#include "pelmo/skin/SkinData.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> block_for(const uint8_t* data, size_t size)
{
    using namespace pelmo::skin_layout;
    std::vector<uint8_t> block(HeaderSize, 0);
    for (size_t i = 0; i < 4; ++i) {
        block[2 * i] = uint8_t(Magic[i]);
        block[2 * i + 1] = uint8_t(Magic[i] >> 8);
    }
    // forms_root .. resources and the first size variants from the input.
    size_t steer = std::min<size_t>(size, 20 + 24);
    std::memcpy(block.data() + FormsRootOffset, data, std::min<size_t>(steer, 20));
    if (steer > 20)
        std::memcpy(block.data() + SizeVariantsOffset, data + 20, steer - 20);
    block.insert(block.end(), data + steer, data + size);
    // No fonts: creating platform fonts is not what this target exercises.
    std::memset(block.data() + FontCountOffset, 0, 4);
    return block;
}

const char16_t* const names[]
    = { u"FormMain", u"Form", u"", u"btnOK", u"Size", u"Devices", u"Fullscreen", u"A" };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block = block_for(data, size);
    pelmo::SkinData skin(block);
    if (!skin.header_is_valid())
        __builtin_trap();
    skin.resource_texts(skin.picture_count() % 64);
    skin.walk_preorder(skin.forms_root(), [&](uint32_t node) {
        for (const char16_t* name : names) {
            for (int range = 0; range < 6; ++range) {
                if (auto entry = skin.find_entry(node, pelmo::SkinRange(range), name)) {
                    skin.integer_value(*entry);
                    skin.point_value(*entry);
                    skin.color_value(*entry);
                    skin.string_value(*entry);
                    skin.picture_value(*entry);
                }
            }
        }
        uint32_t count = skin.auto_count(node);
        for (uint32_t i = 0; i < count && i < 8; ++i)
            skin.auto_entry(node, i);
        skin.find_in_tree(skin.node_field(node, pelmo::skin_layout::NodeControlsRoot), u"btnOK");
    });

    // The same block loaded as a plain skin file: variant choice and caches.
    static const std::string path = "/tmp/fuzz_skin_data_" + std::to_string(::getpid()) + ".skin";
    {
        pelmo::File file(pelmo::device_path(path), pelmo::File::Write);
        file.write(block.data(), block.size());
    }
    pelmo::PropertiesImpl impl(pelmo::device_path(path), { 240, 320 }, {});
    impl.check_version(u"", { 480, 640 });
    for (const char16_t* form : names) {
        impl.select_form(form);
        impl.select_control(form, u"btnOK");
        impl.find_kind(form);
    }
    return 0;
}
