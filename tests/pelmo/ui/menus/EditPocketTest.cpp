// The edit field drawn by the framework (Pocket PC), on the real modal loop.

#include "EditTestSupport.h"

using namespace menus_test;

namespace {

// The pixel checks count these colours on the composed screen: text_colour marks drawn or enabled
// text, accent marks the selection band, and grey_text marks disabled menu rows, which
// menu_rows_enabled weighs against text_colour.
constexpr Color text_colour = rgb(0xF2, 0xF5, 0xF7);
constexpr Color accent = rgb(0xFF, 0x7A, 0x1A);
constexpr Color grey_text = rgb(0x7D, 0x88, 0x93);

}

TEST_F(MenusTest, TypingSelectingCuttingAndPastingAnyText)
{
    EditForm form(*skin);
    form.edit.take_focus();
    Script script;
    script.text(u"Ring ä ж")
        .then([&] {
            EXPECT_EQ(form.edit.text(), u"Ring ä ж");
            // "Ring ä ж" is 8 UTF-16 units and 8 characters (R, i, n, g, space, ä, space, ж), and
            // each typed one appends the whole current text to texts.
            EXPECT_EQ(form.texts.size(), 8u) << "one change per character";
            EXPECT_GT(count_pixels(screen_rect(form, form.edit), text_colour), 20) << "the text is drawn";
        })
        // Shift+Ctrl+Left selects "ж"'s word, Ctrl+X cuts it.
        .hold(VK_SHIFT, true)
        .hold(VK_CONTROL, true)
        .keys({ VK_LEFT })
        .hold(VK_CONTROL, false)
        .hold(VK_SHIFT, false)
        .then([&] {
            // The caret sits at 8 after typing, and Shift+Ctrl+Left moves it back to the start of
            // the last word, so the selection runs from 7 to 8 and covers only "ж".
            EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(7), size_t(8)));
            EXPECT_GT(count_pixels(screen_rect(form, form.edit), accent), 30) << "the selection band";
        })
        .hold(VK_CONTROL, true)
        .keys({ 'X' })
        .hold(VK_CONTROL, false)
        .then([&] {
            // Cutting removes the selected unit at 7, leaving 7 units with the trailing space
            // still in place.
            EXPECT_EQ(form.edit.text(), u"Ring ä ");
            EXPECT_EQ(get_clipboard_text(), std::u16string(u"ж"));
        })
        // Home, then paste it in front.
        .keys({ VK_HOME })
        .hold(VK_CONTROL, true)
        .keys({ 'V' })
        .hold(VK_CONTROL, false)
        .then([&] { EXPECT_EQ(form.edit.text(), u"жRing ä "); })
        // A selection made right to left is deleted as it is, no more.
        .keys({ VK_END })
        .hold(VK_SHIFT, true)
        .keys({ VK_LEFT, VK_LEFT })
        .hold(VK_SHIFT, false)
        .keys({ VK_BACK })
        .then([&] { EXPECT_EQ(form.edit.text(), u"жRing "); })
        .keys({ VK_BACK, VK_HOME, VK_DELETE })
        .then([&] {
            // The right-to-left selection covered "ä " (6 to 8), so Backspace left "жRing "; one
            // more Backspace, then Home and Delete, strip the space and the "ж".
            EXPECT_EQ(form.edit.text(), u"Ring");
            size_t changes = form.texts.size();
            form.edit.set_text(u"Ring");
            // set_text with the text the field already holds must not append to texts, so the
            // count taken just before must still match.
            EXPECT_EQ(form.texts.size(), changes) << "the same text again changes nothing";
        })
        // Keys that change nothing raise nothing.
        .keys({ VK_HOME, VK_BACK, VK_END, VK_DELETE })
        .then([&] { EXPECT_EQ(form.texts.back(), u"Ring"); });
    script.run(form);
    // 13 changes in all: 8 typed characters, then the cut, the paste, the deleted selection, the
    // Backspace and the Delete (one each); set_text with the same text and the four keys at the
    // ends of the text add none.
    EXPECT_EQ(form.texts.size(), 13u);
}

