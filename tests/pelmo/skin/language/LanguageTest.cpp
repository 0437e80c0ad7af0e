// The language file grammar, its two encodings, and the string table.

#include "pelmo/skin/StringTable.h"
#include "pelmo/skin/common/SkinFixture.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

using pelmo::LanguageEntries;
using pelmo::StringTable;
using namespace skin_test;

namespace {

// Each UTF-16 unit is written low byte first, so u"K" with the mark gives FF FE 4B 00.
std::vector<uint8_t> utf16le(const std::u16string& text, bool mark)
{
    std::vector<uint8_t> bytes;
    if (mark) {
        bytes.push_back(0xFF);
        bytes.push_back(0xFE);
    }
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

}

TEST(LanguageFile, Grammar)
{
    // Each case's name is printed on failure, so a broken rule shows up by name rather than by
    // position in the table.
    struct Case {
        const char* name;
        const char16_t* text;
        LanguageEntries expected;
    } cases[] = {
        { "equals keeps leading blanks", u"Title=  Hello\n", { { u"Title", u"  Hello" } } },
        { "blank separator is skipped", u"Title  Hello\n", { { u"Title", u"Hello" } } },
        { "equals at line end is empty", u"Empty=\nNext x\n", { { u"Empty", u"" }, { u"Next", u"x" } } },
        { "lone key takes the next line", u"Lone\nwhole next line\nK v",
            { { u"Lone", u"whole next line" }, { u"K", u"v" } } },
        { "comment line", u"// Title Hello\nKey Value\n", { { u"Key", u"Value" } } },
        { "comment glued to text", u"//x y\n", {} },
        { "text may start with slashes", u"Url //server/share\n", { { u"Url", u"//server/share" } } },
        { "trailing blanks stay", u"Key Value  \t\r\n", { { u"Key", u"Value  \t" } } },
        { "later key wins", u"K one\nK two\n", { { u"K", u"two" } } },
        { "case makes two keys", u"key a\nKey b\n", { { u"key", u"a" }, { u"Key", u"b" } } },
        { "no escapes", u"K a\\nb\n", { { u"K", u"a\\nb" } } },
        { "CR alone ends a text", u"A 1\rB 2", { { u"A", u"1" }, { u"B", u"2" } } },
        { "tabs separate", u"\tA\t\t1\n", { { u"A", u"1" } } },
        { "only the last equals goes", u"A== b\n", { { u"A=", u" b" } } },
        { "equals inside a token is no separator", u"A==b\n", { { u"A==b", u"" } } },
        { "equals inside a key stays", u"a=b c\n", { { u"a=b", u"c" } } },
        { "lone equals has no key", u"= x\nK v\n", { { u"K", u"v" } } },
        { "single slash is a key", u"/ v\n", { { u"/", u"v" } } },
        { "ideographic space separates", u"K\u3000v\n", { { u"K", u"v" } } },
        { "key at end of file", u"K", { { u"K", u"" } } },
        { "empty file", u"", {} },
    };
    // Together the cases fix these rules: a line whose first token starts with "//" is dropped,
    // and a trailing '=' on the key is removed with the blanks after it kept. A lone key takes the
    // whole next line, and the last duplicate key wins.
    for (const Case& c : cases)
        EXPECT_EQ(pelmo::parse_language_text(c.text), c.expected) << c.name;
}

TEST(LanguageFile, Encodings)
{
    // Greek and CJK characters cannot survive a byte-per-character decode, so they reveal which
    // encoding was chosen.
    const std::u16string text = u"Greek \u03A9\u03C9\nCJK \u4E2D\u6587\n";
    // UTF-16LE with the mark decodes exactly.
    EXPECT_EQ(pelmo::decode_language_text(utf16le(text, true)), text);
    // The same bytes without the mark are ANSI: no Greek comes out.
    std::u16string ansi = pelmo::decode_language_text(utf16le(text, false));
    // Read as ANSI, every byte becomes its own character, so the Greek omega cannot be rebuilt
    // from its two bytes.
    EXPECT_EQ(ansi.find(u'\u03A9'), std::u16string::npos);
    EXPECT_NE(ansi, text);
    // UTF-8 bytes are the ANSI code page's way to carry these characters.
    std::string utf8 = pelmo::to_utf8(text);
    EXPECT_EQ(pelmo::decode_language_text(std::vector<uint8_t>(utf8.begin(), utf8.end())), text);
    // An odd length is ANSI even after FF FE.
    std::vector<uint8_t> odd = { 0xFF, 0xFE, 'K', ' ', 'v' };
    auto odd_entries = pelmo::parse_language_text(pelmo::decode_language_text(odd));
    EXPECT_EQ(odd_entries.count(u"K"), 0u);
    // A lone FF byte is too short for a mark and decodes exactly as the ANSI conversion of that
    // byte.
    EXPECT_EQ(pelmo::decode_language_text(std::vector<uint8_t> { 0xFF }), pelmo::to_wide("\xFF"));
}

TEST(StringTable, LoadsFilesAndKeepsTheirPath)
{
    auto path = work_dir() / "German.lng";
    write_bytes(path,
        utf16le(u"// Deutsch\nBad_name Falscher Name \u00C4\nCan't_make_ringtone Geht nicht\n", true));
    // The comment line is not an entry, so only the two keyed lines are counted.
    StringTable table(device(path));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.lookup(u"Bad_name", u"-"), u"Falscher Name \u00C4");
    EXPECT_EQ(table.lookup(u"Can't_make_ringtone", u"-"), u"Geht nicht");
    // Lookup is case sensitive: a key differing only in case returns the fallback.
    EXPECT_EQ(table.lookup(u"bad_name", u"-"), u"-");
    EXPECT_EQ(table.source_path(), device(path));

    // A missing file gives an empty table from the constructor but no value from load. The empty
    // file below does load, which separates a missing file from an empty one.
    StringTable missing(device(work_dir() / "missing.lng"));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_FALSE(StringTable::load(device(work_dir() / "missing.lng")).has_value());

    write_text(work_dir() / "empty.lng", "");
    auto empty = StringTable::load(device(work_dir() / "empty.lng"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->size(), 0u);
}
