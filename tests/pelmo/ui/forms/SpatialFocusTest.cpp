// The arrow keys' neighbour, on rectangles laid out as the save stage lays
// out its controls: the pure rule, case by case.

#include "pelmo/ui/SpatialFocus.h"

#include <gtest/gtest.h>

using namespace pelmo;
using platform::Rect;

namespace {

// Two boxes sharing a row, three full-width buttons below (portrait).
const std::vector<Rect> portrait = {
    { 8, 60, 117, 100 }, // 0 Listen
    { 123, 60, 232, 100 }, // 1 Fade out
    { 8, 130, 232, 170 }, // 2 Save
    { 8, 176, 232, 216 }, // 3 Assign
    { 8, 222, 232, 262 }, // 4 Exit
};

// A column at the right, one box at the bottom left beside the last.
const std::vector<Rect> landscape = {
    { 136, 10, 312, 50 }, // 0 Listen
    { 136, 56, 312, 96 }, // 1 Save
    { 136, 102, 312, 142 }, // 2 Assign
    { 136, 148, 312, 188 }, // 3 Exit
    { 8, 148, 128, 188 }, // 4 Fade out
};

struct Case {
    const char* name;
    const std::vector<Rect>* layout;
    int from;
    FocusDirection direction;
    int expected; // -1: nothing lies that way
};

}

TEST(SpatialFocus, TheNeighbourIsTheNearestInTheDirectionAsLaidOut)
{
    const Case cases[] = {
        { "beside, to the right", &portrait, 0, FocusDirection::Right, 1 },
        { "beside, to the left", &portrait, 1, FocusDirection::Left, 0 },
        { "down from either half of a row", &portrait, 1, FocusDirection::Down, 2 },
        { "down from the left half", &portrait, 0, FocusDirection::Down, 2 },
        { "down the column", &portrait, 2, FocusDirection::Down, 3 },
        { "the bottom: nothing below", &portrait, 4, FocusDirection::Down, -1 },
        { "up to a row: a tie goes to the earlier", &portrait, 2, FocusDirection::Up, 0 },
        { "the top: nothing above", &portrait, 0, FocusDirection::Up, -1 },
        { "nothing beside a full-width button", &portrait, 3, FocusDirection::Left, -1 },
        { "down the right column", &landscape, 0, FocusDirection::Down, 1 },
        { "left from the column to the box", &landscape, 3, FocusDirection::Left, 4 },
        { "right from the box to its row", &landscape, 4, FocusDirection::Right, 3 },
        { "up from the box: the nearest above", &landscape, 4, FocusDirection::Up, 2 },
        { "left from the top: the box lies lower, farther", &landscape, 0, FocusDirection::Left, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> others = *c.layout;
        const Rect from = others[size_t(c.from)];
        others[size_t(c.from)] = {}; // the focused one is no candidate
        EXPECT_EQ(spatial_neighbour(others, from, c.direction), c.expected);
    }
}

TEST(SpatialFocus, ControlsWithoutAreaAreNeitherStartNorGoal)
{
    const std::vector<Rect> rects = { { 0, 0, 0, 0 }, { 0, 50, 100, 90 } };
    EXPECT_EQ(spatial_neighbour(rects, { 0, 0, 100, 40 }, FocusDirection::Down), 1);
    EXPECT_EQ(spatial_neighbour(rects, { 0, 0, 0, 0 }, FocusDirection::Down), -1);
    EXPECT_EQ(spatial_neighbour({ Rect {} }, { 0, 0, 100, 40 }, FocusDirection::Down), -1);
}
