// The Pocket PC with the old shell (TONARO_SHELL=old): its menu manager.

#include "FormTestSupport.h"

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/MenuManager.h"

using namespace forms_test;

namespace {

// The kind the factory was last called with. It starts at Smartphone, so PocketOldShell can only
// come from the factory having run.
MenuManagerKind g_kind = MenuManagerKind::Smartphone;

// A menu manager that ignores every call, so the form can be built with no menu behind it.
struct Silent : MenuManager {
    void on_command(uintptr_t, intptr_t) override { }
    void on_menu_popup(uintptr_t, intptr_t) override { }
    void on_hot_key(uintptr_t, intptr_t) override { }
    void refresh(Form&) override { }
    void update(Form&) override { }
    void show(Form&, bool) override { }
};

}

TEST_F(FormsTest, TheOldShellIsChosenByTheEnvironment)
{
    ASSERT_FALSE(is_smartphone());
    EXPECT_FALSE(has_new_shell());
    EXPECT_EQ(menu_manager_kind(), MenuManagerKind::PocketOldShell);
    // The factory records the kind the form asks for and hands back a Silent manager.
    set_menu_manager_factory([](Form&, MenuManagerKind kind) -> std::unique_ptr<MenuManager> {
        g_kind = kind;
        return std::make_unique<Silent>();
    });
    TestForm form(nullptr, *skin, u"Mode1");
    EXPECT_EQ(g_kind, MenuManagerKind::PocketOldShell);
    // Resets the factory, so later forms get the default menu manager.
    set_menu_manager_factory(nullptr);
}
