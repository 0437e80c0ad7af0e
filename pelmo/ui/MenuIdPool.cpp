/*
 * Hands out menu-bar resource ids from fixed ranges, with one static pool per shell kind shared by
 * all its users.
 */
#include "pelmo/ui/MenuIdPool.h"

#include "pelmo/system/FatalError.h"

namespace pelmo {

MenuIdPool::MenuIdPool(uint32_t first, uint32_t last)
{
    // Pushed in ascending order and taken from the back, so the old pool gives 121 first; a first
    // above last leaves the pool empty.
    for (uint32_t id = first; id <= last; ++id)
        m_free.push_back(id);
}

uint32_t MenuIdPool::take()
{
    if (m_free.empty())
        fatal_error(u"Add more tolbar ids to the resource file! :)", u"ControlMenuMainImpl");
    uint32_t id = m_free.back();
    m_free.pop_back();
    return id;
}

void MenuIdPool::give_back(uint32_t id) { m_free.push_back(id); }

MenuIdPool& MenuIdPool::old_shell()
{
    static MenuIdPool pool(117, 121);
    return pool;
}

MenuIdPool& MenuIdPool::new_shell()
{
    static MenuIdPool pool(1117, 1121);
    return pool;
}

}
