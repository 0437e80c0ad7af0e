#include "app/ringtone/RingToneMaker.h"

#include "app/browser/FolderTitle.h"
#include "app/ringtone/RingToneAssignment.h"
#include "app/ringtone/RingToneNames.h"
#include "audio/RingToneJob.h"
#include "pelmo/system/FileIdentity.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

namespace tonaro {

namespace {

// Why the ring tone was not made, in the user's words; empty for the
// plain "Can't_make_ringtone" (which stays for a full disk and the rest).
std::u16string lost_ring_tone_text(const RingToneJob& job, std::u16string_view source,
    std::u16string_view shown_folder, RingToneDialogs& dialogs)
{
    const pelmo::Failure& failure = job.failure();
    const bool source_gone = !pelmo::FileInfo(source).exists();
    switch (job.problem()) {
    case RingToneProblem::SourceUnreadable:
        if (failure.is_missing() || source_gone)
            return fill_in(dialogs.translate(u"Source_gone"), pelmo::file_name(source));
        break;
    case RingToneProblem::CannotCreate:
    case RingToneProblem::CannotPublish:
        if (failure.is_not_permitted())
            return fill_in(dialogs.translate(u"Cannot_write_folder"), shown_folder);
        break;
    case RingToneProblem::Conversion:
        if (job.result() == ConversionResult::SourceEnded)
            return fill_in(dialogs.translate(u"Source_ended"), pelmo::from_utf8(job.source_ended_clock()));
        // A source deleted while marking may still be read by the player's
        // open file, but the job's reader finds it gone.
        if (source_gone)
            return fill_in(dialogs.translate(u"Source_gone"), pelmo::file_name(source));
        break;
    case RingToneProblem::None:
    case RingToneProblem::TargetExists:
        break;
    }
    return {};
}

void report_lost(const RingToneJob& job, std::u16string_view source, std::u16string_view shown_folder,
    RingToneDialogs& dialogs, std::u16string_view before = {})
{
    const std::u16string why = lost_ring_tone_text(job, source, shown_folder, dialogs);
    if (why.empty() && before.empty())
        dialogs.report(u"Can't_make_ringtone");
    else
        dialogs.report_text(
            std::u16string(before) + (why.empty() ? dialogs.translate(u"Can't_make_ringtone") : why));
}

// Sets the made ring tone `target`; tells the user what came of it. True
// when it is the ring tone now.
bool assign(const RingToneRequest& request, std::u16string_view folder, std::u16string_view target,
    RingToneDialogs& dialogs)
{
    const std::u16string shown_folder = display_path(folder, home_folder());
    const std::u16string name = pelmo::file_name(target);
    std::u16string ogg(target);
    if (request.format != RingToneFormat::OggVorbis) {
        // Sound themes play Ogg Vorbis, not MP3 or AAC: a rendition of the
        // same selection beside it, published the same way.
        ogg = ogg_rendition_path(target);
        RingToneJob rendition(request.source, ogg, request.start, request.finish, RingToneFormat::OggVorbis);
        rendition.set_fade_out(request.fade_out);
        rendition.set_fade_in(request.fade_in);
        dialogs.run_conversion(rendition);
        if (rendition.was_cancelled()) {
            dialogs.report_text(fill_in(dialogs.translate(u"Saved_not_set"), name));
            return false;
        }
        if (!rendition.publish(false)) {
            report_lost(rendition, request.source, shown_folder, dialogs,
                fill_in(dialogs.translate(u"Saved_not_set"), name) + u" ");
            return false;
        }
    }
    const pelmo::RingToneSoundResult result = assign_ring_tone(target, ogg);
    const std::u16string_view problem = assignment_problem_key(result);
    if (!problem.empty()) {
        dialogs.report_text(fill_in(dialogs.translate(u"Saved_not_set"), name) + u" "
            + fill_in(dialogs.translate(problem), display_path(result.theme.folder, home_folder())));
        return false;
    }
    std::u16string told = fill_in(dialogs.translate(u"Now_ring_tone"), name);
    if (result.setting == pelmo::SettingStatus::NoSchema)
        told = fill_in(dialogs.translate(u"No_sound_setting"), shown_folder) + u" " + told;
    dialogs.report_text(told);
    return true;
}

}

std::u16string fill_in(std::u16string text, std::u16string_view first, std::u16string_view second)
{
    for (const auto& [mark, value] : { std::pair { std::u16string_view(u"%1"), first }, { u"%2", second } }) {
        const size_t at = text.find(mark);
        if (at != std::u16string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::u16string make_ringtone(const RingToneRequest& request, RingToneDialogs& dialogs)
{
    const std::u16string folder = ring_tone_folder();
    pelmo::create_directories(folder);
    const std::u16string_view extension = ring_tone_extension(request.format);
    const std::u16string proposed
        = pelmo::base_name(unique_ring_path(folder, pelmo::base_name(request.source), extension));
    // The folder as the user knows it ("~/Music/Rings"), and the kind of
    // file the name will get.
    const std::u16string shown_folder = display_path(folder, home_folder());
    const std::u16string prompt
        = dialogs.translate(request.assign ? u"Ringtone_will_be_assigned" : u"Ringtone_will_be_saved") + u" "
        + shown_folder + u" (." + std::u16string(extension) + u")";

    const std::u16string name = dialogs.ask_name(prompt, proposed, folder);
    if (name.empty())
        return {};
    const std::u16string target = ring_tone_target(folder, name, extension);
    // The same text (letter case aside) or the same file by another name
    // (a link, "..").
    if (pelmo::paths_equal(target, request.source) || pelmo::same_file(target, request.source)) {
        dialogs.report(u"Same_name");
        return {};
    }
    const bool exists = pelmo::FileInfo(target).exists();
    if (exists && !dialogs.ask_yes_no(u"Replace_existing_file"))
        return {};

    RingToneJob job(request.source, target, request.start, request.finish, request.format);
    job.set_fade_out(request.fade_out);
    job.set_fade_in(request.fade_in);
    if (too_long_for_phone(request.format, job.seconds()) && !dialogs.ask_yes_no(u"M4r_too_long"))
        return {};
    if (job.has_room()) {
        dialogs.run_conversion(job);
        if (job.was_cancelled())
            return {};
    }
    // Only a complete ring tone counts: an existing file that was to be
    // replaced says nothing about this job.
    if (!job.publish(exists)) {
        report_lost(job, request.source, shown_folder, dialogs);
        return {};
    }
    if (request.assign && !assign(request, folder, target, dialogs))
        return {};
    return target;
}

}
