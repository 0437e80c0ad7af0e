#pragma once
// The program's own resources, read by the device layer as the platform
// reads a module's resources: menus and menu-bar descriptions by id, and the
// tool-bar bitmaps (drawn at build time by generator/).
//
// Plain data, no behaviour: the device layer decides what a bar does.

#include <cstdint>
#include <span>
#include <string_view>

namespace resources {

// One entry of a menu: a command, or a pop-up holding further entries.
struct MenuItem {
    std::u16string_view text;
    uint32_t command { 0 };
    std::span<const MenuItem> items {}; // a pop-up when not empty
};

// One button of a menu bar.
struct MenuBarButton {
    uint32_t command { 0 };
    std::u16string_view text;
    int image { -1 }; // index into the bar's images; -1 for none
    bool drop_down { false }; // opens the pop-up below instead of commanding
    int popup { -1 }; // index of the pop-up in the bar's menu; -1 for none
};

// A menu-bar description with the menu of the same id.
struct MenuBar {
    uint32_t id { 0 };
    bool tool_bar { false }; // buttons side by side with images; else soft keys sharing the bar
    std::span<const MenuBarButton> buttons;
    std::span<const MenuItem> menu; // the menu's top-level pop-ups
};

// Null for an id the program does not have.
const MenuBar* find_menu_bar(uint32_t id);

// A bitmap of 0xAARRGGBB pixels (alpha 0 is transparent), rows top first.
struct Bitmap {
    uint32_t id { 0 };
    int width { 0 };
    int height { 0 };
    const uint32_t* pixels { nullptr };
};

// Null for an id the program does not have.
const Bitmap* find_bitmap(uint32_t id);

// The tool-bar bitmaps: a row of square images of 16 (standard screens) or
// 32 pixels (high-resolution screens).
inline constexpr uint32_t toolbar_bitmap_small = 115;
inline constexpr uint32_t toolbar_bitmap_large = 125;

}
