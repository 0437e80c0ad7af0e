#include "app/ringtone/RingToneMaker.h"

#include "app/browser/FolderTitle.h"
#include "app/ringtone/RingToneAssignment.h"
#include "app/ringtone/RingToneJob.h"
#include "app/ringtone/RingToneNames.h"
#include "pelmo/system/FileIdentity.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"

namespace tonaro {

std::u16string make_ringtone(const RingToneRequest& request, RingToneDialogs& dialogs)
{
    const std::u16string folder = ring_tone_folder();
    pelmo::create_directories(folder);
    const std::u16string proposed
        = pelmo::base_name(unique_ring_path(folder, pelmo::base_name(request.source), u"mp3"));
    // The folder as the user knows it ("~/Music/Rings").
    const std::u16string prompt
        = dialogs.translate(request.assign ? u"Ringtone_will_be_assigned" : u"Ringtone_will_be_saved") + u" "
        + display_path(folder, home_folder());

    const std::u16string name = dialogs.ask_name(prompt, proposed, folder);
    if (name.empty())
        return {};
    const std::u16string target = ring_tone_target(folder, name);
    // The same text (letter case aside) or the same file by another name
    // (a link, "..").
    if (pelmo::paths_equal(target, request.source) || pelmo::same_file(target, request.source)) {
        dialogs.report(u"Same_name");
        return {};
    }
    const bool exists = pelmo::FileInfo(target).exists();
    if (exists && !dialogs.ask_yes_no(u"Replace_existing_file"))
        return {};

    RingToneJob job(request.source, target, request.start, request.finish);
    job.set_fade_out(request.fade_out);
    job.set_fade_in(request.fade_in);
    if (job.has_room()) {
        dialogs.run_conversion(job);
        if (job.was_cancelled())
            return {};
    }
    // Only a complete ring tone counts: an existing file that was to be
    // replaced says nothing about this job.
    if (!job.publish(exists)) {
        dialogs.report(u"Can't_make_ringtone");
        return {};
    }
    if (request.assign)
        assign_ring_tone(target);
    return target;
}

bool accept_ring_name(std::u16string_view folder, std::u16string_view name, RingToneDialogs& dialogs)
{
    const NameProblem problem = check_ring_name(folder, name);
    if (problem == NameProblem::None)
        return true;
    dialogs.report(name_problem_key(problem));
    return false;
}

}
