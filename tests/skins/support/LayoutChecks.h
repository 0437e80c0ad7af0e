#pragma once
// The checks a skin must pass on one screen of one device edition:
// every form and control the program looks up is there with every
// property its control needs; every control lies inside its form, panel
// or card, drawn controls do not overlap unless they never show together;
// every text fits its control in every language (or is cut by design);
// every text stands out from what lies under it (contrast >= 4.5:1).
//
// Run in a process of its own: the device edition is fixed at first use,
// and a missing control ends the process through the fatal report.

#include <cstdint>
#include <string>
#include <vector>

namespace skin_check {

struct Screen {
    int width, height;
    bool smartphone;
    int scale; // the scale the skin must choose
};

std::vector<std::string> check_screen(const Screen& screen);

// WCAG 2 contrast ratio of two colours (0xRRGGBB).
double contrast(uint32_t a, uint32_t b);

}
