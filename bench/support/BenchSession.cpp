/*
 * Moves the file list's selection toward a path one arrow key at a time, looking up the target row
 * and the selected row on the user-interface thread before each key.
 */
#include "bench/support/BenchSession.h"

#include "app/browser/FolderListing.h"
#include "pelmo/platform/window/Input.h"

namespace tonaro::bench {

void choose(testing::Session& s, const std::u16string& path)
{
    for (int i = 0; i < 50; ++i) {
        const int step = s.ui([&] {
            const FileList& list = s.form().file_list();
            const int row = row_for_path(list.entries(), path);
            // Returns 0 when the target row is selected, 1 to move down when it lies below, and -1
            // to move up.
            return row == list.selected_index() ? 0 : row > list.selected_index() ? 1 : -1;
        });
        if (step == 0)
            break;
        s.key(step > 0 ? pelmo::platform::VK_DOWN : pelmo::platform::VK_UP);
    }
}

}
