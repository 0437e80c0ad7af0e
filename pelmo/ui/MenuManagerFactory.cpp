// The menu managers of the three kinds come with the control set. Until
// then every form gets a manager that does nothing (scaffolding): forms work
// without a menu bar.

#include "pelmo/ui/MenuManager.h"

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

    class InertMenuManager final : public MenuManager {
    public:
        void on_command(uintptr_t, intptr_t) override { }
        void on_menu_popup(uintptr_t, intptr_t) override { }
        void on_hot_key(uintptr_t, intptr_t) override { }
        void refresh(Form&) override { }
        void update(Form&) override { }
        void show(Form&, bool) override { }
    };

    MenuManagerFactory g_factory = nullptr;

}

MenuManagerKind menu_manager_kind()
{
    if (is_smartphone())
        return MenuManagerKind::Smartphone;
    return has_new_shell() ? MenuManagerKind::PocketNewShell : MenuManagerKind::PocketOldShell;
}

void set_menu_manager_factory(MenuManagerFactory factory)
{
    g_factory = factory;
}

std::unique_ptr<MenuManager> make_menu_manager(Form& form, MenuManagerKind kind)
{
    if (g_factory)
        return g_factory(form, kind);
    return std::make_unique<InertMenuManager>();
}

}
