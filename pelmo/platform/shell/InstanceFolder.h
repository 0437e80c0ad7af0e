#pragma once
// Where the single-instance files live: a folder that only this user may
// change, found once per start in this order:
//   1. the private per-user folder the debug log uses ($XDG_RUNTIME_DIR/
//      tonaro, else $TMPDIR/tonaro-<uid>): mode 0700, the user's, no link;
//   2. when that is refused (a link planted there, a folder of another
//      user or one others may write into): the same kind of folder of the
//      user's own cache, $XDG_CACHE_HOME/tonaro/instance-HOST (else
//      ~/.cache/...), made when missing and checked: mode 0700, and every
//      folder on its way the user's or root's and writable by nobody else;
//   3. when neither can be had: no channel, but still a lock, in the
//      program's config folder, $XDG_CONFIG_HOME/tonaro (else
//      ~/.config/tonaro), when it is the user's and nobody else may write
//      into it; its files are named per host and display, so that one copy
//      runs per display.
// Any thread (it looks at the environment and the folders only).

#include <string>
#include <string_view>

namespace pelmo::platform {

struct InstanceFolder {
    enum class Kind {
        None, // no folder at all: nothing can keep a second copy out
        Channel, // the lock files and the socket
        LockOnly, // the lock files only: later starts cannot hand over
    };
    Kind kind { Kind::None };
    std::string path; // without a trailing slash
    // Added to the files' names: empty in a channel folder, the host and
    // display in a lock-only folder.
    std::string qualifier;

    // The host path of one of the files ("NAME" + qualifier + suffix).
    std::string file(std::u16string_view name, std::string_view suffix) const;
};

InstanceFolder find_instance_folder();

// Whether the folder is the user's, a real folder (no link) that nobody else
// may write into (`private_only`: nor enter), reached only through folders
// of the user or root that nobody else may write into (sticky ones aside).
bool is_safe_folder(const std::string& path, bool private_only);

}
