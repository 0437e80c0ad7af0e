// The smartphone's soft keys: the shell's bar, the keys shared out over the
// form's items, and the Back key.

#include "MenuTestSupport.h"

using namespace menus_test;

TEST_F(MenusTest, TheLeftKeyCarriesTheOkItemAndTheRightKeyAMenuOfTheOthers)
{
    TestForm form(nullptr, *skin);
    SoftKeyItem ok(form, u"btnOk", u"Done", u"#smartphone_ok#", 1);
    SoftKeyItem play(form, u"btnPlay", u"Play", u"", 2);
    drain();
    ASSERT_NE(find_menu_bar(form.window()), nullptr);
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Done", u"Menu" }));
    EXPECT_GT(count_pixels(left_half(), rgb(0xF2, 0xF5, 0xF7)), 20) << "the left key's text is on the screen";

    press_key(VK_F1);
    drain();
    EXPECT_EQ(ok.clicks, 1) << "one item: the key runs it at once";
    EXPECT_EQ(play.clicks, 0);

    // The right key opens "Menu" with the other item; Down and Enter pick it.
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(ok.clicks, 1);

    // Hiding the ordinary item empties the right key.
    play.set_visible(false);
    drain();
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Done", u"" }));
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(play.clicks, 1);
    play.set_visible(true);
    drain();
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Done", u"Menu" }));

    // A disabled single item greys its key and does nothing.
    ok.set_enabled(false);
    drain();
    EXPECT_FALSE(get_menu_bar_button(find_menu_bar(form.window()), 0)->enabled);
    press_key(VK_F1);
    drain();
    EXPECT_EQ(ok.clicks, 1);
}

TEST_F(MenusTest, AnOkItemWithoutTextShowsTheActionText)
{
    TestForm form(nullptr, *skin);
    SoftKeyItem ok(form, u"btnOk", u"", u"#smartphone_ok#", 1);
    drain();
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Action", u"" }));
}

TEST_F(MenusTest, AMenuItemIsFilledWhenItOpens)
{
    TestForm form(nullptr, *skin);
    form.menu_entries = { u"Help", u"About" };
    SoftKeyItem select(form, u"Select", u"Select", u"#smartphone_ok#", 1);
    SoftKeyItem menu(form, u"Menu", u"Menu", u"#smartphone_menu#", 2, true);
    drain();
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Select", u"Menu" }));
    EXPECT_EQ(form.menus_opened, 0) << "filled only when it opens";
    // The menu item is the right key's menu itself: its entries show at once.
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(form.menus_opened, 1);
    ASSERT_FALSE(form.commands.empty());
    EXPECT_EQ(form.commands.back(), u"About!");
}

TEST_F(MenusTest, BackInTheTopLevelFormLeavesTheProgramButNotInANestedOne)
{
    TestForm top(nullptr, *skin);
    drain();
    int before = shell_back_count();
    press_key(VK_TBACK);
    drain();
    EXPECT_EQ(shell_back_count(), before + 1) << "nothing took Esc or Backspace";
    EXPECT_TRUE(logged(u"want_to_go_back = true"));
    EXPECT_TRUE(logged(u"SHSendBackToFocusWindow"));
    ASSERT_GE(top.keys_down.size(), 2u);
    EXPECT_EQ(top.keys_down[top.keys_down.size() - 2], Key::Esc);
    EXPECT_EQ(top.keys_down.back(), Key::Backspace);

    // A form that takes Esc stays.
    top.takes_esc = true;
    press_key(VK_TBACK);
    drain();
    EXPECT_EQ(shell_back_count(), before + 1);
    top.takes_esc = false;

    {
        TestForm nested(&top, *skin, u"Nested");
        drain();
        ASSERT_EQ(get_active_window(), nested.window());
        press_key(VK_TBACK);
        drain();
        EXPECT_EQ(shell_back_count(), before + 1) << "a nested form never leaves the program";
        ASSERT_FALSE(nested.keys_down.empty());
        EXPECT_EQ(nested.keys_down.front(), Key::Esc);
    }
}
