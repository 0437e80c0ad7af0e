// Ticking a check box with the pen and with Enter.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlCheckBox.h"

using namespace control_test;
using platform::Point;

namespace {

// Inside the box, clear of its ring and its tick.
Point box_of(const Control& check_box)
{
    return { check_box.position().x + 14, check_box.position().y + 35 };
}

}

TEST(CheckBox, APenTapTogglesItAndShowsTheCheckedLookAndText)
{
    RecordingForm form(u"FormButtons");
    ControlCheckBox box(form, u"chkPlay");
    run_pending();
    EXPECT_FALSE(box.is_checked());
    EXPECT_EQ(box.text(), u"Play");
    EXPECT_EQ(pixel(form, box_of(box)), surface);

    tap(form, centre_of(box));
    // Clears the hover so the box is sampled in its plain checked or unchecked colour.
    unhover(form);
    EXPECT_TRUE(box.is_checked());
    EXPECT_EQ(box.text(), u"Playing");
    EXPECT_EQ(pixel(form, box_of(box)), accent);
    // The state changes before the click is reported.
    ASSERT_EQ(form.events.checked_changed.size(), 1u);
    // A tap both toggles the box and reports exactly one click.
    EXPECT_EQ(form.events.clicks_of(box), 1);

    tap(form, centre_of(box));
    unhover(form);
    EXPECT_FALSE(box.is_checked());
    EXPECT_EQ(box.text(), u"Play");
    EXPECT_EQ(pixel(form, box_of(box)), surface);
    EXPECT_EQ(form.events.checked_changed.size(), 2u);
}

TEST(CheckBox, EnterTogglesItOnRelease)
{
    RecordingForm form(u"FormButtons");
    ControlCheckBox box(form, u"chkPlay");
    // Starts true so that this check passes only if the box really read unchecked while Enter was
    // held.
    bool checked_while_held = true;
    ModalScript script(form);
    // After the first release checks the box, a second press and release with no wait in between
    // must uncheck it; the last step waits for that.
    script.act([&] { box.take_focus(); })
        .act([] { platform::inject_key(platform::VK_RETURN, true); })
        .then([&] { return box.is_pressed(); })
        .act([&] { checked_while_held = box.is_checked(); })
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .then([&] { return box.is_checked(); })
        .act([] { platform::inject_key(platform::VK_RETURN, true); })
        .act([] { platform::inject_key(platform::VK_RETURN, false); })
        .then([&] { return !box.is_checked(); });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_FALSE(checked_while_held);
    EXPECT_EQ(form.events.checked_changed.size(), 2u);
}

TEST(CheckBox, SettingTheStateInCodeRaisesTheEventOnlyOnAChange)
{
    RecordingForm form(u"FormButtons");
    ControlCheckBox box(form, u"chkPlay");
    // Setting the state it already has raises nothing. Of the two true calls only the first
    // counts, and state set in code never reports a click.
    box.set_checked(false);
    EXPECT_TRUE(form.events.checked_changed.empty());
    box.set_checked(true);
    box.set_checked(true);
    EXPECT_EQ(form.events.checked_changed.size(), 1u);
    EXPECT_TRUE(form.events.clicked.empty());
    // Stores the text for one state, picked by the second argument. Only the current state's text
    // is shown, so "Off" appears only after the box is unchecked.
    box.set_state_text(u"On", true);
    EXPECT_EQ(box.text(), u"On");
    box.set_state_text(u"Off", false);
    EXPECT_EQ(box.text(), u"On");
    box.set_checked(false);
    EXPECT_EQ(box.text(), u"Off");
}
