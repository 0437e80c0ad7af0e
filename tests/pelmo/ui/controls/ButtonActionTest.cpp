// What each "Action" makes of a button on this process's edition (Pocket PC
// with the new shell, with the old one, or smartphone): drawn or not,
// focusable or not, a soft-key entry, the platform OK button, the window
// title, closing the form.

#include "ControlTestSupport.h"

#include "pelmo/ui/ButtonAction.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlCheckBox.h"
#include "pelmo/ui/FormImpl.h"
#include "pelmo/ui/MenuItem.h"

using namespace control_test;
using platform::Point;

namespace {

// One row per button action: whether the button is painted, whether it takes the focus, which
// soft-key slot it is offered in, and whether it is registered for the OK button.
struct Expected {
    const char16_t* action;
    bool drawn;
    bool focusable;
    const char16_t* slot; // null: no soft-key entry
    bool ok; // registered for the platform OK button
};

// `none` is the only null slot; `menu`, slot_ok and slot_menu are non-null, so rows that use them
// expect a provider whose slot_name equals that text.
constexpr const char16_t* none = nullptr;
constexpr const char16_t* menu = u"";
constexpr const char16_t* slot_ok = u"#smartphone_ok#";
constexpr const char16_t* slot_menu = u"#smartphone_menu#";

// All three tables list the same eleven actions in the same order. ButtonsForm builds one button
// per row from this list, so every row names a button that exists on the form.
std::vector<Expected> expected_for(ButtonEdition edition)
{
    switch (edition) {
    case ButtonEdition::Smartphone:
        return {
            { u"NOTHING", false, false, menu, false },
            { u"CAPTION", false, false, none, false },
            { u"BORDER_LEFT", false, false, none, false },
            { u"BUTTON_CLOSE", false, false, menu, false },
            { u"BUTTON_MINIMIZE", false, false, none, false },
            { u"BUTTON_SYSMENU", false, false, none, false },
            { u"BUTTON_OK", false, false, slot_ok, false },
            { u"BUTTON_CANCEL", false, false, slot_menu, false },
            { u"BUTTON_YES", false, false, slot_ok, false },
            { u"BUTTON_NO_MENU", true, true, none, false },
            { u"BUTTON_SIMPLE_OK", false, false, none, false },
        };
    case ButtonEdition::PocketNewShell:
        return {
            { u"NOTHING", true, true, none, false },
            { u"CAPTION", false, false, none, false },
            { u"BORDER_LEFT", false, false, none, false },
            { u"BUTTON_CLOSE", true, true, none, false },
            { u"BUTTON_MINIMIZE", true, true, none, false },
            { u"BUTTON_SYSMENU", false, false, none, false },
            { u"BUTTON_OK", false, false, slot_ok, true },
            { u"BUTTON_CANCEL", true, true, slot_menu, false },
            { u"BUTTON_YES", true, true, slot_ok, true },
            { u"BUTTON_NO_MENU", true, true, none, false },
            { u"BUTTON_SIMPLE_OK", false, false, none, true },
        };
    // This table matches the new-shell one except that it has no soft-key slots. The OK
    // registrations for BUTTON_OK, BUTTON_YES and BUTTON_SIMPLE_OK are the same.
    case ButtonEdition::PocketOldShell:
        return {
            { u"NOTHING", true, true, none, false },
            { u"CAPTION", false, false, none, false },
            { u"BORDER_LEFT", false, false, none, false },
            { u"BUTTON_CLOSE", true, true, none, false },
            { u"BUTTON_MINIMIZE", true, true, none, false },
            { u"BUTTON_SYSMENU", false, false, none, false },
            { u"BUTTON_OK", false, false, none, true },
            { u"BUTTON_CANCEL", true, true, none, false },
            { u"BUTTON_YES", true, true, none, true },
            { u"BUTTON_NO_MENU", true, true, none, false },
            { u"BUTTON_SIMPLE_OK", false, false, none, true },
        };
    }
    // Reached only for an edition value outside the three cases; the empty list gives a form with
    // no buttons.
    return {};
}

// Linear search of the form's menu providers for the one whose item is owned by this button; null
// when the button offers no soft-key entry.
const MenuItemProvider* provider_of(const Form& form, const Control& button)
{
    for (const MenuItemProvider* provider : form.menu_providers()) {
        if (provider->menu_item().owner == &button)
            return provider;
    }
    return nullptr;
}

// Compares pointers, so the check is true only if this exact control is in the form's OK-button
// list.
bool registered_for_ok(const Form& form, const Control& button)
{
    const auto& buttons = form.impl().ok_buttons();
    return std::find(buttons.begin(), buttons.end(), &button) != buttons.end();
}

struct ButtonsForm : RecordingForm {
    ButtonsForm()
        : RecordingForm(u"FormButtons")
    {
        // Each button is named "btn" followed by the action, e.g. btnBUTTON_OK for the BUTTON_OK
        // row; button() finds it again by the same name.
        for (const Expected& e : expected_for(current_button_edition()))
            buttons.push_back(std::make_unique<ControlButton>(*this, u"btn" + std::u16string(e.action)));
    }
    ControlButton& button(std::u16string_view action)
    {
        for (auto& b : buttons) {
            if (b->name() == u"btn" + std::u16string(action))
                return *b;
        }
        // A missing name marks the test failed but returns the first button so the caller can
        // continue; this needs at least one button.
        ADD_FAILURE() << "no button for " << to_utf8(action);
        return *buttons.front();
    }
    ~ButtonsForm() override { buttons.clear(); }
    std::vector<std::unique_ptr<ControlButton>> buttons;
};

}

