#pragma once
// The button actions named by the skin's "Action" property, and the factory
// that picks a button's action object by action, edition and the button's
// own settings (binding and whether it wants the focus).

#include <memory>
#include <string_view>

namespace pelmo {

class ControlButtonBase;
class ControlButtonImpl;

enum ButtonAction : int {
    NOTHING = 0,
    CAPTION = 1,
    BORDER_LEFT = 2,
    BORDER_RIGHT = 3,
    BORDER_BOTTOM = 4,
    BORDER_TOP = 5,
    CORNER_BOTTOM_LEFT = 6,
    CORNER_BOTTOM_RIGHT = 7,
    CORNER_TOP_LEFT = 8,
    CORNER_TOP_RIGHT = 9,
    BUTTON_CLOSE = 10,
    BUTTON_MINIMIZE = 11,
    BUTTON_MAXIMIZE = 12,
    BUTTON_SYSMENU = 13,
    BUTTON_OK = 14,
    BUTTON_CANCEL = 15,
    BUTTON_YES = 16,
    BUTTON_NO_MENU = 17,
    BUTTON_SIMPLE_OK = 18,
};

// The code of an action name matched as a whole string; 0 for any other.
int button_action_by_name(std::u16string_view name);

// Which shell the factory builds for.
enum class ButtonEdition { Smartphone, PocketNewShell, PocketOldShell };
ButtonEdition current_button_edition();

std::unique_ptr<ControlButtonImpl> make_button_action(ControlButtonBase& button, ButtonEdition edition);
std::unique_ptr<ControlButtonImpl> make_check_box_action(ControlButtonBase& check_box, ButtonEdition edition);

}
