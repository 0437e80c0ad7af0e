/*
 * Chooses the behaviour object of a skin button from its action code and the device edition.
 * button_action_by_name turns a name into a code, current_button_edition reads the device facts,
 * and make_button_action passes on to the smartphone or the pocket rules. Both rule sets first
 * give frame buttons (caption, borders, corners) their shared behaviour. They then pick a plain
 * impl with drawn and focusable flags, a soft-key impl bound to a slot, an OK-registration impl,
 * or a close impl. Check boxes follow a shorter rule of their own.
 */
#include "pelmo/ui/ButtonAction.h"

#include <array>

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/ControlButtonImplClose.h"
#include "pelmo/ui/ControlButtonImplOK.h"
#include "pelmo/ui/ControlButtonImplSoftKey.h"
#include "pelmo/ui/ControlButtonImplTitle.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

// button_action_by_name returns a name's index as the action code, so each name's position is its
// code.
constexpr std::array<std::u16string_view, 19> action_names { u"NOTHING", u"CAPTION", u"BORDER_LEFT",
    u"BORDER_RIGHT", u"BORDER_BOTTOM", u"BORDER_TOP", u"CORNER_BOTTOM_LEFT", u"CORNER_BOTTOM_RIGHT",
    u"CORNER_TOP_LEFT", u"CORNER_TOP_RIGHT", u"BUTTON_CLOSE", u"BUTTON_MINIMIZE", u"BUTTON_MAXIMIZE",
    u"BUTTON_SYSMENU", u"BUTTON_OK", u"BUTTON_CANCEL", u"BUTTON_YES", u"BUTTON_NO_MENU",
    u"BUTTON_SIMPLE_OK" };

// Slot names of the OK and menu soft keys. An empty slot, used for close and ordinary buttons,
// names neither.
constexpr std::u16string_view slot_ok = u"#smartphone_ok#";
constexpr std::u16string_view slot_menu = u"#smartphone_menu#";

using Impl = std::unique_ptr<ControlButtonImpl>;

Impl plain(ControlButtonBase& button, bool drawn, bool focusable)
{
    return std::make_unique<ControlButtonImpl>(button, drawn, focusable);
}

Impl soft_key(ControlButtonBase& button, ControlButtonImplSoftKey::Options options)
{
    return std::make_unique<ControlButtonImplSoftKey>(button, std::move(options));
}

Impl ok_registration(ControlButtonBase& button, bool drawn, bool focusable)
{
    return std::make_unique<ControlButtonImplOK>(button, drawn, focusable);
}

// An ordinary button the application placed and that may take the focus.
bool is_ordinary_focusable(const ControlButtonBase& button)
{
    return button.binding() == Binding::Ordinary && button.want_focus_flag();
}

// The window frame's buttons act alike on every edition: the caption
// shows the form's title, the borders and corners are neither drawn nor
// focused. Null for any other action.
Impl frame_action(ControlButtonBase& button)
{
    switch (button.action()) {
    case CAPTION:
        return std::make_unique<ControlButtonImplTitle>(button);
    case BORDER_LEFT:
    case BORDER_RIGHT:
    case BORDER_BOTTOM:
    case BORDER_TOP:
    case CORNER_BOTTOM_LEFT:
    case CORNER_BOTTOM_RIGHT:
    case CORNER_TOP_LEFT:
    case CORNER_TOP_RIGHT:
        return plain(button, false, false);
    default:
        return nullptr;
    }
}

Impl smartphone_action(ControlButtonBase& button)
{
    if (Impl frame = frame_action(button))
        return frame;
    switch (button.action()) {
    case BUTTON_MINIMIZE:
    case BUTTON_MAXIMIZE:
    case BUTTON_SYSMENU:
    case BUTTON_SIMPLE_OK:
        return plain(button, false, false);
    case BUTTON_CLOSE:
        // On the smartphone, close is a soft key without a slot that closes the form.
        return soft_key(button, { .slot = u"", .closes_form = true });
    case BUTTON_OK:
    case BUTTON_YES:
        return soft_key(button, { .slot = std::u16string(slot_ok) });
    case BUTTON_CANCEL:
        return soft_key(button, { .slot = std::u16string(slot_menu) });
    case BUTTON_NO_MENU:
        return plain(button, true, true);
    default:
        // Any other ordinary, focus-wanting button becomes a soft key without a slot. The rest are
        // drawn but never take the focus.
        if (is_ordinary_focusable(button))
            return soft_key(button, { .slot = u"" });
        return plain(button, true, false);
    }
}

Impl pocket_action(ControlButtonBase& button, bool new_shell)
{
    if (Impl frame = frame_action(button))
        return frame;
    switch (button.action()) {
    case BUTTON_SYSMENU:
        return plain(button, false, false);
    case BUTTON_CLOSE:
        return std::make_unique<ControlButtonImplClose>(button, true, true);
    case BUTTON_OK:
        // With the new shell, OK is a soft key on the OK slot that also registers as OK. With the
        // old shell it is an OK-registration impl that is neither drawn nor focusable.
        if (new_shell)
            return soft_key(button, { .slot = std::u16string(slot_ok), .ok_registration = true });
        return ok_registration(button, false, false);
    case BUTTON_CANCEL:
        if (new_shell)
            return soft_key(button, { .slot = std::u16string(slot_menu), .drawn = true, .focusable = true });
        return plain(button, true, true);
    case BUTTON_YES:
        if (new_shell)
            return soft_key(button,
                { .slot = std::u16string(slot_ok),
                    .drawn = true,
                    .focusable = true,
                    .ok_registration = true });
        return ok_registration(button, true, true);
    case BUTTON_SIMPLE_OK:
        return ok_registration(button, false, false);
    default: // NOTHING, the minimise and maximise boxes, BUTTON_NO_MENU, unknown codes
        return plain(button, true, true);
    }
}

}

int button_action_by_name(std::u16string_view name)
{
    for (size_t i = 0; i < action_names.size(); ++i) {
        if (action_names[i] == name)
            return int(i);
    }
    // Matching is exact and case-sensitive: "BUTTON_YES" gives 16, while an unknown or empty name
    // gives NOTHING.
    return NOTHING;
}

ButtonEdition current_button_edition()
{
    // Smartphone is tested first, so has_new_shell only chooses between the two pocket editions.
    if (is_smartphone())
        return ButtonEdition::Smartphone;
    return has_new_shell() ? ButtonEdition::PocketNewShell : ButtonEdition::PocketOldShell;
}

std::unique_ptr<ControlButtonImpl> make_button_action(ControlButtonBase& button, ButtonEdition edition)
{
    if (edition == ButtonEdition::Smartphone)
        return smartphone_action(button);
    return pocket_action(button, edition == ButtonEdition::PocketNewShell);
}

std::unique_ptr<ControlButtonImpl> make_check_box_action(ControlButtonBase& check_box, ButtonEdition edition)
{
    // On the smartphone, a check box (other than BUTTON_NO_MENU) follows the same rule as an
    // ordinary button. Everywhere else it is drawn and focusable.
    if (edition == ButtonEdition::Smartphone && check_box.action() != BUTTON_NO_MENU) {
        if (is_ordinary_focusable(check_box))
            return soft_key(check_box, { .slot = u"" });
        return plain(check_box, true, false);
    }
    return plain(check_box, true, true);
}

}
