#pragma once
// The screens the skins are laid out for. A variant is the work area a
// normal form gets at scale 1 (the screen less the top and bottom bars);
// the same variant serves the screen two, three or four times as large at
// scales 2 to 4.
//
//   portrait   240 x 320 Pocket PC (480 x 640)   work area 240 x 268
//   landscape  320 x 240 Pocket PC (640 x 480)   work area 320 x 188
//   square     240 x 240 Pocket PC (480 x 480)   work area 240 x 188
//   phone240   240 x 320 Smartphone              work area 240 x 266
//   phone176   176 x 220 Smartphone              work area 176 x 180
//   tall660    360 x 660 phone (720 x 1320)       work area 360 x 608
//   tall720    360 x 720 phone (720 x 1440)       work area 360 x 668
//   tall780    360 x 780 phone (1080 x 2340)      work area 360 x 728
//   wide660, wide720, wide780: their landscape twins, work area N x 308
//
// The loader picks, among the sections whose name begins with the name
// asked for, the widest (then tallest) that fits the work area and serves
// the device; so every section below exists once per variant, named
// "<name>-<variant>", and the sizes are chosen so that exactly the right
// one wins on each screen.

#include <string>
#include <vector>

namespace skinart {

struct Variant {
    std::string id;
    char device { 'P' }; // 'P' Pocket PC, 'S' Smartphone
    int width { 0 }, height { 0 };

    // The four marking stages leave room for the position bar below them.
    int marking_height { 0 };
    int bar_height { 0 }, bar_inset { 0 }, groove { 0 }, bar_margin { 8 };
    // File list.
    int title_height { 0 }, row_height { 0 }, icon_width { 0 }, scroll_width { 0 }, thumb_length { 0 };
    // The round buttons and the nudge arrows.
    int big { 0 }, confirm { 0 }, nudge { 0 };
    // Instruction text left of the big button instead of above it.
    bool side_by_side { false };
    // Card dialogs: the card's side margin and inner padding.
    int card_margin { 0 }, card_padding { 0 };
    // Fonts (ids of the skin's font list).
    std::string text_font, small_font, button_font, big_font, title_font;

    bool phone() const { return device == 'S'; }
    std::string section(const std::string& name) const { return name + "-" + id; }
};

const std::vector<Variant>& variants();

// The size variants of the skin header, which pick the scale: the screen
// each layout was made for.
struct ScreenSize {
    int width, height;
};
const std::vector<ScreenSize>& screen_sizes();

}
