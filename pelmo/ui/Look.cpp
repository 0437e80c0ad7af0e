/*
 * Builds looks from the skin: each part is read under the same section, key and name and falls
 * back on its own, and the default look keeps only a font at the skin's scale.
 */
#include "pelmo/ui/Look.h"

#include "pelmo/skin/Properties.h"

namespace pelmo {

Look read_look(const LookSource& source, std::u16string_view name, const Look& fallback)
{
    Look look;
    look.picture = source.properties.get_picture(source.section, source.key, name, fallback.picture);
    look.font = source.properties.get_font(source.section, source.key, name, fallback.font);
    look.colour = source.properties.get_color(source.section, source.key, name, fallback.colour);
    return look;
}

Look default_look(Properties& properties)
{
    FontSpec spec;
    spec.scale = properties.scale();
    Look look;
    look.font = Font(spec);
    return look;
}

}
