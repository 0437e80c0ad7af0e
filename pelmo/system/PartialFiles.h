#pragma once
// The names of the hidden partial files that safe writing makes beside its
// target (SafeFile.h): "." + name + ".partial-" + the writing process's id,
// its start time (clock ticks since boot, as /proc gives it) and 16 random
// hex digits, each part after a '-'. The id and the start time together
// name one process of this boot, so a partial whose writer no longer runs
// is known for one, and removed the next time something is written there;
// a live writer's partial is never touched.
//
// The check knows only processes of this machine and of its own process-id
// space: a folder shared with another machine or container may hold live
// partials that look abandoned from here, which is why only files of the
// user's own, of this pattern, are ever removed.
// Any thread.

#include <string>
#include <string_view>

namespace pelmo {

// "PID-START-" for this process (computed once): the part of a partial
// name between ".partial-" and the random digits.
std::u16string partial_writer_tag();

// Removes, from the host folder, the partial files of this pattern whose
// writing process has ended; returns how many. Folders, links, files of
// other users and names of any other pattern stay.
int remove_abandoned_partials(const std::string& host_folder);

}
