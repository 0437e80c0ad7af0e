// Pressing buttons with the pen and the Enter key, read back from the screen.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/FormImpl.h"

using namespace control_test;
using platform::Point;

namespace {

// Inside the button's face, clear of its rounded corners, ring and caption.
Point face_of(const Control& button) { return { button.position().x + 20, button.position().y + 20 }; }

}

TEST(Button, EnterShowsPressedAndItsReleaseClicksOnce)
{
    RecordingForm form(u"FormButtons");
    ControlButton button(form, u"btnNOTHING");
    Color before = 0, held = 0, after = 0;
    ModalScript script(form);
    // Focus comes first so the Enter key reaches this button. Each `then` waits for the pressed
    // state to change before the next colour is sampled, so `held` is read while the key is still
    // down.
    script.act([&] { button.take_focus(); })
        .act([&] { before = pixel(form, face_of(button)); })
        .act([] { platform::inject_key(platform::VK_RETURN, true); })
        .then([&] { return button.is_pressed(); })
        .act([&] { held = pixel(form, face_of(button)); })
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .then([&] { return !button.is_pressed(); })
        .act([&] { after = pixel(form, face_of(button)); });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_EQ(before, raised);
    EXPECT_EQ(held, pressed);
    EXPECT_EQ(after, raised);
    EXPECT_EQ(form.events.clicks_of(button), 1);
    // Pressed and released: two changes of the pressed state.
    EXPECT_EQ(std::count(form.events.pressed_changed.begin(), form.events.pressed_changed.end(), &button), 2);
}

TEST(Button, MovingTheFocusAwayWhileEnterIsHeldCancelsTheClick)
{
    RecordingForm form(u"FormButtons");
    ControlButton first(form, u"btnNOTHING");
    ControlButton second(form, u"btnBUTTON_NO_MENU");
    ModalScript script(form);
    // Tab moves the focus to `second` while Enter is still held. The Enter release then reaches a
    // button that was never pressed, so neither button clicks.
    script.act([&] { first.take_focus(); })
        .act([] { platform::inject_key(platform::VK_RETURN, true); })
        .then([&] { return first.is_pressed(); })
        .act([] { platform::inject_key(platform::VK_TAB, true); })
        .act([] { platform::inject_key(platform::VK_TAB, false); })
        .then([&] { return second.is_focused(); })
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .wait(50);
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_FALSE(first.is_pressed());
    EXPECT_EQ(form.events.clicks_of(first), 0);
    EXPECT_EQ(form.events.clicks_of(second), 0);
}

TEST(Button, APenPressClicksOnlyWhenReleasedOverTheButton)
{
    struct Case {
        const char* name;
        Point release_offset; // from the press point
        int clicks;
    };
    // Release points relative to the press: 60 right and 10 down is expected to stay on the
    // button, and 200 down to leave it. The move is injected before the pen is lifted.
    const Case cases[] = {
        { "released where pressed", { 0, 0 }, 1 },
        { "moved within the button", { 60, 10 }, 1 },
        { "dragged off and released outside", { 0, 200 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form and button per case keep clicks from an earlier case out of the count.
        RecordingForm form(u"FormButtons");
        ControlButton button(form, u"btnNOTHING");
        run_pending();
        const Point press = on_screen(form, centre_of(button));
        const Point release { press.x + c.release_offset.x, press.y + c.release_offset.y };
        platform::inject_pointer_down(press);
        run_pending();
        EXPECT_TRUE(button.is_pressed());
        EXPECT_EQ(pixel(form, face_of(button)), pressed);
        platform::inject_pointer_move(release);
        platform::inject_pointer_up(release);
        run_pending();
        EXPECT_FALSE(button.is_pressed());
        EXPECT_EQ(form.events.clicks_of(button), c.clicks);
        // Leaves nothing hovered before this case's form is destroyed.
        unhover(form);
    }
}

TEST(Button, ATapOnATransparentCornerMissesTheButton)
{
    RecordingForm form(u"FormButtons");
    ControlButton button(form, u"btnNOTHING");
    run_pending();
    // One pixel in from the top-left falls in the rounded corner. The later tap at 12,12 lies
    // inside the curve and hits.
    const Point corner { button.position().x + 1, button.position().y + 1 };
    // The corner shows the form's background through the button.
    EXPECT_EQ(pixel(form, corner), background);
    tap(form, corner);
    EXPECT_EQ(form.events.clicks_of(button), 0);
    EXPECT_FALSE(button.is_pressed());
    tap(form, { button.position().x + 12, button.position().y + 12 });
    EXPECT_EQ(form.events.clicks_of(button), 1);
}

TEST(Button, AfterATapTheButtonLooksHighlightedUntilThePenGoesElsewhere)
{
    RecordingForm form(u"FormButtons");
    ControlButton button(form, u"btnNOTHING");
    // A stylus does not hover, so the tapped button stays hovered and shows the raised_hover face.
    tap(form, centre_of(button));
    EXPECT_TRUE(button.is_hovered());
    EXPECT_EQ(pixel(form, face_of(button)), raised_hover);
    unhover(form);
    EXPECT_FALSE(button.is_hovered());
    EXPECT_EQ(pixel(form, face_of(button)), raised);
    // A disabled button has its own face colour. The click count stays at 1 from the first tap, so
    // a tap on the disabled button adds no click.
    button.set_enabled(false);
    EXPECT_EQ(pixel(form, face_of(button)), platform::rgb(0x2A, 0x32, 0x3B));
    tap(form, centre_of(button));
    EXPECT_EQ(form.events.clicks_of(button), 1);
}

TEST(Button, ACommandWithTheButtonsNameClicksIt)
{
    RecordingForm form(u"FormButtons");
    ControlButton button(form, u"btnNOTHING");
    // command clicks and returns true only when the name matches the button's own name; any other
    // name returns false and adds no click.
    EXPECT_TRUE(button.command(u"btnNOTHING"));
    EXPECT_EQ(form.events.clicks_of(button), 1);
    EXPECT_FALSE(button.command(u"btnOther"));
    EXPECT_EQ(form.events.clicks_of(button), 1);
}

TEST(Button, SettingTheSameTextRepaintsNothing)
{
    RecordingForm form(u"FormButtons");
    ControlButton button(form, u"btnNOTHING");
    // Settles pending paints first, so the dirty-rect checks see only what set_text does. Equal
    // text leaves the rect empty; new text dirties exactly the button's rect.
    run_pending();
    const std::u16string text = button.text();
    button.set_text(text);
    EXPECT_TRUE(form.impl().dirty_rect().is_empty());
    button.set_text(u"Other");
    EXPECT_EQ(form.impl().dirty_rect(), button.rect());
}
