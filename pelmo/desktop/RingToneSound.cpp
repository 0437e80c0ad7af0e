/*
 * Records a ring tone in two places and can take the theme part back. Setting writes the registry
 * value, then links the event's sound into the user's theme, which inherits the theme in use, and
 * chooses that theme only when the link succeeded; each step runs whatever the one before gave,
 * and every outcome goes into the result and the log. Resetting unlinks the event and changes the
 * setting only when the user's theme is the one in use.
 */
#include "pelmo/desktop/RingToneSound.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"

namespace pelmo {

namespace {

// The theme a new "__custom" inherits: the one in use, unless that is
// "__custom" itself (a theme must not inherit from itself).
std::string theme_to_inherit()
{
    const std::optional<std::string> current = read_sound_theme();
    if (current && !current->empty() && *current != custom_sound_theme)
        return *current;
    return default_sound_theme();
}

}

RingToneSoundResult set_ring_tone_sound(std::u16string_view ring_tone, std::u16string_view ogg_rendition)
{
    RingToneSoundResult result;
    log() << u"set_ring_tone_sound {" << ring_tone << u"} {" << ogg_rendition << u"}\n";
    result.registry_written = write_string(ring_tone_key, ring_tone_value, ring_tone);
    // The theme to inherit is read before the user's theme is chosen, so it names the theme in use
    // until now.
    result.theme = link_theme_sound(ring_tone_event, ogg_rendition, theme_to_inherit());
    if (result.theme.ok())
        result.setting = write_sound_theme(custom_sound_theme);
    log() << u"set_ring_tone_sound registry=" << result.registry_written << u" theme="
          << static_cast<int>(result.theme.problem) << u" setting=" << static_cast<int>(result.setting)
          << u"\n";
    return result;
}

RingToneResetResult reset_ring_tone_sound()
{
    RingToneResetResult result;
    result.removal = unlink_theme_sound(ring_tone_event);
    const std::optional<std::string> current = read_sound_theme();
    // When another theme is in use, or the removal failed, the setting is left alone and stays
    // Done.
    if (result.removal.result.ok() && current && *current == custom_sound_theme) {
        if (result.removal.other_sounds) {
            result.theme_kept = true;
        } else if (result.removal.inherits && *result.removal.inherits != custom_sound_theme) {
            result.setting = write_sound_theme(*result.removal.inherits);
        } else {
            result.setting = reset_sound_theme();
        }
    }
    // Read again after any change, so it names the theme actually in use now.
    result.theme_name = read_sound_theme().value_or(std::string());
    log() << u"reset_ring_tone_sound removed=" << result.removal.removed << u" setting="
          << static_cast<int>(result.setting) << u" theme=" << result.theme_name << u"\n";
    return result;
}

}
