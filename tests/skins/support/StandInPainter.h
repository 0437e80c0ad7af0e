#pragma once
// Paints a skin form model as the controls are specified to paint
// themselves, with stand-in content (list rows, label texts, states), so
// that a skin can be looked at and measured before the program itself
// draws it.

#include "skins/support/SkinModel.h"

#include "pelmo/platform/draw/Bitmap.h"

#include <set>
#include <string>
#include <vector>

namespace skin_check {

struct ListRow {
    int kind; // 1 up, 2 folder, 4 audio file
    std::u16string name;
};

struct StandIn {
    // FormMain: the panel shown (by its name) and the position bar.
    std::u16string panel;
    bool position_bar { false };
    double from { 0 }, to { 0 };
    // Texts the program sets, by control name.
    std::map<std::u16string, std::u16string> texts;
    std::vector<ListRow> rows;
    int selected_row { 0 };
    double progress { 0 };
    std::set<std::u16string> pressed, focused, disabled;
    bool checked { false };
    // Leave texts out (to measure what lies under them).
    bool without_text { false };
};

void paint_form(pelmo::platform::Bitmap& target, const Form& form, const StandIn& content);

// The order in which a container paints its children: ascending z-order;
// among equal z-orders a later control lies below an earlier one.
std::vector<const Control*> paint_order(const std::vector<Control>& children);

// The text box of a label or button (its rectangle less its insets).
Rect text_box(const Control& c);

}
