/*
 * Tests for the edit control. Each Field builds a form window that records its messages and a
 * focused single-line edit child inside it. The tests drive that edit with injected keys, typed
 * text and pointer events, then check its text, its selection as EM_GETSEL reports it, the
 * clipboard, the EN_CHANGE notices the parent got and pixels on the screen. Injected input is only
 * handled inside run_pending, so each test calls it before asserting.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/Clipboard.h"
#include "pelmo/platform/window/EditWindow.h"
#include "pelmo/platform/window/Input.h"
#include "support/ScreenPixels.h"

using namespace window_test;
using screen_pixels::count_pixels;

namespace {

// A parent that keeps the edit's change notifications.
struct Parent {
    Recorder recorder;
    // Counts every recorded WM_COMMAND whose high word of wparam is EN_CHANGE, over all messages
    // seen since the form was made.
    int changes() const
    {
        int n = 0;
        for (const Message& m : recorder.seen)
            n += m.id == WM_COMMAND && high_word(m.wparam) == EN_CHANGE;
        return n;
    }
};

struct Field {
    Parent parent;
    WindowHandle form { nullptr };
    WindowHandle edit { nullptr };

    Field()
    {
        // The edit sits at 20,40 in the form, 300 by 44 pixels. Focus makes injected keys and text
        // go to it, and run_pending handles the creation messages first.
        form = make_window(parent.recorder, { 0, 52, 480, 588 });
        edit = create_window(edit_class_name, u"",
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 20, 40, 300, 44, form);
        set_focus(edit);
        run_pending();
    }
    ~Field() { destroy_window(form); }
    std::u16string text() const { return get_window_text(edit); }
    std::pair<int, int> selection() const
    {
        // EM_GETSEL packs the start in the low 16 bits and the end in the next 16, so 7 | 13 << 16
        // reads back as (7, 13).
        intptr_t s = send_message(edit, EM_GETSEL, 0, 0);
        return { int(s & 0xFFFF), int((s >> 16) & 0xFFFF) };
    }
};

void press_key(uint32_t key)
{
    inject_key(key, true);
    inject_key(key, false);
}

// The modifiers are read as held now (the asynchronous key state), so each
// step is handled before the next is injected.
void with_keys(std::initializer_list<uint32_t> modifiers, uint32_t key)
{
    for (uint32_t m : modifiers)
        inject_key(m, true);
    run_pending();
    press_key(key);
    run_pending();
    for (uint32_t m : modifiers)
        inject_key(m, false);
    run_pending();
}

void with_key(uint32_t modifier, uint32_t key) { with_keys({ modifier }, key); }

// Offsets the child's rect by its parent's client origin, giving screen coordinates, which pointer
// injection and count_pixels take.
Rect screen_rect_of(WindowHandle child)
{
    Rect r = get_window_rect(child);
    Point origin = client_to_screen(get_parent(child), { 0, 0 });
    return r.offset(origin.x, origin.y);
}

}

TEST(EditWindow, TypesAnyTextAndTellsEveryChange)
{
    Field f;
    // The text has eight UTF-16 units, one EN_CHANGE for each. Every WM_COMMAND carries the edit's
    // handle in lparam, and the caret ends at 8.
    inject_text(u"Ring ä ж");
    run_pending();
    EXPECT_EQ(f.text(), u"Ring ä ж");
    EXPECT_EQ(f.parent.changes(), 8) << "one notification per typed character";
    const Message* last = f.parent.recorder.last(WM_COMMAND);
    EXPECT_EQ(last->lparam, reinterpret_cast<intptr_t>(f.edit));
    EXPECT_EQ(f.selection(), std::make_pair(8, 8));

    // Backspace removes ж (nine changes); Home then Delete removes R (ten).
    press_key(VK_BACK);
    run_pending();
    EXPECT_EQ(f.text(), u"Ring ä ");
    press_key(VK_HOME);
    press_key(VK_DELETE);
    run_pending();
    EXPECT_EQ(f.text(), u"ing ä ");
    EXPECT_EQ(f.parent.changes(), 10);
    // Keys that change nothing tell nothing.
    press_key(VK_HOME);
    // At the start Backspace has nothing before it, and at the end Delete has nothing after it.
    press_key(VK_BACK);
    press_key(VK_END);
    press_key(VK_DELETE);
    run_pending();
    EXPECT_EQ(f.parent.changes(), 10);

    // A character outside the basic plane is one step for the arrows.
    inject_text(u"\U0001F3B5");
    // U+1F3B5 is two UTF-16 units, and one Left steps over both, so x goes before the pair, not
    // between its halves.
    press_key(VK_LEFT);
    inject_text(u"x");
    run_pending();
    EXPECT_EQ(f.text(), u"ing ä x\U0001F3B5");
}

TEST(EditWindow, SelectsWithShiftAndTheArrowsAndCutsAndPastes)
{
    Field f;
    set_window_text(f.edit, u"Rufton привет");
    run_pending();
    EXPECT_EQ(f.parent.changes(), 1) << "setting the text tells it";
    set_window_text(f.edit, u"Rufton привет");
    run_pending();
    EXPECT_EQ(f.parent.changes(), 1) << "the same text again tells nothing";

    // Shift+Ctrl+Left takes the last word, Ctrl+X cuts it.
    with_keys({ VK_SHIFT, VK_CONTROL }, VK_LEFT);
    // "Rufton " is 7 units and привет is 6, so the last word spans 7 to 13.
    EXPECT_EQ(f.selection(), std::make_pair(7, 13));
    with_key(VK_CONTROL, 'X');
    run_pending();
    EXPECT_EQ(f.text(), u"Rufton ");
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"привет"));

    // Paste it at the start; line breaks from the clipboard are dropped.
    press_key(VK_HOME);
    with_key(VK_CONTROL, 'V');
    run_pending();
    EXPECT_EQ(f.text(), u"приветRufton ");
    set_clipboard_text(u"a\r\nb");
    // The CR LF pair is dropped, so "ab" goes in at the caret, which sits after the earlier paste
    // at 6.
    with_key(VK_CONTROL, 'V');
    run_pending();
    EXPECT_EQ(f.text(), u"приветabRufton ");

    // Shift+End then typing replaces the selection.
    with_key(VK_SHIFT, VK_END);
    // The caret after "приветab" is at 8, so Shift+End has selected "Rufton " and the ! replaces
    // it.
    inject_text(u"!");
    run_pending();
    EXPECT_EQ(f.text(), u"приветab!");

    // Ctrl+A, Ctrl+C copies the whole text.
    with_key(VK_CONTROL, 'A');
    with_key(VK_CONTROL, 'C');
    run_pending();
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"приветab!"));
}

TEST(EditWindow, ReadOnlyAndPasswordFieldsKeepTheirTextAndSecret)
{
    Field f;
    set_window_text(f.edit, u"secret");
    send_message(f.edit, EM_SETPASSWORDCHAR, u'*', 0);
    set_clipboard_text(u"clip");
    // With a password character set, select all, copy and cut neither fill the clipboard nor
    // remove text.
    with_key(VK_CONTROL, 'A');
    with_key(VK_CONTROL, 'C');
    with_key(VK_CONTROL, 'X');
    run_pending();
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"clip")) << "a password is never copied";
    EXPECT_EQ(f.text(), u"secret");

    send_message(f.edit, EM_SETPASSWORDCHAR, 0, 0);
    send_message(f.edit, EM_SETREADONLY, 1, 0);
    // Read-only: typing, Backspace and paste all leave the text as it was, but copying still
    // works.
    inject_text(u"abc");
    press_key(VK_BACK);
    with_key(VK_CONTROL, 'V');
    run_pending();
    EXPECT_EQ(f.text(), u"secret");
    with_key(VK_CONTROL, 'A');
    with_key(VK_CONTROL, 'C');
    run_pending();
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"secret")) << "read-only text can be copied";
}

TEST(EditWindow, ThePenPlacesTheCaretDragsASelectionAndDoubleTapsAWord)
{
    Field f;
    set_window_text(f.edit, u"one two three");
    run_pending();
    Rect r = screen_rect_of(f.edit);
    int y = (r.top + r.bottom) / 2;
    // Far left and far right of the field.
    inject_pointer_down({ r.left + 1, y });
    inject_pointer_up({ r.left + 1, y });
    run_pending();
    EXPECT_EQ(f.selection(), std::make_pair(0, 0));
    inject_pointer_down({ r.left + 1, y });
    inject_pointer_move({ r.right - 2, y });
    inject_pointer_up({ r.right - 2, y });
    run_pending();
    EXPECT_EQ(f.selection(), std::make_pair(0, 13));
    // The selection is drawn in the accent colour.
    EXPECT_GT(count_pixels(r, rgb(0xFF, 0x7A, 0x1A)), 500);

    // A double tap on "two" takes it with the space after it.
    inject_pointer_down({ r.left + 1, y });
    inject_pointer_up({ r.left + 1, y });
    run_pending();
    // Find the x of the caret by tapping across until the caret is at 5.
    int x5 = -1;
    // Taps every second pixel from the left edge. Index 5 lies between the t and the w of "two";
    // if no tap lands there, x5 stays -1 and the ASSERT stops the test.
    for (int x = r.left; x < r.right && x5 < 0; x += 2) {
        inject_pointer_down({ x, y });
        inject_pointer_up({ x, y });
        run_pending();
        if (f.selection().first == 5)
            x5 = x;
    }
    ASSERT_GT(x5, 0);
    inject_pointer_down({ x5, y }, PointerButton::Primary, 2);
    inject_pointer_up({ x5, y });
    run_pending();
    EXPECT_EQ(f.selection(), std::make_pair(4, 8));
}

TEST(EditWindow, ASelectionSetByMessageIsShown)
{
    Field f;
    set_window_text(f.edit, u"äжäжäжäжäж");
    run_pending();
    Rect r = screen_rect_of(f.edit);
    // Inset by 4 pixels to keep the border out. With no selection, no pixel may have the accent
    // colour.
    Rect inner { r.left + 4, r.top + 4, r.right - 4, r.bottom - 4 };
    EXPECT_EQ(count_pixels(inner, rgb(0xFF, 0x7A, 0x1A)), 0);
    send_message(f.edit, EM_SETSEL, 2, 6);
    run_pending();
    EXPECT_EQ(f.selection(), std::make_pair(2, 6));
    EXPECT_GT(count_pixels(inner, rgb(0xFF, 0x7A, 0x1A)), 100);
}

TEST(EditWindow, ScrollsToKeepTheCaretInView)
{
    Field f;
    Rect r = screen_rect_of(f.edit);
    std::u16string long_text;
    for (int i = 0; i < 12; ++i)
        long_text += u"wide words ";
    set_window_text(f.edit, long_text);
    run_pending();
    // The caret at the end: the text's end is in view, so the field's right
    // part shows text.
    Rect right_part { r.right - 60, r.top + 6, r.right - 8, r.bottom - 6 };
    EXPECT_GT(count_pixels(right_part, rgb(0xF2, 0xF5, 0xF7)), 0);
    press_key(VK_HOME);
    run_pending();
    // After Home the field must scroll back, so text shows again at its left.
    Rect left_part { r.left + 4, r.top + 6, r.left + 40, r.bottom - 6 };
    EXPECT_GT(count_pixels(left_part, rgb(0xF2, 0xF5, 0xF7)), 10);
}

TEST(EditWindow, TheShellsBackKeyDeletesACharacterInAFocusedEdit)
{
    Field f;
    set_window_text(f.edit, u"abc");
    run_pending();
    int before = shell_back_count();
    // Press and release differ only by MOD_KEYUP in the modifier half. With the edit focused, the
    // pair deletes the character before the caret and leaves the shell's back count alone.
    intptr_t press = make_lparam(0, int(VK_TBACK));
    intptr_t release = make_lparam(int(MOD_KEYUP), int(VK_TBACK));
    send_back_to_focus_window(WM_HOTKEY, HOTKEY_ID_BACK, press);
    send_back_to_focus_window(WM_HOTKEY, HOTKEY_ID_BACK, release);
    run_pending();
    EXPECT_EQ(f.text(), u"ab");
    EXPECT_EQ(shell_back_count(), before);

    // Without an edit in focus the release goes back to the previous program.
    set_focus(f.form);
    // With only the form focused, the press changes nothing; the release alone counts one back.
    send_back_to_focus_window(WM_HOTKEY, HOTKEY_ID_BACK, press);
    EXPECT_EQ(shell_back_count(), before);
    send_back_to_focus_window(WM_HOTKEY, HOTKEY_ID_BACK, release);
    EXPECT_EQ(shell_back_count(), before + 1);
    EXPECT_EQ(f.text(), u"ab");
}
