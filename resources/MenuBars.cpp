#include <array>

#include "resources/Resources.h"

namespace resources {

namespace {

// New-shell bars (1117 to 1121): two soft buttons; the right one drops
// down the bar's only pop-up, "Menu" with "New" in it.
constexpr MenuItem menu_entries[] = { { u"New", 40002, {} } };
constexpr MenuItem soft_button_menu[] = { { u"Menu", 0, menu_entries } };
constexpr MenuBarButton soft_buttons[] = {
    { 40000, u"", -1, false, -1 },
    { 40001, u"", -1, true, 0 },
};

// Old-shell bars (117 to 121): a tool bar with one button and no image.
constexpr MenuBarButton toolbar_buttons[] = { { 40011, u"Empty", -1, false, -1 } };

constexpr std::array<MenuBar, 10> bars = { {
    { 117, true, toolbar_buttons, {} },
    { 118, true, toolbar_buttons, {} },
    { 119, true, toolbar_buttons, {} },
    { 120, true, toolbar_buttons, {} },
    { 121, true, toolbar_buttons, {} },
    { 1117, false, soft_buttons, soft_button_menu },
    { 1118, false, soft_buttons, soft_button_menu },
    { 1119, false, soft_buttons, soft_button_menu },
    { 1120, false, soft_buttons, soft_button_menu },
    { 1121, false, soft_buttons, soft_button_menu },
} };

}

const MenuBar* find_menu_bar(uint32_t id)
{
    for (const MenuBar& bar : bars) {
        if (bar.id == id)
            return &bar;
    }
    return nullptr;
}

}
