#pragma once
// The menu-bar resource ids a Pocket PC menu manager builds its bar from:
// five per shell kind (117 to 121 for the old shell's tool bars, 1117 to
// 1121 for the new shell's soft buttons), so five forms with bars can exist
// at once per kind. Ids are handed out from the end of the pool; running out
// is a fatal error ("Add more tolbar ids to the resource file! :)").

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmo {

class MenuIdPool {
public:
    MenuIdPool(uint32_t first, uint32_t last);
    // The next free id; the fatal error report when none is left.
    uint32_t take();
    void give_back(uint32_t id);
    size_t free_count() const { return m_free.size(); }

    static MenuIdPool& old_shell();
    static MenuIdPool& new_shell();

private:
    std::vector<uint32_t> m_free;
};

}
