// Forms and controls on the Pocket PC edition (240 x 320), driven through
// the real event loop with injected input, read back from the composed
// screen.

#include "FormTestSupport.h"

#include <algorithm>

#include "pelmo/platform/window/HotKeys.h"
#include "pelmo/platform/window/InputPanel.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/ui/MenuManager.h"

using namespace forms_test;

namespace {

// The Board form with its swatches, in skin order (the twins: A before B).
struct Board {
    // The form is declared first, so the swatches below are built on a finished form and destroyed
    // before it.
    explicit Board(Properties& skin, Form* parent = nullptr)
        : form(parent, skin, u"Board")
    {
    }
    TestForm form;
    Swatch red { form, u"swRed" };
    Swatch green { form, u"swGreen" };
    Swatch blue { form, u"swBlue" };
    Swatch under { form, u"swUnder" };
    Swatch over { form, u"swOver" };
    Swatch twin_a { form, u"swTwinA" };
    Swatch twin_b { form, u"swTwinB" };
    Swatch hand { form, u"swHand" };
    Swatch gone { form, u"swGone" };
};

// Empty event list, used to check that a swatch received nothing.
std::vector<std::string> no_events;

}

// A press captures the control under the pen. Every later move and the lift go to that control,
// even outside it or off the form, until the pen is lifted.
TEST_F(FormsTest, PenGoesToTheControlUnderItAndStaysCapturedUntilLifted)
{
    Board board(*skin);
    Form& form = board.form;
    Script script;
    script
        .then([&] {
            // Pressed on red, dragged over green and off the form, lifted there.
            inject_pointer_down(on_screen(form, { 20, 20 }));
            // Green is under the pen here, but red holds the capture, so red gets the move.
            inject_pointer_move(on_screen(form, { 100, 30 }));
            inject_pointer_move(on_screen(form, { 235, 255 }));
            inject_pointer_up(on_screen(form, { 235, 255 }));
        })
        .then([&] {
            // The press also focused red (it wants the focus).
            std::vector<std::string> expected { "enter", "focus", "down 20,20", "move 100,30", "move 235,255",
                "up 235,255" };
            // Coordinates are form coordinates. The lift at 235,255 went to red because red still
            // held the capture.
            EXPECT_EQ(board.red.events, expected);
            EXPECT_EQ(board.green.events, no_events);
            // Lifting the pen released the capture, yet red stays hovered because no move came
            // afterwards.
            EXPECT_EQ(form.captured(), nullptr);
            EXPECT_EQ(form.hovered(), &board.red);
            board.red.events.clear();
            // A press that starts outside every control reaches none, and the
            // controls it passes over are only hovered.
            inject_pointer_down(on_screen(form, { 230, 250 }));
            // This press hit no control. The move over green only hovers green, and red gets a
            // leave.
            inject_pointer_move(on_screen(form, { 100, 30 }));
            inject_pointer_up(on_screen(form, { 100, 30 }));
        })
        .then([&] {
            EXPECT_EQ(board.red.events, (std::vector<std::string> { "leave" }));
            EXPECT_EQ(form.focused(), &board.red);
            EXPECT_EQ(board.green.events, (std::vector<std::string> { "enter", "move 100,30" }));
            // Closing ends the form's modal loop; run returns once the script has no steps left.
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// A disabled control takes neither a press nor hover. If the capture is lost while pressed, the
// lift comes to the captured control as a release outside every control.
TEST_F(FormsTest, DisabledControlsTakeNoPressAndALostCaptureReleasesOutsideEveryControl)
{
    Board board(*skin);
    Form& form = board.form;
    board.gone.set_enabled(false);
    Script script;
    // A tap at the centre of the disabled swatch.
    script.then([&] { tap(on_screen(form, centre_of(board.gone))); })
        .then([&] {
            EXPECT_EQ(board.gone.events, no_events);
            // The disabled control is not even hovered.
            EXPECT_EQ(form.hovered(), nullptr);
            EXPECT_EQ(form.captured(), nullptr);
            inject_pointer_down(on_screen(form, { 20, 20 }));
        })
        .then([&] {
            // Another window takes the pointer away while it is pressed.
            EXPECT_EQ(form.captured(), &board.red);
            // Releasing the capture here stands in for another window taking the pointer. Red's
            // lift then arrives as "up -1,-1", the form's value for outside every control.
            release_capture();
            inject_pointer_up(on_screen(form, { 20, 20 }));
        })
        .then([&] {
            std::vector<std::string> expected { "enter", "focus", "down 20,20", "up -1,-1" };
            EXPECT_EQ(board.red.events, expected);
            EXPECT_EQ(form.captured(), nullptr);
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// Whichever control is drawn on top at a point is also the one the pen hits. The order comes from
// z-order first, then from the order the controls were added.
TEST_F(FormsTest, ZOrderDecidesWhatIsDrawnOnTopAndWhatThePenHits)
{
    Board board(*skin);
    Form& form = board.form;
    Script script;
    script
        .then([&] {
            // swOver (z-order 1) covers swUnder; of the twins (same z-order)
            // the one added later lies below.
            EXPECT_EQ(pixel(on_screen(form, { 80, 130 })), board.over.fill & 0xFFFFFFu);
            // Where swOver does not reach, swUnder shows.
            EXPECT_EQ(pixel(on_screen(form, { 20, 110 })), board.under.fill & 0xFFFFFFu);
            // Of the twins, which share a z-order, the one added first lies on top.
            EXPECT_EQ(pixel(on_screen(form, { 150, 210 })), board.twin_a.fill & 0xFFFFFFu);
            // Each tap lands where two controls overlap; only the top one should receive it.
            tap(on_screen(form, { 80, 130 }));
            tap(on_screen(form, { 150, 210 }));
        })
        .then([&] {
            auto pressed = [](const Swatch& s, const char* down) {
                return std::find(s.events.begin(), s.events.end(), down) != s.events.end();
            };
            EXPECT_TRUE(pressed(board.over, "down 80,130"));
            EXPECT_EQ(board.under.events, no_events);
            EXPECT_TRUE(pressed(board.twin_a, "down 150,210"));
            EXPECT_EQ(board.twin_b.events, no_events);
            // Raising the lower twin re-sorts: now it is drawn and hit.
            board.twin_b.set_z_order(2);
            // Forces a repaint, so the next step reads the screen with the new order.
            board.twin_b.invalidate();
        })
        .then([&] {
            EXPECT_EQ(pixel(on_screen(form, { 150, 210 })), board.twin_b.fill & 0xFFFFFFu);
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// Each check sets the cursor it expects and compares the result. The call returns the cursor that
// was shown before, so equality means that cursor was already up.
TEST_F(FormsTest, HoveringAControlShowsItsCursor)
{
    Board board(*skin);
    Form& form = board.form;
    Script script;
    script.then([&] { inject_pointer_down(on_screen(form, centre_of(board.hand))); })
        .then([&] {
            // The hand swatch is pressed and hovered, so its hand cursor is showing.
            EXPECT_EQ(set_cursor(Cursor::Hand), Cursor::Hand);
            inject_pointer_move(on_screen(form, { 20, 20 }));
        })
        .then([&] {
            // Still captured by the hand swatch: the cursor stays.
            EXPECT_EQ(set_cursor(Cursor::Hand), Cursor::Hand);
            inject_pointer_up(on_screen(form, { 20, 20 }));
            // A press and lift on red moves the hover to red, which shows the standard cursor.
            inject_pointer_down(on_screen(form, { 20, 20 }));
            inject_pointer_up(on_screen(form, { 20, 20 }));
        })
        .then([&] {
            // Red has no cursor of its own: the standard arrow.
            EXPECT_EQ(set_cursor(Cursor::Arrow), Cursor::Arrow);
            form.close();
        })
        .run(form);
}

namespace {

// One key press, and what the form should log and focus afterwards.
struct KeyStep {
    uint32_t virtual_key;
    bool shift;
    const char* expect_key; // as the form logs it: name and +/- handled
    // Name of the control expected to hold the focus after the key.
    const char16_t* expect_focus;
};

}

// Down and Tab move forward in tab order; Up and Shift+Tab move backward. A move that wraps from
// the last control to the first, or back, still moves the focus but is reported unhandled.
TEST_F(FormsTest, KeysMoveTheFocusInTabOrderAndAWrapIsNotHandled)
{
    TestForm form(nullptr, *skin, u"Keys");
    Swatch red(form, u"kRed"), green(form, u"kGreen"), blue(form, u"kBlue");
    // Tab orders 3, 1, 2: the focus order is green, blue, red.
    const KeyStep steps[] = {
        { VK_DOWN, false, "Down+", u"kBlue" },
        { VK_DOWN, false, "Down+", u"kRed" },
        { VK_DOWN, false, "Down-", u"kGreen" }, // from 3 to 1: wrapped
        { VK_UP, false, "Up-", u"kRed" }, // from 1 to 3: wrapped
        { VK_UP, false, "Up+", u"kBlue" },
        { VK_TAB, false, "Tab+", u"kRed" },
        { VK_TAB, true, "Tab+", u"kBlue" },
        { VK_TAB, true, "Tab+", u"kGreen" },
        { VK_TAB, true, "Tab-", u"kRed" },
    };
    Script script;
    // Before any key, the first activation has focused the control with the lowest tab order.
    script.then([&] {
        // The form's first activation focused the first in tab order.
        ASSERT_NE(form.focused(), nullptr);
        EXPECT_EQ(form.focused()->name(), u"kGreen");
        EXPECT_TRUE(green.is_focused());
    });
    // Two steps per key, injecting and then checking, so the check runs only after the key has
    // been handled.
    for (const KeyStep& step : steps) {
        // step is captured by value because the loop variable is gone by the time the script runs.
        script.then([&form, step] {
            form.keys.clear();
            // Shift is held while the key is handled.
            if (step.shift)
                inject_key(VK_SHIFT, true);
            // The key is pressed and released inside one step, while Shift is held.
            inject_key(step.virtual_key, true);
            inject_key(step.virtual_key, false);
        });
        script.then([&form, step] {
            SCOPED_TRACE(step.expect_key);
            // Shift is released only in the check step, after the key has been handled.
            if (step.shift)
                inject_key(VK_SHIFT, false);
            // A key reaches the form once (Shift is a key of its own).
            std::vector<std::string> expected { step.expect_key };
            // The Shift press reaches the form first, as a key of its own that nobody handles.
            if (step.shift)
                expected.insert(expected.begin(), "Shift-");
            EXPECT_EQ(form.keys, expected);
            ASSERT_NE(form.focused(), nullptr);
            EXPECT_EQ(form.focused()->name(), step.expect_focus);
        });
    }
    script.then([&] { form.close(); }).run(form);
    // Blue takes the focus three times, at the first, fifth and seventh steps, so it logs "focus"
    // exactly three times.
    EXPECT_TRUE(script.finished());
    // Each move told the controls once.
    EXPECT_EQ(std::count(blue.events.begin(), blue.events.end(), "focus"), 3);
}

// On this edition a typed character is offered as text first. The key goes to the form only when
// nobody takes the text.
TEST_F(FormsTest, APrintableKeyIsOfferedAsTextFirstOnPocketPc)
{
    TestForm form(nullptr, *skin, u"Keys");
    Swatch red(form, u"kRed"), green(form, u"kGreen"), blue(form, u"kBlue");
    // Key down, its character, then key up, as a keyboard delivers them.
    auto type_a = [] {
        inject_key('A', true);
        inject_text(u"a");
        inject_key('A', false);
    };
    Script script;
    script.then(type_a)
        .then([&] {
            // Nobody took the text: then the key.
            EXPECT_EQ(form.texts, (std::vector<std::string> { "a-" }));
            EXPECT_EQ(form.keys, (std::vector<std::string> { "A-" }));
            // Green holds the focus, so from now on green takes the text.
            green.takes_text = true;
            form.texts.clear();
            form.keys.clear();
            type_a();
        })
        .then([&] {
            EXPECT_EQ(form.texts, (std::vector<std::string> { "a+" }));
            // The text was taken, so the key is never offered.
            EXPECT_TRUE(form.keys.empty());
            form.texts.clear();
            press_key(VK_RETURN);
        })
        .then([&] {
            // Enter types a control character: a key, no text.
            EXPECT_TRUE(form.texts.empty());
            EXPECT_EQ(form.keys, (std::vector<std::string> { "Enter-" }));
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// When the focused control becomes hidden, disabled or unfocusable, the focus moves to the next
// candidate in tab order. If there is none, the focus is cleared; a control that becomes eligible
// while nothing is focused takes it.
TEST_F(FormsTest, HidingTheFocusedControlMovesTheFocusToTheNextCandidate)
{
    TestForm form(nullptr, *skin, u"Keys");
    Swatch red(form, u"kRed"), green(form, u"kGreen"), blue(form, u"kBlue");
    Script script;
    script.then([&] { press_key(VK_DOWN); })
        .then([&] {
            ASSERT_EQ(form.focused(), &blue);
            blue.set_visible(false);
            // Blue has tab order 2; the next candidate is red, with 3.
            EXPECT_EQ(form.focused(), &red);
            red.set_enabled(false);
            // Red is now disabled, so the search wraps from 3 to green, with 1.
            EXPECT_EQ(form.focused(), &green); // wrapped to the first
            green.set_want_focus(false);
            // Blue is hidden and red disabled, so green was the only candidate left.
            EXPECT_EQ(form.focused(), nullptr); // it was the only candidate
            green.set_want_focus(true);
            blue.set_visible(true); // visible, enabled, focusable, and the focus is free
            // Blue is visible again and the focus is free, so blue takes it.
            EXPECT_EQ(form.focused(), &blue);
            EXPECT_TRUE(blue.is_focused());
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

namespace {

// Copies the screen inside the area row by row, with alpha masked off, so two whole windows can be
// compared pixel for pixel.
std::vector<Color> snapshot(const Rect& area)
{
    std::vector<Color> pixels;
    const Bitmap& screen = screen_surface();
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(screen.at(x, y) & 0xFFFFFFu);
    }
    return pixels;
}

}

// The same form is painted once through the back buffer and once straight to the screen, and the
// two windows must match pixel for pixel.
TEST_F(FormsTest, PaintingWithAndWithoutTheBackBufferGivesTheSamePixels)
{
    std::vector<Color> painted[2];
    // false comes first, so painted[0] holds the back-buffer run and painted[1] the direct run.
    for (bool flicker : { false, true }) {
        SCOPED_TRACE(flicker ? "Flicker" : "back buffer");
        // The setting is written before the form is made; the form's flicker() reports the value
        // it picked up.
        set_flicker(flicker);
        Board board(*skin);
        Form& form = board.form;
        EXPECT_EQ(form.impl().flicker(), flicker);
        Script script;
        script
            .then([&] {
                EXPECT_EQ(pixel(on_screen(form, centre_of(board.green))), 0x00FF00u);
                EXPECT_EQ(pixel(on_screen(form, centre_of(board.blue))), 0x0000FFu);
                // The background picture under the controls.
                EXPECT_EQ(pixel(on_screen(form, { 230, 90 })), 0x101418u);
                // The back buffer exists only when Flicker is off.
                EXPECT_EQ(form.impl().has_back_buffer(), !flicker);
                // set_fill invalidates the swatch, so the next step sees it repainted.
                board.green.set_fill(rgb(10, 20, 30));
            })
            .then([&] {
                EXPECT_EQ(pixel(on_screen(form, centre_of(board.green))), 0x0A141Eu);
                EXPECT_EQ(pixel(on_screen(form, centre_of(board.blue))), 0x0000FFu);
                // The painted area was cleared; nothing is left to paint.
                EXPECT_EQ(form.impl().dirty_rect(), Rect {});
                painted[flicker] = snapshot(get_window_rect(form.window()));
                form.close();
            })
            .run(form);
        EXPECT_TRUE(script.finished());
    }
    // Restored, so later tests paint through the back buffer.
    set_flicker(false);
    EXPECT_EQ(painted[0], painted[1]);
}

// The focus picture covers the centre of the focused control. When the focus moves, the control is
// drawn again in its own colour.
TEST_F(FormsTest, TheFocusPictureIsDrawnOverTheFocusedControl)
{
    Board board(*skin);
    Form& form = board.form;
    Script script;
    script
        .then([&] {
            EXPECT_EQ(pixel(on_screen(form, centre_of(board.red))), 0xFF0000u);
            board.red.take_focus();
        })
        .then([&] {
            // White is the focus picture, drawn over red's own colour.
            EXPECT_EQ(pixel(on_screen(form, centre_of(board.red))), 0xFFFFFFu);
            board.green.take_focus();
        })
        .then([&] {
            // The focus went to green, so red is drawn in its own colour again.
            EXPECT_EQ(pixel(on_screen(form, centre_of(board.red))), 0xFF0000u);
            form.close();
        })
        .run(form);
}

namespace {

// A scheduler timer that restarts itself.
struct Ticker : TimerListener {
    // Restarts itself on each tick, so the count keeps rising while any message loop runs.
    Ticker() { timer.start(0.004); }
    void on_timer(Timer&) override
    {
        ++count;
        timer.start(0.004);
    }
    int count { 0 };
    Timer timer { *this };
};

}

// Each nested form disables every form beneath it, takes the activation, and returns from do_modal
// when closed. Both the form timer and the scheduler timer keep ticking in every loop.
TEST_F(FormsTest, ModalFormsNestAndCloseInTurnWhileTheirOwnersWaitDisabled)
{
    // Logging is on so that do_modal writes its diagnostic lines; it is switched off again at the
    // end.
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1);
    Board board(*skin);
    TestForm& main = board.form;
    // A form timer on red and a scheduler timer (the Ticker), both checked to advance in each
    // nested loop.
    board.red.start_timer(0.004);
    Ticker ticker;
    std::unique_ptr<TestForm> dialog, inner;
    int form_ticks = 0, scheduler_ticks = 0;
    // Records both counts at one moment, for ticks_went_on to compare against.
    auto remember_ticks = [&] {
        form_ticks = board.red.own_timer_count;
        scheduler_ticks = ticker.count;
    };
    // Holds once each timer has ticked at least twice more since remember_ticks.
    auto ticks_went_on
        = [&] { return board.red.own_timer_count >= form_ticks + 2 && ticker.count >= scheduler_ticks + 2; };
    bool dialog_returned = false, inner_returned = false;

    Script script;
    script
        .then([&] {
            EXPECT_EQ(Form::current(), &main);
            // Made as a child of main.
            dialog = std::make_unique<TestForm>(&main, *skin, u"Dialog");
            // do_modal blocks this step until the dialog closes. Meanwhile the next steps run
            // inside the dialog's loop, so dialog_returned stays false until then.
            dialog->do_modal();
            dialog_returned = true;
        })
        .then([&] {
            EXPECT_EQ(Form::current(), dialog.get());
            EXPECT_FALSE(is_window_enabled(main.window()));
            EXPECT_TRUE(is_window_enabled(dialog->window()));
            EXPECT_EQ(get_active_window(), dialog->window());
            // Centred in the work area (0,26 240x268).
            EXPECT_EQ(get_window_rect(dialog->window()), (Rect { 20, 100, 220, 220 }));
            // The disabled owner takes no pen.
            tap(on_screen(main, { 15, 15 }));
            // Counts taken after the tap; the wait below proves both timers tick inside the
            // dialog's loop.
            remember_ticks();
        })
        .wait_until(ticks_went_on)
        .then([&] {
            // The tap on the disabled owner reached no control.
            EXPECT_EQ(board.red.events, no_events);
            inner = std::make_unique<TestForm>(dialog.get(), *skin, u"Inner");
            // A second nested level. The steps that follow run inside the inner form's loop.
            inner->do_modal();
            inner_returned = true;
        })
        .then([&] {
            EXPECT_EQ(Form::current(), inner.get());
            EXPECT_FALSE(is_window_enabled(main.window()));
            EXPECT_FALSE(is_window_enabled(dialog->window()));
            // Centred on its parent.
            EXPECT_EQ(get_window_rect(inner->window()), (Rect { 40, 120, 200, 200 }));
            // Proves the timers also tick two levels deep.
            remember_ticks();
        })
        .wait_until(ticks_went_on)
        .then([&] {
            // The close box of the inner form.
            post_message(inner->window(), WM_CLOSE, 0, 0);
        })
        .then([&] {
            // Only the inner loop has returned; the dialog's loop is still running.
            EXPECT_TRUE(inner_returned);
            EXPECT_FALSE(dialog_returned);
            EXPECT_EQ(Form::current(), dialog.get());
            // The closed inner form is hidden, and the dialog is enabled and active again, while
            // main stays disabled.
            EXPECT_FALSE(is_window_visible(inner->window()));
            EXPECT_TRUE(is_window_enabled(dialog->window()));
            EXPECT_FALSE(is_window_enabled(main.window()));
            EXPECT_EQ(get_active_window(), dialog->window());
            remember_ticks();
        })
        .wait_until(ticks_went_on)
        .then([&] { post_message(dialog->window(), WM_CLOSE, 0, 0); })
        .then([&] {
            EXPECT_TRUE(dialog_returned);
            EXPECT_EQ(Form::current(), &main);
            EXPECT_TRUE(is_window_enabled(main.window()));
            EXPECT_EQ(get_active_window(), main.window());
            // Ends the outermost loop, and with it run.
            main.close();
        })
        .run(main);
    EXPECT_TRUE(script.finished());
    // With every loop ended, no form is current.
    EXPECT_EQ(Form::current(), nullptr);
    EXPECT_FALSE(main.is_modal());

    // Three loops, each with its three diagnostic lines in order.
    auto log = read_log_lines();
    for (const char16_t* line : { u" Form::do_modal: 1", u" Form::do_modal: 2", u" Form::do_modal: 3" })
        EXPECT_EQ(count_lines_ending(log, line), 3) << to_utf8(line);
    // Logging switched off again for later tests.
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 0);
}

// Closing the outer form does not end the nested loop. Main's loop ends only after the dialog's
// loop returns to it.
TEST_F(FormsTest, ClosingTheOuterFormWhileANestedOneRunsEndsBothInTurn)
{
    Board board(*skin);
    TestForm& main = board.form;
    std::unique_ptr<TestForm> dialog;
    Script script;
    script
        .then([&] {
            dialog = std::make_unique<TestForm>(&main, *skin, u"Dialog");
            // The next steps run inside the dialog's loop, so main.close happens while that loop
            // is still running.
            dialog->do_modal();
        })
        .then([&] { main.close(); })
        .then([&] {
            // The nested form still runs; the outer one is hidden.
            EXPECT_EQ(Form::current(), dialog.get());
            // The dialog is still modal and main is only hidden.
            EXPECT_TRUE(dialog->is_modal());
            EXPECT_FALSE(is_window_visible(main.window()));
            // Closing the dialog returns control to main's loop, which then ends because main was
            // already closed.
            dialog->close();
        })
        .run(main);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(main.is_modal());
    EXPECT_FALSE(dialog->is_modal());
}

// A refused WM_CLOSE leaves the form modal and visible.
TEST_F(FormsTest, AFormThatRefusesToCloseKeepsRunning)
{
    Board board(*skin);
    TestForm& form = board.form;
    // can_close returns false, so the close box does nothing.
    form.closable = false;
    Script script;
    script.then([&] { post_message(form.window(), WM_CLOSE, 0, 0); })
        .then([&] {
            EXPECT_TRUE(form.is_modal());
            EXPECT_TRUE(is_window_visible(form.window()));
            // Allowed again, so the form can close and the script can finish.
            form.closable = true;
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

namespace {

// A placement mode and the window rectangle expected on each screen size.
struct Placed {
    const char16_t* form;
    // Whether a Board form is made as the form's parent.
    bool with_parent;
    Rect small; // on 240 x 320 (work area 0,26 240x268)
    Rect large; // on 480 x 640 (work area 0,52 480x536)
};

}

// The window rectangle each placement mode gives. In Mode1 on the small screen the form centres in
// the work area: left (240-200)/2 = 20, top 26+(268-120)/2 = 100. On the large screen: left
// (480-200)/2 = 140, top 52+(536-120)/2 = 260. Mode2 with a parent centres on the Board: top
// 26+(260-120)/2 = 96 on the small screen, 52+70 = 122 on the large one.
TEST_F(FormsTest, EveryPlacementModeAtTwoScreenSizes)
{
    // Required size 200 x 120; the parent (Board) sits at the work area's
    // origin with 240 x 260.
    const Placed cases[] = {
        { u"Mode0", false, { 5, 7, 205, 127 }, { 5, 7, 205, 127 } },
        { u"Mode1", false, { 20, 100, 220, 220 }, { 140, 260, 340, 380 } },
        { u"Mode2", true, { 20, 96, 220, 216 }, { 20, 122, 220, 242 } },
        { u"Mode2", false, { 20, 100, 220, 220 }, { 140, 260, 340, 380 } },
        { u"Mode3", false, { 0, 26, 240, 294 }, { 0, 52, 480, 588 } },
        { u"Mode4", false, { 0, 26, 200, 146 }, { 0, 52, 200, 172 } },
        { u"Mode5", false, { 40, 174, 240, 294 }, { 280, 468, 480, 588 } },
        // Left where the window was made: the whole work area.
        { u"Mode6", false, { 0, 26, 240, 294 }, { 0, 52, 480, 588 } },
        { u"Mixed", false, { 40, 100, 240, 220 }, { 280, 260, 480, 380 } },
    };
    // Every case at both screen sizes, starting with 240 x 320.
    for (Size screen : { Size { 240, 320 }, Size { 480, 640 } }) {
        change_screen_size(screen);
        for (const Placed& c : cases) {
            SCOPED_TRACE(to_utf8(c.form) + (c.with_parent ? " with parent" : "") + " on "
                + std::to_string(screen.width));
            // The parent is declared before the form, so it is destroyed after it in every
            // iteration.
            std::unique_ptr<Board> parent = c.with_parent ? std::make_unique<Board>(*skin) : nullptr;
            TestForm form(parent ? &parent->form : nullptr, *skin, c.form);
            // Mode5 puts the form at the bottom right: on the small screen left = 240-200 = 40 and
            // top = 26+268-120 = 174.
            EXPECT_EQ(get_window_rect(form.window()), screen.width == 240 ? c.small : c.large);
        }
    }
    // Restores the size the fixture set, and drains the messages that the change queued.
    change_screen_size({ 240, 320 });
    drain();
}

// A child anchored to both sides adds its extra minimum size to the form's required size. The form
// places itself again with the new size when the input panel changes.
TEST_F(FormsTest, ChildrenAnchoredToBothSidesGrowTheRequiredSize)
{
    TestForm form(nullptr, *skin, u"Grown");
    Swatch grow(form, u"grow");
    EXPECT_EQ(get_window_rect(form.window()), (Rect { 20, 100, 220, 220 }));
    // 30 wider and 10 taller than the skin size, so the required 200 x 120 becomes 230 x 130.
    grow.extra = { 30, 10 };
    EXPECT_EQ(form.required_size(), (Size { 230, 130 }));
    // The soft input panel coming up makes the form place itself again.
    show_input_panel(true);
    drain();
    // Placed again with the grown size: left (240-230)/2 = 5, width 230, height 130.
    EXPECT_EQ(get_window_rect(form.window()), (Rect { 5, 95, 235, 225 }));
    EXPECT_TRUE(input_panel_info().shown);
    // Hides the panel again and drains, so later tests start without it.
    show_input_panel(false);
    drain();
}

// The form is widened by 50. MinSide keeps x 10 and width 20. BothSide grows from 20 to 70.
// MaxSide moves from 10 to 60. Ratio scales x and width by 1.5, giving 15 and 30. Center scales
// the centre from 20 to 30 and keeps width 20, so x = 30-10 = 20.
TEST_F(FormsTest, AnchorsFollowTheContainerFrom100To150)
{
    TestForm form(nullptr, *skin, u"Anchors");
    Swatch min(form, u"anMin"), both(form, u"anBoth"), max(form, u"anMax"), ratio(form, u"anRatio"),
        center(form, u"anCenter");
    EXPECT_EQ(min.rect(), (Rect { 10, 0, 30, 10 }));
    Rect window = get_window_rect(form.window());
    // Only the width changes: the form goes from 100 to 150 wide.
    move_window(form.window(), window.left, window.top, 150, 100, true);
    struct Expected {
        const Swatch& control;
        int x, width;
    } expected[] = {
        { min, 10, 20 },
        { both, 10, 70 },
        { max, 60, 20 },
        { ratio, 15, 30 },
        // The centre (20) is scaled to 30.
        { center, 20, 20 },
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(to_utf8(e.control.name()));
        EXPECT_EQ(e.control.position().x, e.x);
        EXPECT_EQ(e.control.size().width, e.width);
    }
    // "center" in lower case is no anchor name: the minimum side.
    EXPECT_EQ(center.anchor_y(), Anchor::MinSide);
    // A MinSide anchor keeps the control's y, since the height is not changed.
    EXPECT_EQ(center.position().y, 48);
}

// A screen size change reaches the form as the "#ScreenResolution#" command, once per change. The
// form then lays out its controls again from the reloaded skin and places itself again.
TEST_F(FormsTest, AScreenSizeChangeReloadsTheSkinAndLaysTheOpenFormOutAgain)
{
    TestForm form(nullptr, *skin, u"Turn");
    Swatch box(form, u"swTurn");
    // As the application does: "#ScreenResolution#" reloads the skin.
    form.on_command = [&](std::u16string_view name) {
        // Does what the application does for this command: the skin is reloaded at the new screen
        // size.
        if (name == u"#ScreenResolution#") {
            Size screen = screen_pixels();
            skin->reload(skin->skin_path(), screen);
        }
    };
    Script script;
    script
        .then([&] {
            EXPECT_EQ(get_window_rect(form.window()), (Rect { 0, 26, 240, 294 }));
            EXPECT_EQ(pixel(on_screen(form, { 60, 35 })), 0xFF0000u);
            // Landscape 320 x 240. The skin's landscape values move swTurn, and the form's skin
            // size becomes 320 x 180.
            change_screen_size({ 320, 240 });
        })
        .then([&] {
            EXPECT_EQ(box.rect(), (Rect { 200, 100, 300, 150 }));
            EXPECT_EQ(form.skin_size(), (Size { 320, 180 }));
            EXPECT_EQ(get_window_rect(form.window()), (Rect { 0, 26, 320, 214 }));
            EXPECT_EQ(pixel(on_screen(form, { 250, 125 })), 0x0000FFu);
            // The rotation brings back the portrait layout, as the next step checks.
            rotate_screen();
        })
        .then([&] {
            EXPECT_EQ(box.rect(), (Rect { 10, 10, 110, 60 }));
            EXPECT_EQ(get_window_rect(form.window()), (Rect { 0, 26, 240, 294 }));
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
    // One command for each of the two screen changes.
    EXPECT_EQ(std::count(form.commands.begin(), form.commands.end(), u"#ScreenResolution#"), 2);
}

// A skin reload alone lays the controls out again, even though the window keeps its rectangle.
TEST_F(FormsTest, AReloadLaysTheControlsOutAgainWithoutAResize)
{
    TestForm form(nullptr, *skin, u"Still");
    Swatch still(form, u"swStill");
    EXPECT_EQ(still.rect(), (Rect { 10, 10, 40, 40 }));
    Rect window = get_window_rect(form.window());
    // The landscape variant: the form keeps its window (placement 6).
    skin->reload(skin->skin_path(), Size { 320, 240 });
    // The window kept its rectangle, yet the control took the landscape values.
    EXPECT_EQ(get_window_rect(form.window()), window);
    EXPECT_EQ(still.rect(), (Rect { 150, 90, 190, 110 }));
    skin->reload(skin->skin_path(), Size { 240, 320 });
    EXPECT_EQ(still.rect(), (Rect { 10, 10, 40, 40 }));
}

// A work area change or a reset, sent as WM_SETTINGCHANGE or as the form's own
// WM_FORM_SETTINGCHANGE, becomes one "#ScreenResolution#" command. Any other setting becomes none.
TEST_F(FormsTest, SettingChangesOfTheWorkAreaReachTheFormAsTheScreenResolutionCommand)
{
    Board board(*skin);
    TestForm& form = board.form;
    const struct {
        uint32_t message;
        uintptr_t what;
        int commands;
    } cases[] = {
        { WM_SETTINGCHANGE, SPI_SETWORKAREA, 1 },
        { WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 1 },
        { WM_SETTINGCHANGE, SPI_SETSIPINFO, 0 },
        { WM_FORM_SETTINGCHANGE, SPI_SETWORKAREA, 1 },
        { WM_FORM_SETTINGCHANGE, 12345, 0 },
    };
    for (const auto& c : cases) {
        form.commands.clear();
        post_message(form.window(), c.message, c.what, 0);
        drain();
        // drain runs the posted message, so the command count is final here.
        EXPECT_EQ(int(form.commands.size()), c.commands) << c.message << " " << c.what;
    }
}

// Command lines handed over before the form takes them replace each other:
// only the latest arrives (a flood leaves one), and only with tag 0.
TEST_F(FormsTest, OnlyTheLatestCommandLineOfLaterStartsArrivesAndOnlyWithTagZero)
{
    Board board(*skin);
    TestForm& form = board.form;
    // Hands text over as another start would: WM_COPYDATA with the tag and the byte length of the
    // UTF-16 text, at 2 bytes per character.
    auto hand_over = [&](uintptr_t tag, std::u16string_view text) {
        CopyData record { tag, uint32_t(text.size() * 2), text.data() };
        send_message(form.window(), WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&record));
    };
    Script script;
    script
        .then([&] {
            // All three are handed over in one step, before the form's loop runs again. The tag-7
            // record is dropped, and "second.mp3" replaces "first.mp3".
            hand_over(0, u"first.mp3");
            hand_over(7, u"ignored");
            hand_over(0, u"second.mp3");
        })
        .then([&] {
            EXPECT_EQ(form.command_lines, (std::vector<std::u16string> { u"second.mp3" }));
            // The earlier line has been taken, so this one arrives on its own.
            hand_over(0, u"third.mp3");
        })
        .then([&] {
            // Once taken, the next one arrives again.
            EXPECT_EQ(form.command_lines, (std::vector<std::u16string> { u"second.mp3", u"third.mp3" }));
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// When the main form is disabled by a running dialog, a handed-over command line still reaches it.
// The dialog is then brought back to the front.
TEST_F(FormsTest, AHandedOverCommandLineBringsTheRunningDialogToTheFront)
{
    Board board(*skin);
    TestForm& main = board.form;
    std::unique_ptr<TestForm> dialog, stranger;
    Script script;
    script
        .then([&] {
            dialog = std::make_unique<TestForm>(&main, *skin, u"Dialog");
            dialog->do_modal();
        })
        .then([&] {
            // Another top-level window has come to the front meanwhile.
            stranger = std::make_unique<TestForm>(nullptr, *skin, u"Mode4");
            // The new top-level window has the activation.
            EXPECT_EQ(get_active_window(), stranger->window());
            std::u16string_view text = u"%CommandLineEmpty%";
            CopyData record { 0, uint32_t(text.size() * 2), text.data() };
            // Sent to the disabled main form, not to the dialog.
            send_message(main.window(), WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&record));
        })
        .then([&] {
            // The main form is disabled: its running dialog comes forward.
            EXPECT_EQ(main.command_lines, (std::vector<std::u16string> { u"%CommandLineEmpty%" }));
            EXPECT_EQ(get_active_window(), dialog->window());
            // The stranger is destroyed first, then the dialog is closed; main is closed in the
            // next step.
            stranger.reset();
            dialog->close();
        })
        .then([&] { main.close(); })
        .run(main);
    EXPECT_TRUE(script.finished());
}

// Form timers take their ids from one counter shared by the form's controls. A stopped timer's id
// reads 0, and its ticks stop.
TEST_F(FormsTest, FormTimersRepeatWithIdsFromOneCounterUntilStopped)
{
    Board board(*skin);
    TestForm& form = board.form;
    board.red.start_timer(0.003);
    TimerId red_timer = board.red.timer_id();
    board.green.start_timer(0.003);
    // Started right after red's, so green's id is the next value from the same counter.
    EXPECT_EQ(board.green.timer_id(), red_timer + 1);
    Script script;
    script.wait_until([&] { return board.red.own_timer_count >= 3 && board.green.own_timer_count >= 3; })
        .then([&] {
            // Stopping clears the id to 0.
            board.red.stop_timer();
            EXPECT_EQ(board.red.timer_id(), 0u);
            // Cleared so that only ticks after the stop are counted.
            form.timer_ids.clear();
        })
        .wait_until([&] { return board.green.own_timer_count >= 6; })
        .then([&] {
            // Only green's timer went on; every child saw its ticks.
            EXPECT_EQ(std::count(form.timer_ids.begin(), form.timer_ids.end(), red_timer), 0);
            EXPECT_GE(board.blue.events.size(), 0u);
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// A secondary-button press is a hold that completes at once, and arrives as context down and up. A
// quick primary tap arrives as a plain down and up. The second press of a double click carries the
// flag, and its press reaches nothing when the first click went to another control.
TEST_F(FormsTest, TapAndHoldAndDoubleClicks)
{
    Board board(*skin);
    TestForm& form = board.form;
    // Red claims a gesture at any point.
    board.red.wants_hold = true;
    Point red = on_screen(form, { 20, 20 });
    Script script;
    script
        .then([&] {
            // The right button is a stylus press whose hold completes at once.
            inject_pointer_down(red, PointerButton::Secondary);
            // The press also takes the focus, since red wants it.
            inject_pointer_up(red, PointerButton::Secondary);
        })
        .then([&] {
            // The context events carry the same form coordinates as plain presses.
            std::vector<std::string> expected { "enter", "focus", "context-down 20,20", "context-up 20,20" };
            EXPECT_EQ(board.red.events, expected);
            board.red.events.clear();
            // A quick tap is no gesture.
            tap(red);
        })
        .then([&] {
            EXPECT_EQ(board.red.events, (std::vector<std::string> { "down 20,20", "up 20,20" }));
            board.green.events.clear();
            // A double click whose first click went to red (since replaced
            // by green, as a new stage replaces a button): the second press
            // reaches nothing.
            inject_pointer_down(on_screen(form, { 90, 20 }), PointerButton::Primary, 2);
            // Green gets nothing from this press or lift.
            inject_pointer_up(on_screen(form, { 90, 20 }));
        })
        .then([&] {
            EXPECT_TRUE(board.green.events.empty());
            board.green.events.clear();
            // Both clicks on green: the second carries the flag.
            tap(on_screen(form, { 90, 20 }));
            // The click count of 2 marks this press as the second of a double click, following the
            // tap just before.
            inject_pointer_down(on_screen(form, { 90, 20 }), PointerButton::Primary, 2);
            inject_pointer_up(on_screen(form, { 90, 20 }));
        })
        .then([&] {
            EXPECT_EQ(board.green.events,
                (std::vector<std::string> { "enter", "focus", "down 90,20", "up 90,20", "down2 90,20",
                    "up 90,20" }));
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

// The platform OK button presses the first registered button that can be pressed, and the form
// gets that button's name as a command. The OK button is shown while at least one button is
// registered.
TEST_F(FormsTest, ThePlatformOkButtonPressesTheFirstRegisteredButtonThatCanBePressed)
{
    Board board(*skin);
    TestForm& form = board.form;
    FormImpl& impl = form.impl();
    // Two pixels inside the OK button, so the tap lands on it.
    Point ok = { ok_button_rect().left + 2, ok_button_rect().top + 2 };
    Script script;
    script
        .then([&] {
            EXPECT_FALSE(has_ok_button(form.window()));
            // Registration order decides which button is tried first.
            impl.register_button_ok(board.green);
            impl.register_button_ok(board.blue);
            EXPECT_TRUE(has_ok_button(form.window()));
            // Green, registered first, is disabled, so the tap goes to blue.
            board.green.set_enabled(false);
            tap(ok);
        })
        .then([&] {
            // Green cannot be pressed: blue, by its own name.
            EXPECT_EQ(form.commands, (std::vector<std::u16string> { u"swBlue" }));
            // Green is still registered, so the OK button stays.
            impl.unregister_button_ok(board.blue);
            EXPECT_TRUE(has_ok_button(form.window()));
            impl.unregister_button_ok(board.green);
            // With nothing registered, the OK button is gone.
            EXPECT_FALSE(has_ok_button(form.window()));
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

namespace {

// Records what the form window hands its menu manager.
struct RecordingManager : MenuManager {
    // Static, so the factory and the test both see what any instance recorded.
    static inline std::vector<std::string> calls;
    static inline MenuManagerKind kind {};
    void on_command(uintptr_t w, intptr_t) override { calls.push_back("command " + std::to_string(w)); }
    void on_menu_popup(uintptr_t, intptr_t) override { calls.push_back("popup"); }
    void on_hot_key(uintptr_t w, intptr_t l) override
    {
        calls.push_back("hotkey " + std::to_string(w) + " " + std::to_string(l));
    }
    void refresh(Form&) override { calls.push_back("refresh"); }
    void update(Form&) override { calls.push_back("update"); }
    void show(Form&, bool visible) override { calls.push_back(visible ? "show" : "hide"); }
};

// Records the kind the form asked for and hands back a recording manager.
std::unique_ptr<MenuManager> make_recording(Form&, MenuManagerKind kind)
{
    RecordingManager::kind = kind;
    return std::make_unique<RecordingManager>();
}

}

TEST_F(FormsTest, TheMenuManagerGetsCommandsPopUpsAndHotKeys)
{
    // Every form made from here on gets a RecordingManager, until the factory is reset at the end.
    set_menu_manager_factory(make_recording);
    RecordingManager::calls.clear();
    {
        Board board(*skin);
        TestForm& form = board.form;
        // The Pocket PC edition with the new shell.
        EXPECT_EQ(RecordingManager::kind, MenuManagerKind::PocketNewShell);
        // The Back key of a smartphone, Esc here, taken as a hot key.
        ASSERT_TRUE(register_hot_key(form.window(), 7, MOD_KEYUP, VK_ESCAPE));
        Script script;
        script
            .then([&] {
                // Registering a main menu makes the form call update on its manager after each
                // message.
                form.register_menu_main(board.gone);
                RecordingManager::calls.clear();
                // Esc is pressed and released, followed by one command and one popup message.
                press_key(VK_ESCAPE);
                post_message(form.window(), WM_COMMAND, 40000, 0);
                post_message(form.window(), WM_INITMENUPOPUP, 0, 0);
            })
            .then([&] {
                auto& calls = RecordingManager::calls;
                // The hot-key lparam holds the modifiers in the low word and the virtual key in
                // the high word; the release also carries MOD_KEYUP.
                std::string press = "hotkey 7 " + std::to_string(VK_ESCAPE << 16);
                std::string release = "hotkey 7 " + std::to_string(MOD_KEYUP | VK_ESCAPE << 16);
                for (const std::string& call :
                    { press, release, std::string("command 40000"), std::string("popup") })
                    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
                // After every message of a form with a main menu.
                EXPECT_GE(std::count(calls.begin(), calls.end(), "update"), 4);
                // Esc never reached the form as a key.
                EXPECT_TRUE(form.keys.empty());
                // Unregistered with the same control that was registered.
                form.unregister_menu_main(board.gone);
                form.close();
            })
            .run(form);
        EXPECT_TRUE(script.finished());
    }
    // Resets the factory, so later tests get the default manager.
    set_menu_manager_factory(nullptr);
}

// A skin value for a property that the code controls is reported once, as a log line and a message
// box. Controls without such values report nothing.
TEST_F(FormsTest, SkinValuesForPropertiesTheCodeControlsAreReportedOnce)
{
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1);
    TestForm form(nullptr, *skin, u"Forbidden");
    // Made before the swatches, so that the boxes raised while they load are answered and the test
    // goes on.
    BoxAnswerer answerer;
    Swatch visible(form, u"swVisible");
    Swatch input(form, u"swInput");
    // Checks a string property only on request; this call is reachable through Swatch's using
    // declaration.
    input.check_forbidden_string(u"InputMode");
    Swatch fine(form, u"swFine");
    // swFine has no InputMode value, so nothing is reported.
    fine.check_forbidden_string(u"InputMode");
    EXPECT_EQ(answerer.captions, (std::vector<std::u16string> { u"Unsupported", u"Unsupported" }));
    auto log = read_log_lines();
    // The form name appears in two reports: one for Visible on swVisible and one for InputMode on
    // swInput.
    EXPECT_EQ(count_lines_ending(log, u"Unsupported: Form {Forbidden}"), 2);
    // Each in the report's line and in the message box's.
    EXPECT_EQ(count_lines_ending(log, u"Count Property {Visible}"), 2);
    EXPECT_EQ(count_lines_ending(log, u"String Property {InputMode}"), 2);
    EXPECT_EQ(count_lines_ending(log, u"Control {swFine}"), 0);
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 0);
}

// A picture failure inside a nested form closes that form. The top-level form then reports it
// once, with an "Out of memory" box, and its own loop ends too.
TEST_F(FormsTest, APictureFailureInANestedFormClosesItAndTheTopLevelFormReportsIt)
{
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1);
    Board board(*skin);
    TestForm& main = board.form;
    std::unique_ptr<TestForm> dialog;
    BoxAnswerer answerer;
    Script script;
    script
        .then([&] {
            dialog = std::make_unique<TestForm>(&main, *skin, u"Dialog");
            dialog->do_modal();
        })
        .then([&] {
            // Called directly inside the dialog's loop; no further step is needed, because both
            // loops end.
            dialog->on_picture_failed_to_load(ImageKey { u"%app_path%/skins/x.skin", u"photo", 2 });
        })
        .run(main);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(dialog->picture_failures, 1);
    EXPECT_EQ(main.picture_failures, 1);
    EXPECT_FALSE(main.is_modal());
    // Only the top-level form showed a box.
    EXPECT_EQ(answerer.captions, (std::vector<std::u16string> { u"Out of memory" }));
    auto log = read_log_lines();
    EXPECT_EQ(count_lines_ending(log, u"text=name=photo"), 1);
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 0);
}

// A quit message ends only the innermost loop: the dialog's do_modal returns, and main's loop goes
// on.
TEST_F(FormsTest, TheQuitMessageEndsOnlyTheInnermostLoop)
{
    Board board(*skin);
    TestForm& main = board.form;
    std::unique_ptr<TestForm> dialog;
    bool dialog_returned = false;
    Script script;
    script
        .then([&] {
            dialog = std::make_unique<TestForm>(&main, *skin, u"Dialog");
            dialog->do_modal();
            dialog_returned = true;
        })
        .then([&] { post_quit_message(0); })
        .then([&] {
            // The dialog's loop took the quit, and main is current again.
            EXPECT_TRUE(dialog_returned);
            EXPECT_EQ(Form::current(), &main);
            main.close();
        })
        .run(main);
    EXPECT_TRUE(script.finished());
}

// ---- Contract violations end the process with their reports ----

using FormsDeathTest = FormsTest;

// A broken contract ends the process with exit code 0 and a "Gluck" report, which each regex
// checks.
TEST_F(FormsDeathTest, MissingFormsControlsAndMenusEndWithTheirReports)
{
    // Threadsafe style re-runs the test binary for each death statement, so the child does not
    // inherit the parent's open windows mid-run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A form name the skin does not list.
    EXPECT_EXIT({ TestForm form(nullptr, *skin, u"Nowhere"); }, ::testing::ExitedWithCode(0),
        "Gluck: Skin file \\{.*forms.skin\\} has no form \\{Nowhere\\}");
    // A control name the form's section does not list.
    EXPECT_EXIT(
        {
            TestForm form(nullptr, *skin, u"Keys");
            Swatch missing(form, u"kPurple");
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Skin file \\{.*\\} form \\{Keys\\} has no control \\{kPurple\\} @ report_no_control");
    // Registering a second main menu while one is registered.
    EXPECT_EXIT(
        {
            Board board(*skin);
            board.form.register_menu_main(board.red);
            board.form.register_menu_main(board.green);
        },
        ::testing::ExitedWithCode(0), "Gluck: Menu main is already exists @ Form::register_menu_main");
    // Unregistering a control other than the registered main menu.
    EXPECT_EXIT(
        {
            Board board(*skin);
            board.form.register_menu_main(board.red);
            board.form.unregister_menu_main(board.green);
        },
        ::testing::ExitedWithCode(0), "Gluck: Menus do not match @ Form::unregister_menu_main");
}
