/*
 * Logs and hands the assignment to pelmo, then reduces its result to one language key in a fixed
 * order: registry failure first, then the theme folder's problem, then the setting's status.
 */
#include "app/ringtone/RingToneAssignment.h"

#include "pelmo/system/Log.h"

namespace tonaro {

pelmo::RingToneSoundResult assign_ring_tone(std::u16string_view path, std::u16string_view ogg_rendition)
{
    pelmo::log() << u"assign " << path << u"\n";
    return pelmo::set_ring_tone_sound(path, ogg_rendition);
}

std::u16string_view assignment_problem_key(const pelmo::RingToneSoundResult& result)
{
    if (!result.registry_written)
        return u"Ring_tone_registry_failed";
    switch (result.theme.problem) {
    case pelmo::SoundFolderProblem::None:
        break;
    case pelmo::SoundFolderProblem::IsLink:
    case pelmo::SoundFolderProblem::NotOwned:
    case pelmo::SoundFolderProblem::NotFolder:
        return u"Sound_folder_refused";
    case pelmo::SoundFolderProblem::NoSoundFile:
    case pelmo::SoundFolderProblem::Failed:
        return u"Sound_theme_failed";
    }
    // This is reached only when the theme had no problem. NoSchema counts as success here, and the
    // caller says where the file is.
    switch (result.setting) {
    case pelmo::SettingStatus::Done:
    case pelmo::SettingStatus::NoSchema:
        return {};
    case pelmo::SettingStatus::ReadOnly:
    case pelmo::SettingStatus::NotKept:
        return u"Sound_setting_refused";
    }
    return {};
}

}
