// The menu manager of each form window, by the device's kind.

#include "pelmo/ui/MenuManager.h"

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/MenuManagerImplPocket.h"
#include "pelmo/ui/MenuManagerImplSmartphone.h"

namespace pelmo {

namespace {

// Null until a test installs a factory; while it is set, it makes every manager.
MenuManagerFactory g_factory = nullptr;

}

MenuManagerKind menu_manager_kind()
{
    // Smartphone is checked first, so has_new_shell only matters on a Pocket PC.
    if (is_smartphone())
        return MenuManagerKind::Smartphone;
    return has_new_shell() ? MenuManagerKind::PocketNewShell : MenuManagerKind::PocketOldShell;
}

// Null puts back the switch in make_menu_manager.
void set_menu_manager_factory(MenuManagerFactory factory) { g_factory = factory; }

std::unique_ptr<MenuManager> make_menu_manager(Form& form, MenuManagerKind kind)
{
    if (g_factory)
        return g_factory(form, kind);
    switch (kind) {
    case MenuManagerKind::Smartphone:
        return std::make_unique<MenuManagerImplSmartphone>(form);
    case MenuManagerKind::PocketNewShell:
        return std::make_unique<MenuManagerImplPocket>(form, true);
    case MenuManagerKind::PocketOldShell:
        // The old shell falls out of the switch to the final return, which also takes any value
        // outside the three kinds.
        break;
    }
    return std::make_unique<MenuManagerImplPocket>(form, false);
}

}
