/*
 * Builds, once, the table of layout variants and the table of screen sizes listed in the skin
 * header. Each variant is copied from an earlier one and only the fields that differ are changed.
 * Portrait's values flow into landscape, phone240 and the tall variants, and landscape's values
 * flow into square and the wide ones. Both tables are function-local statics, built on the first
 * call and returned by reference from then on.
 */
#include "Variants.h"

namespace skinart {

const std::vector<Variant>& variants()
{
    // The lambda runs immediately, so the static is built in one initialisation, at most once.
    static const std::vector<Variant> all = [] {
        std::vector<Variant> v;
        Variant portrait;
        portrait.id = "portrait";
        portrait.width = 240;
        portrait.height = 268;
        // The position bar is dragged with a finger: 40 high to touch, its
        // groove and marks 20 high in the middle.
        portrait.marking_height = 228;
        // With bar_inset 10, a bar 40 high leaves 20 in the middle for the groove and marks.
        portrait.bar_height = 40;
        portrait.bar_inset = 10;
        portrait.groove = 6;
        portrait.title_height = 24;
        portrait.row_height = 40;
        portrait.icon_width = 40;
        portrait.scroll_width = 12;
        portrait.thumb_length = 40;
        portrait.big = 149;
        portrait.confirm = 97;
        portrait.nudge = 56;
        portrait.card_margin = 12;
        portrait.card_padding = 12;
        portrait.text_font = "text";
        portrait.small_font = "small";
        portrait.button_font = "button";
        portrait.big_font = "big";
        portrait.title_font = "title";
        v.push_back(portrait);

        // Landscape keeps portrait's fonts and its bar and file-list sizes, and changes only the
        // screen-dependent fields.
        Variant landscape = portrait;
        landscape.id = "landscape";
        landscape.width = 320;
        landscape.height = 188;
        landscape.marking_height = 148;
        landscape.big = 113;
        landscape.confirm = 73;
        landscape.nudge = 48;
        landscape.side_by_side = true;
        landscape.card_margin = 28;
        landscape.card_padding = 10;
        v.push_back(landscape);

        // Square copies landscape rather than portrait, so it keeps side_by_side and landscape's
        // button sizes and marking height. Only the width (240 × 188) and the card margin differ.
        Variant square = landscape;
        square.id = "square";
        square.width = 240;
        square.card_margin = 10;
        v.push_back(square);

        // Besides the device, phone240 is 2 lower than portrait (266) and has a thinner bar with a
        // 3 inset.
        Variant phone240 = portrait;
        phone240.id = "phone240";
        phone240.device = 'S';
        phone240.height = 266;
        phone240.marking_height = 236;
        phone240.bar_height = 20;
        phone240.bar_inset = 3;
        phone240.groove = 4;
        phone240.title_height = 22;
        phone240.row_height = 32;
        phone240.icon_width = 34;
        phone240.scroll_width = 6;
        phone240.thumb_length = 28;
        phone240.card_margin = 8;
        phone240.card_padding = 12;
        v.push_back(phone240);

        // phone176 inherits phone240's device, bar and scroll sizes, and lowers bar_margin from
        // its default 8 to 6.
        Variant phone176 = phone240;
        phone176.id = "phone176";
        phone176.width = 176;
        phone176.height = 180;
        phone176.marking_height = 154;
        phone176.bar_margin = 6;
        phone176.title_height = 20;
        phone176.row_height = 28;
        phone176.icon_width = 30;
        phone176.big = 97;
        phone176.confirm = 73;
        phone176.nudge = 40;
        phone176.card_margin = 4;
        phone176.card_padding = 8;
        phone176.text_font = "small";
        phone176.button_font = "small_bold";
        phone176.big_font = "big_small";
        phone176.title_font = "small_bold";
        v.push_back(phone176);

        // Today's phones: tall portrait screens of about 1 : 2 (360 x 660,
        // 360 x 720, 360 x 780 at scale 2 or 3; the top and bottom bars take
        // 26 each) and their landscape twins, 308 high.
        // 60 apart: a stage's panel (48 less than the work area) must not fit
        // the next smaller variant's work area, or the loader would take it.
        for (int screen_height : { 660, 720, 780 }) {
            Variant tall = portrait;
            tall.id = "tall" + std::to_string(screen_height);
            tall.width = 360;
            // The two 26-high bars are removed: 660, 720 and 780 give work areas 608, 668 and 728,
            // and marking heights 560, 620 and 680. tall720's 620 is thus taller than tall660's
            // 608 work area.
            tall.height = screen_height - 52;
            tall.marking_height = tall.height - 48;
            tall.bar_height = 44;
            tall.bar_margin = 12;
            tall.row_height = 48;
            tall.icon_width = 44;
            tall.thumb_length = 48;
            tall.big = 201;
            tall.confirm = 121;
            tall.nudge = 64;
            tall.card_margin = 24;
            tall.card_padding = 16;
            v.push_back(tall);

            Variant wide = landscape;
            wide.id = "wide" + std::to_string(screen_height);
            // Each landscape twin's width is the tall screen's height: 660, 720 or 780.
            wide.width = screen_height;
            wide.height = 308;
            wide.marking_height = 264;
            wide.bar_height = 44;
            wide.bar_margin = 12;
            wide.row_height = 44;
            wide.icon_width = 44;
            wide.big = 161;
            wide.confirm = 105;
            wide.nudge = 64;
            // The margins are 130, 160 and 190, which leaves a card 400 wide in every wide variant
            // (660 − 2 × 130 = 400).
            wide.card_margin = (screen_height - 400) / 2;
            wide.card_padding = 14;
            v.push_back(wide);
        }
        return v;
    }();
    return all;
}

const std::vector<ScreenSize>& screen_sizes()
{
    // There are ten sizes, one per distinct screen. phone240 shares 240 × 320 with portrait, so it
    // has no entry of its own.
    static const std::vector<ScreenSize> sizes = { { 240, 320 }, { 320, 240 }, { 240, 240 }, { 176, 220 },
        { 360, 660 }, { 360, 720 }, { 360, 780 }, { 660, 360 }, { 720, 360 }, { 780, 360 } };
    return sizes;
}

}
