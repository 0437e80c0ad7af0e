// The Pocket PC with the old shell: a tool bar from the bars 117 to 121 with
// one button per item and the images of the screen's resolution.

#include "MenuTestSupport.h"

using namespace menus_test;

TEST_F(MenusTest, ToolBarButtonsStandForEveryItemWithTheirImages)
{
    TestForm form(nullptr, *skin);
    form.menu_entries = { u"Help", u"About" };
    SoftKeyItem select(form, u"Select", u"Select", u"#smartphone_ok#", 1);
    SoftKeyItem cancel(form, u"Cancel", u"Cancel", u"#smartphone_menu#", 2);
    SoftKeyItem menu(form, u"Menu", u"Menu", u"#smartphone_menu#", 3, true);
    drain();
    EXPECT_TRUE(logged(u"MenuManagerImplPocket::build() creating 121"));
    EXPECT_TRUE(logged(u"MenuManagerImplPocket::build() loading bitmaps"));
    EXPECT_TRUE(logged(u"Using bitmap with wince_bug_resource_id=1000001"));
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Select", u"Cancel", u"Menu" }));
    WindowHandle bar = find_menu_bar(form.window());
    EXPECT_EQ(menu_bar_image_count(bar), 8) << "the 16-pixel images of a 96-dpi screen";
    // The "Select" image is the accent check mark.
    EXPECT_GT(count_pixels(bottom_bar_rect(), rgb(0xFF, 0x7A, 0x1A)), 10);

    // F1 is the first button, F2 the last: the menu, filled as it opens.
    press_key(VK_F1);
    drain();
    EXPECT_EQ(select.clicks, 1);
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(form.menus_opened, 1);
    ASSERT_FALSE(form.commands.empty());
    EXPECT_EQ(form.commands.back(), u"About!");

    // Hiding an item takes its button away.
    cancel.set_visible(false);
    drain();
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Select", u"Menu" }));
}
