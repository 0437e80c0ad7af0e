#include "app/browser/TypeAhead.h"
#include "app/browser/WrappedName.h"

#include <gtest/gtest.h>

using namespace tonaro;

namespace {

// Every character is 7 pixels wide.
int seven_each(std::u16string_view text) { return static_cast<int>(text.size()) * 7; }

}

TEST(TypeAhead, LettersLeadToTheNextRowThatBeginsWithThem)
{
    const std::vector<std::u16string> rows { u"", u"Alpha", u"beta.wav", u"Bravo.mp3", u"charlie.ogg",
        u"bz.wav" };
    const struct {
        int current;
        std::u16string typed;
        int row;
    } cases[] = {
        { 0, u"b", 2 }, // letter case ignored
        { 2, u"b", 3 }, // the same letter again moves on
        { 3, u"bb", 5 }, // ... also typed twice in one go
        { 5, u"b", 2 }, // round past the end
        { 2, u"br", 3 }, // a longer prefix
        { 3, u"bra", 3 }, // may stay where it is
        { 0, u"C", 4 },
        { 1, u"x", -1 }, // nothing begins so
        { -1, u"a", 1 }, // nothing selected yet
        { 1, u"", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()) + " from " + std::to_string(c.current));
        EXPECT_EQ(type_ahead_row(rows, c.current, c.typed), c.row);
    }
    EXPECT_EQ(type_ahead_row({}, 0, u"a"), -1);
}

TEST(WrappedName, ANameTooWideIsBrokenOverTheLinesAndEndsReadable)
{
    const struct {
        std::u16string name;
        int width, lines;
        std::vector<std::u16string> expected;
    } cases[] = {
        { u"short.mp3", 70, 2, { u"short.mp3" } },
        // Broken after a space or a dot in the line's second half.
        { u"Happy days song.mp3", 70, 3, { u"Happy ", u"days song.", u"mp3" } },
        { u"abcdefghijklmnop.mp3", 70, 3, { u"abcdefghij", u"klmnop.mp3" } },
        // More than the lines hold: the last shows the end after "…".
        { u"Happy days song.mp3", 70, 2, { u"Happy ", u"\u2026 song.mp3" } },
        { u"abcdefghijklmnopqrstuvwxyz.mp3", 70, 2, { u"abcdefghij", u"\u2026vwxyz.mp3" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + " in " + std::to_string(c.lines));
        const std::vector<std::u16string> lines = wrap_name(c.name, c.width, c.lines, seven_each);
        EXPECT_EQ(lines, c.expected);
        for (const std::u16string& line : lines)
            EXPECT_LE(seven_each(line), c.width);
    }
}
