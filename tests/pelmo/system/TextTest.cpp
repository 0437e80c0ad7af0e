/*
 * Checks the text conversions: narrow-to-wide decoding that falls back to Windows-1252 when the
 * bytes are not valid UTF-8, replacement characters for invalid input at OS boundaries, and case
 * mapping beyond ASCII.
 */
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

using namespace pelmo;

TEST(Text, AnsiCodePageIsUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(to_wide("caf\xc3\xa9"), u"caf\u00e9");
    EXPECT_EQ(to_wide("caf\xe9"), u"caf\u00e9");
    EXPECT_EQ(to_wide("\x80 \x93quote\x94"), u"\u20ac \u201cquote\u201d");
    EXPECT_EQ(to_wide("\xf0\x9f\x8e\xb5"), u"\U0001F3B5");
    EXPECT_EQ(to_narrow(u"\u00e9\U0001F3B5"), "\xc3\xa9\xf0\x9f\x8e\xb5");
}

TEST(Text, InvalidUtf8IsReplacedAtOsBoundaries)
{
    EXPECT_EQ(from_utf8("a\xc0\xafz"), u"a\ufffd\ufffdz"); // overlong '/'
    EXPECT_EQ(from_utf8("\xed\xa0\x80"), u"\ufffd\ufffd\ufffd"); // surrogate
    EXPECT_EQ(to_utf8(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");
}

TEST(Text, CaseFolding)
{
    std::u16string text = u"Ab\u00c9\u00df\u0416\u0141x";
    to_lower(text);
    EXPECT_EQ(text, u"ab\u00e9\u00df\u0436\u0142x");
    std::u16string upper = u"ab\u00e9\u00ff\u0436";
    to_upper(upper);
    // to_upper maps beyond Latin-1 where it must: U+00FF becomes U+0178.
    EXPECT_EQ(upper, u"AB\u00c9\u0178\u0416");
    EXPECT_TRUE(equals_ignoring_case(u"SmartPhone", u"smartphone"));
    // A trailing space makes the strings differ; only letter case is ignored.
    EXPECT_FALSE(equals_ignoring_case(u"smartphone ", u"smartphone"));
}