TEST_F(MenusTest, CharactersOutsideTheBmpAreEditedWhole)
{
    // A ring tone named with an emoji: typing, Left, Backspace and Delete
    // take the surrogate pair as one character, and no change the form
    // hears of ever holds half of one.
    const std::u16string note = u"\U0001F3B5", clef = u"\U0001D11E";
    // Returns true on a low half with no high half before it, or on a high half not followed by a
    // low half; a well-formed pair is stepped over as one.
    auto has_half_pair = [](const std::u16string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0xDC00 && c <= 0xDFFF)
                return true;
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                    return true;
                ++i;
            }
        }
        return false;
    };
    EditForm form(*skin);
    form.edit.take_focus();
    Script script;
    script.text(u"Ring" + note + clef)
        .then([&] {
            EXPECT_EQ(form.edit.text(), u"Ring" + note + clef);
            // Two characters outside the BMP take 4 UTF-16 units, yet they raise one change each,
            // so 4 letters plus 2 give 6 changes for 8 units.
            EXPECT_EQ(form.texts.size(), 6u) << "one change per character";
        })
        .keys({ VK_BACK })
        .then([&] {
            EXPECT_EQ(form.edit.text(), u"Ring" + note);
            // Backspace removed both units of the clef, so the caret stops at 6, right after the
            // note's two units (4 and 5).
            EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(6), size_t(6)));
        })
        .keys({ VK_LEFT })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(4), size_t(4))); })
        .keys({ VK_LEFT, VK_DELETE })
        .then([&] { EXPECT_EQ(form.edit.text(), u"Rin" + note); })
        .keys({ VK_RIGHT })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(5), size_t(5))); })
        .hold(VK_SHIFT, true)
        .keys({ VK_LEFT })
        .hold(VK_SHIFT, false)
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(3), size_t(5))); })
        .keys({ VK_BACK })
        .then([&] { EXPECT_EQ(form.edit.text(), u"Rin"); });
    // Each step's checks run inside the modal loop as the script reaches them; the loop over texts
    // below runs only after the form has closed.
    script.run(form);
    for (const std::u16string& text : form.texts)
        EXPECT_FALSE(has_half_pair(text)) << "a change held half a surrogate pair";
    EXPECT_EQ(form.texts.back(), u"Rin");
}

TEST_F(MenusTest, ThePenPlacesTheCaretAndADoubleTapTakesAWord)
{
    EditForm form(*skin);
    form.edit.set_text(u"one two three");
    form.edit.take_focus();
    Rect r = screen_rect(form, form.edit);
    // The vertical middle of the field, so every tap and drag below stays inside it.
    int y = (r.top + r.bottom) / 2;
    Script script;
    script.then([&] {
              // 7 pixels in from the left edge lies before the first letter's middle, so the caret
              // is expected at 0.
              tap({ r.left + 7, y });
          })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(0), size_t(0))); })
        .then([&] {
            // Dragging from the start to 2 pixels short of the right edge selects the whole of
            // "one two three", 0 to 13.
            inject_pointer_down({ r.left + 7, y });
            inject_pointer_move({ r.right - 2, y });
            inject_pointer_up({ r.right - 2, y });
        })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(0), size_t(13))); })
        .then([&] {
            // Inside "two", between its "t" and "w".
            Point origin = client_to_screen(form.window(), { 0, 0 });
            // point_of returns form client coordinates, so the form's screen origin is added to
            // get a screen x; index 5 is the "w" of "two".
            int x = origin.x + form.edit.point_of(5).x;
            inject_pointer_down({ x, y }, PointerButton::Primary, 2);
            inject_pointer_up({ x, y });
        })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(4), size_t(8))); });
    script.run(form);
}

namespace {

// The enabled state of each edit-menu row, read from the open menu's pixels.
std::vector<bool> menu_rows_enabled()
{
    std::vector<bool> rows;
    // With no popup menu open the result stays empty, which never equals a case's five expected
    // flags.
    WindowHandle menu = find_window(u"PelmoPopupMenu");
    if (!menu)
        return rows;
    Rect r = get_window_rect(menu);
    int row_height = menu_row_height();
    for (int i = 0; i < 5; ++i) {
        // Rows start 2 pixels below the menu's top edge and are menu_row_height() tall; row i
        // covers top + 2 + i·height up to the next row's start.
        Rect row { r.left, r.top + 2 + row_height * i, r.right, r.top + 2 + row_height * (i + 1) };
        // A row counts as enabled when it shows more text_colour pixels than grey_text pixels.
        rows.push_back(count_pixels(row, text_colour) > count_pixels(row, grey_text));
    }
    return rows;
}

}

