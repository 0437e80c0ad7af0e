// tonaro-cli assign FILE | assign --reset: makes an audio file the ring
// tone from the shell, as the program's "Set as ring tone" does: the
// registry value, and on GNOME-based desktops and phones the event
// "phone-incoming-call" of the user's sound theme "__custom", which is
// then chosen. Sound themes play Ogg Vorbis only, so a file in another
// format gets an Ogg Vorbis rendition beside it first (made by the same
// ring-tone job, published the same way). --reset takes the event's link
// out again and gives the desktop its earlier theme back.

#include "audio/MediaFile.h"
#include "audio/RingToneJob.h"
#include "cli/Commands.h"
#include "cli/MediaArgument.h"
#include "pelmo/desktop/RingToneSound.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tonaro {

namespace {

std::string utf8(std::u16string_view text) { return pelmo::to_utf8(text); }

// The theme folder's refusal or failure, in a sentence.
std::string folder_problem(const pelmo::SoundFolderResult& result)
{
    const std::string folder = utf8(result.folder);
    switch (result.problem) {
    case pelmo::SoundFolderProblem::IsLink:
        return "\"" + folder + "\" is a symbolic link: refused, it could lead out of your data folder";
    case pelmo::SoundFolderProblem::NotOwned:
        return "\"" + folder + "\" belongs to another user: refused";
    case pelmo::SoundFolderProblem::NotFolder:
        return "\"" + folder + "\" is not a folder: refused";
    case pelmo::SoundFolderProblem::NoSoundFile:
        return "the sound file is not a file";
    case pelmo::SoundFolderProblem::Failed:
        return "\"" + folder + "\" cannot be written: " + std::strerror(result.error);
    case pelmo::SoundFolderProblem::None:
        break;
    }
    return {};
}

const char* setting_problem(pelmo::SettingStatus status)
{
    switch (status) {
    case pelmo::SettingStatus::ReadOnly:
        return "the desktop's sound setting (org.gnome.desktop.sound theme-name) refuses the change "
               "(read-only)";
    case pelmo::SettingStatus::NotKept:
        return "GSettings keeps the sound theme only in memory here: the desktop would never see it";
    case pelmo::SettingStatus::NoSchema:
    case pelmo::SettingStatus::Done:
        break;
    }
    return nullptr;
}

// The Ogg Vorbis file the theme can play: the file itself, or a rendition
// of the whole file made beside it. Empty on failure (said on stderr).
std::u16string ogg_of(const char* host_path, int& exit_code)
{
    const std::u16string path = pelmo::device_path(host_path);
    OpenedMedia opened = open_media_argument(host_path);
    if (!opened.media) {
        exit_code = opened.exit_code;
        return {};
    }
    if (opened.media->type() == MediaType::Vorbis)
        return path;
    const std::u16string ogg = ogg_rendition_path(path);
    const int64_t start = opened.media->control().position();
    const int64_t finish = opened.media->control().size();
    RingToneJob job(std::move(opened.media), ogg, start, finish, RingToneFormat::OggVorbis);
    std::fprintf(stderr, "tonaro-cli: sound themes play Ogg Vorbis: making \"%s\"\n", utf8(ogg).c_str());
    if (!job.start()) {
        exit_code = ExitFailure;
        return {};
    }
    job.join();
    if (!job.publish(false)) {
        std::fprintf(stderr, "tonaro-cli: \"%s\" not made: %s\n", utf8(ogg).c_str(),
            job.failure().text.empty() ? "the conversion failed" : utf8(job.failure().text).c_str());
        exit_code = ExitFailure;
        return {};
    }
    return ogg;
}

int assign(const char* host_path)
{
    int exit_code = ExitFailure;
    const std::u16string ogg = ogg_of(host_path, exit_code);
    if (ogg.empty())
        return exit_code;
    const pelmo::RingToneSoundResult result = pelmo::set_ring_tone_sound(pelmo::device_path(host_path), ogg);
    bool failed = false;
    if (!result.registry_written) {
        std::fprintf(stderr, "tonaro-cli: the registry value could not be written\n");
        failed = true;
    }
    if (!result.theme.ok()) {
        std::fprintf(stderr, "tonaro-cli: the sound theme: %s\n", folder_problem(result.theme).c_str());
        failed = true;
    } else if (const char* problem = setting_problem(result.setting)) {
        std::fprintf(stderr, "tonaro-cli: %s\n", problem);
        failed = true;
    } else if (result.setting == pelmo::SettingStatus::NoSchema) {
        std::fprintf(stderr,
            "tonaro-cli: this system has no sound-theme setting (org.gnome.desktop.sound); the ring tone "
            "is \"%s\" and the theme's link is in \"%s\"\n",
            host_path, utf8(pelmo::custom_sound_theme_folder()).c_str());
    }
    if (failed) {
        std::fprintf(stderr, "tonaro-cli: \"%s\" is not set as the ring tone\n", host_path);
        return ExitFailure;
    }
    std::fprintf(stderr, "tonaro-cli: %s is now your ring tone\n",
        utf8(pelmo::file_name(pelmo::device_path(host_path))).c_str());
    return ExitOk;
}

int reset()
{
    const pelmo::RingToneResetResult result = pelmo::reset_ring_tone_sound();
    if (!result.removal.result.ok()) {
        std::fprintf(stderr, "tonaro-cli: the sound theme: %s\n",
            folder_problem(result.removal.result).c_str());
        return ExitFailure;
    }
    if (const char* problem = setting_problem(result.setting)) {
        std::fprintf(stderr, "tonaro-cli: %s\n", problem);
        return ExitFailure;
    }
    if (!result.removal.removed)
        std::fprintf(stderr, "tonaro-cli: no ring tone was set in the sound theme\n");
    else if (result.theme_kept)
        std::fprintf(stderr,
            "tonaro-cli: the ring tone is gone from the theme; it keeps your other sounds\n");
    else
        std::fprintf(stderr, "tonaro-cli: the ring tone is gone from the theme\n");
    if (!result.theme_name.empty())
        std::printf("%s\n", result.theme_name.c_str());
    return ExitOk;
}

}

int command_assign(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--reset") == 0)
        return reset();
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tonaro-cli assign FILE | tonaro-cli assign --reset\n");
        return ExitFailure;
    }
    return assign(argv[1]);
}

static const CommandRegistration assign_registration { { "assign", "assign FILE | assign --reset",
    "make an audio file the ring tone (registry value and the desktop's sound theme), or undo it",
    &command_assign } };

}