TEST(ButtonAction, EachActionIsDrawnFocusedOfferedAndRegisteredAsItsEditionSays)
{
    ButtonsForm form;
    // Lets the form lay out and paint before its pixels and hit areas are read.
    run_pending();
    for (const Expected& e : expected_for(current_button_edition())) {
        SCOPED_TRACE(to_utf8(e.action));
        const ControlButton& button = form.button(e.action);
        // 20 pixels in from the top-left corner lies on the button's face; a painted button covers
        // that point with something other than the background colour.
        const Point face { button.position().x + 20, button.position().y + 20 };
        EXPECT_EQ(pixel(form, face) != background, e.drawn);
        // A button that is not painted must also not claim the point, so hidden actions cannot
        // take taps.
        EXPECT_EQ(button.contains_point(centre_of(button)), e.drawn);
        EXPECT_EQ(button.wants_focus(), e.focusable);
        const MenuItemProvider* provider = provider_of(form, button);
        EXPECT_EQ(provider != nullptr, e.slot != nullptr);
        if (provider && e.slot) {
            EXPECT_EQ(provider->slot_name(), std::u16string_view(e.slot));
            // The menu id is 1000000 plus the button's z-order, e.g. z-order 3 gives 1000003; the
            // order of the soft-key entries therefore follows the stacking order.
            EXPECT_EQ(provider->menu_id(), 1000000 + button.z_order());
            const MenuItem item = provider->menu_item();
            EXPECT_EQ(item.name, button.name());
            EXPECT_EQ(item.text, button.text());
            EXPECT_TRUE(item.enabled);
        }
        EXPECT_EQ(registered_for_ok(form, button), e.ok);
    }
    // The automatic button does not want the focus: drawn on every edition.
    ASSERT_EQ(form.auto_controls().size(), 1u);
    EXPECT_TRUE(form.auto_controls().front()->contains_point(centre_of(*form.auto_controls().front())));
}

TEST(ButtonAction, TheTitleActionNamesTheFormWindow)
{
    ButtonsForm form;
    ControlButton& title = form.button(u"CAPTION");
    // The CAPTION button's text is the window title. The new text shows at once, with no message
    // run in between.
    EXPECT_EQ(platform::get_window_text(form.window()), title.text());
    title.set_text(u"Another title");
    EXPECT_EQ(platform::get_window_text(form.window()), u"Another title");
}

TEST(ButtonAction, ASoftKeyEntryFollowsItsButtonAndChoosingItClicksTheButton)
{
    if (current_button_edition() == ButtonEdition::PocketOldShell)
        GTEST_SKIP() << "the old shell has no soft keys";
    ButtonsForm form;
    ControlButton& cancel = form.button(u"BUTTON_CANCEL");
    const MenuItemProvider* provider = provider_of(form, cancel);
    ASSERT_NE(provider, nullptr);
    // Text and enabled changes show up in the next menu_item() read. Hiding the button removes its
    // provider, so the provider is looked up again after the button is shown.
    cancel.set_text(u"Give up");
    EXPECT_EQ(provider->menu_item().text, u"Give up");
    cancel.set_enabled(false);
    EXPECT_FALSE(provider->menu_item().enabled);
    cancel.set_enabled(true);
    cancel.set_visible(false);
    EXPECT_EQ(provider_of(form, cancel), nullptr);
    cancel.set_visible(true);
    provider = provider_of(form, cancel);
    ASSERT_NE(provider, nullptr);
    // What the menu manager does with a chosen entry.
    const MenuItem item = provider->menu_item();
    // Routes the item's name to its owner, as a menu choice would; this must produce exactly one
    // click on the cancel button.
    item.owner->command(item.name);
    EXPECT_EQ(form.events.clicks_of(cancel), 1);
    // Providers stay sorted by id.
    const auto& providers = form.menu_providers();
    for (size_t i = 1; i < providers.size(); ++i)
        EXPECT_LE(providers[i - 1]->menu_id(), providers[i]->menu_id());
}