TEST_F(MenusTest, TheEditMenuOnTapAndHoldKnowsPasswordAndReadOnlyFields)
{
    struct MenuCase {
        const char* name;
        bool password;
        bool readonly;
        std::vector<bool> enabled; // cut, copy, paste, delete, select all
    } cases[] = {
        { "plain", false, false, { true, true, true, true, true } },
        { "password", true, false, { false, false, true, true, true } },
        { "read-only", false, true, { false, true, false, false, true } },
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh form so that the password and read-only settings of one case
        // cannot carry over to the next.
        EditForm form(*skin);
        form.edit.set_text(u"secret");
        // The whole text is selected so that cut, copy and delete have something to act on, and
        // only the field's mode can disable them.
        form.edit.set_selection(0, 6);
        // A password character of 0 leaves the field a plain one.
        form.edit.set_password_char(c.password ? u'*' : 0);
        form.edit.set_readonly(c.readonly);
        form.edit.take_focus();
        Rect r = screen_rect(form, form.edit);
        std::vector<bool> seen;
        Script script;
        // The right button is a press whose tap-and-hold completes at once;
        // the menu opens while it is held.
        script.then([&] { inject_pointer_down(centre(r), PointerButton::Secondary); })
            .then([&] { seen = menu_rows_enabled(); })
            .then([&] { inject_pointer_up(centre(r), PointerButton::Secondary); })
            .keys({ VK_ESCAPE });
        script.run(form);
        // seen was filled inside the modal loop while the menu was open; the comparison waits
        // until the loop has ended.
        EXPECT_EQ(seen, c.enabled);
    }
}

TEST_F(MenusTest, TheEditMenuCutsAndSelectsAll)
{
    EditForm form(*skin);
    form.edit.set_text(u"Grüße");
    form.edit.take_focus();
    Rect r = screen_rect(form, form.edit);
    Script script;
    // Select All (the fifth entry), then Cut (the first).
    script.then([&] { inject_pointer_down(centre(r), PointerButton::Secondary); })
        .then([&] { inject_pointer_up(centre(r), PointerButton::Secondary); })
        .keys({ VK_UP, VK_RETURN })
        .then([&] { EXPECT_EQ(form.edit.selection(), std::make_pair(size_t(0), size_t(5))); })
        .then([&] { inject_pointer_down(centre(r), PointerButton::Secondary); })
        .then([&] { inject_pointer_up(centre(r), PointerButton::Secondary); })
        .keys({ VK_DOWN, VK_RETURN });
    script.run(form);
    EXPECT_EQ(form.edit.text(), u"");
    // Cut both empties the field and puts the whole word on the clipboard.
    EXPECT_EQ(get_clipboard_text(), std::u16string(u"Grüße"));
}

TEST_F(MenusTest, TheInputPanelShowsWhileTheFieldHasTheFocus)
{
    EditForm form(*skin);
    Script script;
    // The field is the form's only focusable control: it has the focus.
    script.then([&] { EXPECT_TRUE(input_panel_info().shown); })
        .then([&] { form.set_focus(nullptr); })
        .then([&] { EXPECT_FALSE(input_panel_info().shown); })
        .then([&] { form.edit.take_focus(); })
        .then([&] { EXPECT_TRUE(input_panel_info().shown); })
        .then([&] {
            // Focus is cleared and taken again so the field gains the focus anew while it is
            // read-only, and the input panel is expected to stay hidden this time.
            form.edit.set_readonly(true);
            form.set_focus(nullptr);
            form.edit.take_focus();
        })
        .then([&] { EXPECT_FALSE(input_panel_info().shown) << "a read-only field needs no keyboard"; });
    script.run(form);
}
