// The line-editing model both edit views use: characters are code points,
// words follow the field's rules, pasted text becomes one line.

#include "pelmo/system/LineEditing.h"

#include <gtest/gtest.h>

using pelmo::LineEditing;

namespace {

// U+1F3B5 (a musical note) and U+1D11E (the G clef): outside the BMP.
const std::u16string note = u"\U0001F3B5";
// Each of these takes two UTF-16 units, so the cases below count them as 2: "Ring" + note is 6
// long.
const std::u16string clef = u"\U0001D11E";

// Builds a line with the given text and the caret moved to caret, the starting state every case
// uses.
LineEditing line_of(std::u16string_view text, size_t caret)
{
    LineEditing line;
    line.set_text(text);
    line.move_caret(caret, false);
    return line;
}

// True if a high surrogate is not followed by a low one, or a low one has no high one before it;
// ++i steps over a whole pair.
bool has_half_pair(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

}

TEST(LineEditing, BackspaceAndDeleteTakeAWholeSurrogatePair)
{
    struct Case {
        std::u16string text;
        size_t caret;
        bool backspace; // else Delete
        std::u16string expected;
        size_t expected_caret;
    };
    const Case cases[] = {
        { u"Ring" + note, 6, true, u"Ring", 4 },
        { note + clef, 4, true, note, 2 },
        { note + clef, 2, true, clef, 0 },
        { note + u"a", 0, false, u"a", 0 },
        { u"a" + note + clef, 1, false, u"a" + clef, 1 },
        { u"ab", 2, true, u"a", 1 },
        { u"ab", 0, true, u"ab", 0 },
        { u"ab", 2, false, u"ab", 2 },
    };
    for (const Case& c : cases) {
        LineEditing line = line_of(c.text, c.caret);
        // changed must be true exactly when the text differs, so Backspace at 0 and Delete at the
        // end report no change.
        bool changed = c.backspace ? line.erase_before() : line.erase_after();
        EXPECT_EQ(line.text(), c.expected) << c.caret;
        EXPECT_EQ(line.caret(), c.expected_caret) << c.caret;
        EXPECT_EQ(changed, c.expected != c.text);
        EXPECT_FALSE(has_half_pair(line.text()));
    }
}

TEST(LineEditing, TheCaretStepsOverPairsAndNeverStandsInOne)
{
    const std::u16string text = u"a" + note + u"b" + clef;
    LineEditing line = line_of(text, 0);
    std::vector<size_t> right, left;
    // From 1, next_character jumps to 3 over the note's two units, so 2 never appears; likewise 4
    // goes straight to 6 over the clef.
    for (size_t at = 0; at < text.size(); at = line.next_character(at))
        right.push_back(at);
    for (size_t at = text.size(); at > 0; at = line.previous_character(at))
        left.push_back(at);
    EXPECT_EQ(right, (std::vector<size_t> { 0, 1, 3, 4 }));
    EXPECT_EQ(left, (std::vector<size_t> { 6, 4, 3, 1 }));
    // Positions from outside (a pen, a message) are moved off a pair's middle.
    line.set_selection(2, 5);
    EXPECT_EQ(line.anchor(), 1u);
    EXPECT_EQ(line.caret(), 4u);
    EXPECT_EQ(line.selected_text(), note + u"b");
    line.move_caret(99, true);
    EXPECT_EQ(line.caret(), text.size());
    line.set_selection(0, 0);
    // Inserting the clef at 0 leaves the caret after both of its units, at 2.
    EXPECT_TRUE(line.replace_selection(clef));
    EXPECT_EQ(line.caret(), 2u);
}

TEST(LineEditing, TypedHalvesWaitForTheirPartner)
{
    LineEditing line;
    EXPECT_FALSE(line.type(note.substr(0, 1))) << "a high surrogate alone changes nothing yet";
    EXPECT_EQ(line.text(), u"");
    EXPECT_TRUE(line.type(note.substr(1, 1)));
    EXPECT_EQ(line.text(), note);
    // A half that finds no partner is dropped.
    EXPECT_TRUE(line.type(std::u16string(1, note[0]) + u"x"));
    // A lone low surrogate with nothing before it to pair with is dropped and reports no change.
    EXPECT_FALSE(line.type(std::u16string(1, clef[1])));
    EXPECT_EQ(line.text(), note + u"x");
    EXPECT_TRUE(line.type(clef));
    EXPECT_EQ(line.text(), note + u"x" + clef);
    EXPECT_FALSE(has_half_pair(line.text()));
}

TEST(LineEditing, WordsByTheFieldsRules)
{
    struct Case {
        std::u16string text;
        size_t caret;
        size_t previous, next;
    };
    const Case cases[] = {
        { u"one two three", 13, 8, 13 },
        { u"one two three", 8, 4, 13 },
        { u"one two three", 5, 4, 8 },
        { u"one two three", 3, 0, 8 },
        { u"one two three", 0, 0, 4 },
        { u"one  \ttwo", 9, 6, 9 },
        // From position 1 the caret goes to 0 only over a character that is
        // no white space; leading white space is not crossed backwards.
        { u" x", 1, 1, 2 },
        { u"  x", 3, 2, 3 },
        { u"a" + note + u" b", 5, 4, 5 },
        { u"a" + note + u" b", 3, 0, 5 },
        { note + u"b", 0, 0, 3 },
    };
    // next_word skips white space, then a word, then the white space after it: from 3 in "one two
    // three" that is the space, "two" and a space, ending at 8, while from 0 it ends at 4.
    for (const Case& c : cases) {
        LineEditing line = line_of(c.text, c.caret);
        EXPECT_EQ(line.previous_word(), c.previous) << c.caret;
        EXPECT_EQ(line.next_word(), c.next) << c.caret;
    }
    LineEditing line = line_of(u"one two  three", 0);
    EXPECT_EQ(line.word_at(5), std::make_pair(size_t(4), size_t(9))) << "the word with its white space";
    EXPECT_EQ(line.word_at(0), std::make_pair(size_t(0), size_t(4)));
    EXPECT_EQ(line.word_at(14), std::make_pair(size_t(9), size_t(14)));
    // is_space is static, so single units are tested with no line; neither half of a surrogate
    // pair counts as space.
    for (char16_t c : { u' ', u'\t', u'\n', char16_t(0xA0), char16_t(0x2003), char16_t(0x3000) })
        EXPECT_TRUE(LineEditing::is_space(c)) << int(c);
    for (char16_t c : { u'a', u'-', char16_t(0x200B), note[0], note[1] })
        EXPECT_FALSE(LineEditing::is_space(c)) << int(c);
}

TEST(LineEditing, PastedTextBecomesOneLine)
{
    // Line breaks, tabs and DEL are removed with no space put in their place, while the note's
    // pair stays whole: "one\r\ntwo" becomes "onetwo".
    EXPECT_EQ(LineEditing::one_line(u"one\r\ntwo\tthree\x7F" + note), u"onetwothree" + note);
    EXPECT_EQ(LineEditing::one_line(std::u16string(1, note[1]) + u"a" + std::u16string(1, note[0])), u"a")
        << "unpaired surrogates are dropped";
    LineEditing line = line_of(u"abc", 1);
    line.set_selection(1, 2);
    EXPECT_TRUE(line.replace_selection(LineEditing::one_line(u"X\nY")));
    EXPECT_EQ(line.text(), u"aXYc");
    // Replacing "b" (1 to 2) with "XY" puts the caret after the inserted text: 1 + 2 = 3.
    EXPECT_EQ(line.caret(), 3u);
    line.set_selection(1, 3);
    EXPECT_FALSE(line.replace_selection(u"XY")) << "the same text again is no change";
}