TEST(ButtonAction, ACheckBoxOnASmartphoneBecomesACheckableEntry)
{
    RecordingForm form(u"FormButtons");
    ControlCheckBox play(form, u"chkPlay");
    ControlCheckBox phone(form, u"chkPhone"); // BUTTON_NO_MENU
    const MenuItemProvider* provider = provider_of(form, play);
    // On the Pocket PC editions the check box gets no entry and stays an ordinary focusable
    // control.
    if (current_button_edition() != ButtonEdition::Smartphone) {
        EXPECT_EQ(provider, nullptr);
        EXPECT_TRUE(play.wants_focus());
        return;
    }
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->menu_item().checked);
    // Choosing the entry toggles the box, and the item's checked flag follows the new state.
    provider->menu_item().owner->command(u"chkPlay");
    EXPECT_TRUE(play.is_checked());
    EXPECT_TRUE(provider->menu_item().checked);
    // Even on a smartphone the BUTTON_NO_MENU box gets no entry and keeps the focus behaviour of a
    // normal control.
    EXPECT_EQ(provider_of(form, phone), nullptr);
    EXPECT_TRUE(phone.wants_focus());
}

TEST(ButtonAction, ThePlatformOkButtonClicksTheFirstRegisteredButtonThatCanTakeIt)
{
    if (current_button_edition() == ButtonEdition::Smartphone)
        GTEST_SKIP() << "no OK registration on a smartphone";
    ButtonsForm form;
    ControlButton& ok = form.button(u"BUTTON_OK");
    ControlButton& yes = form.button(u"BUTTON_YES");
    ModalScript script(form);
    // Taps the middle of the platform OK button's rectangle; e.g. left 440 and right 480 give x
    // 460.
    auto tap_ok = [&] {
        const platform::Rect r = platform::ok_button_rect();
        const Point at { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        platform::inject_pointer_down(at);
        platform::inject_pointer_up(at);
    };
    // Waits for the OK button to appear, then taps it and expects ok, which comes before yes in
    // the button list, to take the click. Once ok is disabled, the next tap must go to yes.
    script.then([&] { return platform::has_ok_button(form.window()); })
        .act(tap_ok)
        .then([&] { return form.events.clicks_of(ok) == 1; })
        .act([&] { ok.set_enabled(false); })
        .act(tap_ok)
        .then([&] { return form.events.clicks_of(yes) == 1; });
    ASSERT_TRUE(script.run()) << "step " << script.failed_step();
    EXPECT_EQ(form.events.clicks_of(ok), 1);
    // Taking the registrations away hides the OK button.
    form.buttons.clear();
    EXPECT_FALSE(platform::has_ok_button(form.window()));
}

TEST(ButtonAction, TheCloseActionClosesTheForm)
{
    ButtonsForm form;
    ControlButton& close = form.button(u"BUTTON_CLOSE");
    ModalScript script(form);
    // On a smartphone BUTTON_CLOSE is not painted but offered in the menu, so it is chosen there;
    // on the other editions it is tapped.
    if (current_button_edition() == ButtonEdition::Smartphone) {
        // Chosen from the soft-key menu.
        script.act([&] { provider_of(form, close)->menu_item().owner->command(close.name()); });
    } else {
        script.act([&] { tap(form, centre_of(close)); });
    }
    // The script closes the form itself only when this step gives up.
    script.then([] { return false; });
    // The result is ignored because the last step never succeeds. timed_out() stays false only if
    // the close action shut the form before the 2000 ms limit.
    script.run(2000);
    EXPECT_FALSE(script.timed_out());
    EXPECT_FALSE(platform::is_window_visible(form.window()));
    EXPECT_EQ(form.events.clicks_of(close), 1);
}
