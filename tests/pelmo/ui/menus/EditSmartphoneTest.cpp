// The smartphone's edit field: the platform's edit window inside the form.

#include "EditTestSupport.h"

using namespace menus_test;

namespace {

// Modifiers are read as held now: each step is handled before the next.
void with_keys(std::initializer_list<uint32_t> modifiers, uint32_t key)
{
    for (uint32_t m : modifiers)
        inject_key(m, true);
    // The modifiers are injected and handled before the key arrives, so the field sees them held.
    drain();
    press_key(key);
    drain();
    // Modifiers are let go only after the key itself has been handled.
    for (uint32_t m : modifiers)
        inject_key(m, false);
    drain();
}

}

TEST_F(MenusTest, TypingInTheNativeFieldRaisesOneChangeEach)
{
    EditForm form(*skin);
    // Drains once so the native edit window exists before is_native and the constructor's log line
    // are checked.
    drain();
    ASSERT_TRUE(form.edit.is_native());
    EXPECT_TRUE(logged(u"ControlEditNativeImpl::ControlEditNativeImpl hwnd="));
    tap(centre(screen_rect(form, form.edit)));
    drain();
    EXPECT_EQ(form.focused(), &form.edit) << "the pen in the window focuses the control";
    EXPECT_EQ(get_class_name(get_focus()), u"EDIT");
    inject_text(u"Grüße дом");
    drain();
    EXPECT_EQ(form.edit.text(), u"Grüße дом");
    // "Grüße дом" is 9 characters, each raising one change through the native field's change
    // notification.
    EXPECT_EQ(form.texts.size(), 9u);
    EXPECT_EQ(form.texts.back(), u"Grüße дом");
    EXPECT_TRUE(logged(u"ControlEditNativeImpl::on_en_change text=Grüße дом"));

    form.edit.set_text(u"Grüße дом");
    drain();
    EXPECT_EQ(form.texts.size(), 9u) << "the same text again raises nothing";
    form.edit.set_text(u"x");
    drain();
    // Even a different text set by the program raises no text_changed; only typing does.
    EXPECT_EQ(form.texts.size(), 9u) << "the application's own text is no user change";
    EXPECT_EQ(get_window_text(get_focus()), u"x");

    // The framework's focus leaving the field takes the platform's with it.
    form.set_has_focus(true);
    form.set_focus(nullptr);
    drain();
    EXPECT_EQ(get_focus(), form.window());
    inject_text(u"z");
    drain();
    EXPECT_EQ(form.edit.text(), u"x") << "typing no longer reaches the field";
}

TEST_F(MenusTest, SelectingCuttingAndPastingInTheNativeField)
{
    EditForm form(*skin);
    form.edit.set_text(u"alpha βeta");
    drain();
    tap(centre(screen_rect(form, form.edit)));
    drain();
    // End puts the caret at 10; Shift+Ctrl+Left then selects "βeta", 6 to 10, since "alpha " takes
    // units 0 to 5.
    with_keys({}, VK_END);
    with_keys({ VK_SHIFT, VK_CONTROL }, VK_LEFT);
    EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(6), size_t(10)));
    with_keys({ VK_CONTROL }, 'X');
    EXPECT_EQ(form.edit.text(), u"alpha ");
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"βeta"));
    with_keys({}, VK_HOME);
    with_keys({ VK_CONTROL }, 'V');
    EXPECT_EQ(form.edit.text(), u"βetaalpha ");
    EXPECT_EQ(form.texts.back(), u"βetaalpha ");
}

TEST_F(MenusTest, TheBackKeyDeletesACharacterInTheFocusedField)
{
    EditForm form(*skin);
    form.edit.set_text(u"abc");
    drain();
    tap(centre(screen_rect(form, form.edit)));
    drain();
    ASSERT_EQ(get_class_name(get_focus()), u"EDIT");
    int before = shell_back_count();
    // VK_TBACK is the phone's Back key; in a focused field it deletes one character, and the
    // unchanged shell_back_count shows that the key never reached the shell.
    press_key(VK_TBACK);
    drain();
    EXPECT_EQ(form.edit.text(), u"ab");
    EXPECT_EQ(shell_back_count(), before) << "the program stays";
}

TEST_F(MenusTest, CharactersOutsideTheBmpAreEditedWholeInTheNativeField)
{
    // A ring tone named with an emoji: typing, Left, Backspace and Delete
    // take the surrogate pair as one character, and no change the form
    // hears of ever holds half of one.
    const std::u16string note = u"\U0001F3B5", clef = u"\U0001D11E";
    EditForm form(*skin);
    drain();
    tap(centre(screen_rect(form, form.edit)));
    drain();
    ASSERT_EQ(get_class_name(get_focus()), u"EDIT");
    inject_text(u"Ring" + note + clef);
    drain();
    EXPECT_EQ(form.edit.text(), u"Ring" + note + clef);
    EXPECT_EQ(form.texts.size(), 6u) << "one change per character";
    press_key(VK_BACK);
    drain();
    EXPECT_EQ(form.edit.text(), u"Ring" + note);
    // Two Lefts from 6 pass the note (units 4 and 5) as one step and stop at 3, so Delete removes
    // the "g".
    with_keys({}, VK_LEFT);
    with_keys({}, VK_LEFT);
    press_key(VK_DELETE);
    drain();
    EXPECT_EQ(form.edit.text(), u"Rin" + note);
    with_keys({}, VK_END);
    with_keys({ VK_SHIFT }, VK_LEFT);
    EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(3), size_t(5)));
    // With a selection (3 to 5) the Back key deletes exactly that selection, the whole note.
    press_key(VK_TBACK);
    drain();
    EXPECT_EQ(form.edit.text(), u"Rin");
    // Every change the form heard is scanned: any lone low half, or high half with no low half
    // after it, stops the test.
    for (const std::u16string& text : form.texts)
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
            ASSERT_FALSE(low) << "a lone low half in a change";
            if (high) {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                    << "a lone high half in a change";
                ++i;
            }
        }
}
