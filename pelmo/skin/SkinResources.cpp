/*
 * Turns a skin's resource list into pictures and fonts. One shared text list supplies the picture
 * names first and then the font descriptions, so the picture count is where the list splits.
 */
#include "pelmo/skin/SkinResources.h"

#include "pelmo/skin/FontSpec.h"
#include "pelmo/system/Log.h"

#include <algorithm>

namespace pelmo {

bool SkinResources::load(std::u16string_view skin_path, const SkinData& data, int scale)
{
    // Picture names, then font descriptions, each NUL-terminated, packed. A
    // list that runs off the block ends there: its names cannot be read.
    uint64_t wanted = uint64_t(data.picture_count()) + data.font_count();
    // The sum of both counts is clamped to 32 bits so it cannot wrap; fewer texts may come back
    // than were asked for.
    std::vector<std::u16string> texts = data.resource_texts(uint32_t(std::min<uint64_t>(wanted, UINT32_MAX)));
    for (uint32_t i = 0; i < data.picture_count(); ++i) {
        std::u16string name = i < texts.size() ? texts[i] : std::u16string();
        Picture picture;
        // A picture whose name was not read stays unloaded, so the load fails below instead of
        // skipping that picture.
        if (i < texts.size())
            picture.load(skin_path, name, false, scale);
        if (!picture.is_loaded()) {
            log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
            return false;
        }
        m_pictures.push_back(std::move(picture));
    }
    for (size_t i = data.picture_count(); i < texts.size(); ++i) {
        FontSpec spec;
        spec.scale = scale;
        apply_font_description(spec, texts[i]);
        m_fonts.emplace_back(spec);
    }
    return true;
}

}
