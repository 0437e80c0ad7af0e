// The language files against what uses them: every key the program's
// sources translate and every text the skins name is in every language
// file, no file carries a key nothing uses, every text decodes cleanly,
// and each language's help document is installed. The finder of keys in
// the sources is tested on its own first.

#include "SourceKeys.h"

#include "pelmo/skin/LanguageFile.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/skin/SkinData.h"
#include "pelmo/skin/StringTable.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

using namespace lang_check;
namespace fs = std::filesystem;

namespace {

// A set, non-empty environment variable overrides the folder built into the test binary; an empty
// one counts as unset.
fs::path source_dir()
{
    const char* dir = std::getenv("TONARO_SOURCE_DIR");
    return dir && *dir ? dir : LANG_CHECK_SOURCE_DIR;
}

// The installed tree is looked for in a "dist" folder below the build folder, chosen the same way
// as the source folder.
fs::path dist_dir()
{
    const char* dir = std::getenv("TONARO_BUILD_DIR");
    return fs::path(dir && *dir ? dir : LANG_CHECK_BUILD_DIR) / "dist";
}

std::string narrow(std::u16string_view s) { return pelmo::to_utf8(s); }

// One .lng file: its file name for traces and sorting, its raw bytes for the encoding checks, and
// its entries as the program's reader decodes them.
struct Language {
    std::string name;
    std::vector<uint8_t> bytes;
    pelmo::LanguageEntries entries;
};

// Sorting by file name is needed because directory_iterator's order is unspecified; the tests rely
// on all.front() being the same file on every run, since it is the reference set of keys.
std::vector<Language> languages()
{
    std::vector<Language> all;
    for (const auto& entry : fs::directory_iterator(source_dir() / "lang")) {
        if (entry.path().extension() != ".lng")
            continue;
        Language l;
        l.name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        l.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The program's own reader.
        pelmo::StringTable table(pelmo::device_path(entry.path().string()));
        l.entries = table.entries();
        all.push_back(std::move(l));
    }
    std::sort(all.begin(), all.end(), [](const Language& a, const Language& b) { return a.name < b.name; });
    return all;
}

// The texts the skins name ("Text" and "CheckedText" of every form,
// control and kind): keys by the skins' convention.
std::map<std::u16string, std::string> skin_keys()
{
    using namespace pelmo::skin_layout;
    std::map<std::u16string, std::string> keys;
    // Each archive holds a member named after the archive's stem, so "default.skin" is read from
    // the archive as member "default.skin".
    for (const char* skin : { "skins/default/default.skin", "skins/settings/dialogs.skin" }) {
        const fs::path archive = dist_dir() / skin;
        auto bytes = pelmo::SkinArchive::read_member(pelmo::device_path(archive.string()),
            archive.stem().u16string() + u".skin");
        // A missing archive fails the test, but the loop goes on so the other skin is still
        // checked.
        EXPECT_TRUE(bytes) << archive;
        if (!bytes)
            continue;
        pelmo::SkinData data(*bytes);
        auto collect = [&](uint32_t node) {
            // The ranges table at NodeRanges holds two 4-byte offsets per range, so the strings
            // range starts 8 bytes times its index in; the start offset is at range and the end at
            // range + 4, and entries are stepped StringNodeSize bytes at a time.
            const size_t range = NodeRanges + 2 * 4 * size_t(pelmo::SkinRange::Strings);
            for (uint32_t e = data.node_field(node, range);
                 e + StringNodeSize <= data.node_field(node, range + 4); e += StringNodeSize) {
                // The first two bytes of a string entry are a little-endian index of its name
                // text.
                auto name = data.text_at(uint16_t(data.bytes()[e] | (data.bytes()[e + 1] << 8)));
                auto value = data.string_value(e);
                // emplace keeps the first place a key is seen, which the failure messages name.
                if (name && value && (*name == u"Text" || *name == u"CheckedText") && !value->empty())
                    keys.emplace(*value, std::string(skin) + " " + narrow(data.node_name(node)));
            }
        };
        // Each form's own strings, then those of every control below its controls root; the kinds
        // tree is walked on its own afterwards.
        data.walk_preorder(data.forms_root(), [&](uint32_t form) {
            collect(form);
            data.walk_preorder(data.node_field(form, NodeControlsRoot), collect);
        });
        data.walk_preorder(data.kinds_root(), collect);
    }
    return keys;
}

// Lines starting with '#' are comments, and a trailing CR is dropped so CRLF files give the same
// keys. A missing file yields an empty set because the first getline already fails.
std::set<std::u16string> awaiting_code()
{
    std::set<std::u16string> keys;
    std::ifstream in(source_dir() / "lang/keys-awaiting-code.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            keys.insert(pelmo::from_utf8(line));
    }
    return keys;
}

const std::vector<std::string> program_folders = { "app", "pelmo", "cli" };

// set_text and contexttext end in "text" but have a word character before it, so the \b in the
// call pattern does not match them. The escaped quote after u in the string literal keeps
// "in_a_string" from matching either pattern.
TEST(SourceKeyFinder, FindsLiteralKeysOfTranslateAndTextCalls)
{
    SourceKeys keys;
    scan_source("label.set_text(properties.translate(u\"Bad_name\"));\n"
                "auto t = m_skin->translate(\n    u\"skin_ProgramName\", u\"Tonaro\");\n"
                "text(u\"menuCut\", u\"Cut\");\n"
                "set_text(u\"not a key\"); // translate(u\"in_a_comment\")\n"
                "/* text(u\"in_a_block\") */ auto s = \"// translate(u\\\"in_a_string\\\")\";\n"
                "PanelExact exact(u\"Set_exact_start\");\n"
                "contexttext(u\"other_function\");\n",
        "sample.cpp", keys);
    std::set<std::u16string> translated;
    for (const auto& [key, place] : keys.translated)
        translated.insert(key);
    EXPECT_EQ(translated, (std::set<std::u16string> { u"Bad_name", u"skin_ProgramName", u"menuCut" }));
    EXPECT_EQ(keys.translated.at(u"skin_ProgramName"), "sample.cpp:2");
    EXPECT_TRUE(keys.mentioned.count(u"Set_exact_start"));
    // Every u"..." literal is mentioned, so the default text passed as the second argument is too.
    EXPECT_TRUE(keys.mentioned.count(u"Tonaro"));
    EXPECT_FALSE(keys.mentioned.count(u"in_a_comment"));
    EXPECT_FALSE(keys.mentioned.count(u"in_a_block"));
}

TEST(LanguageFiles, HoldEveryUsedKeyAndNoOther)
{
    const std::vector<Language> all = languages();
    ASSERT_GE(all.size(), 3u);
    const SourceKeys sources = scan_folders(source_dir(), program_folders);
    const auto skins = skin_keys();
    ASSERT_FALSE(skins.empty());
    const std::set<std::u16string> awaiting = awaiting_code();

    // insert does not overwrite, so a key both translated and named by a skin keeps the source
    // place.
    std::map<std::u16string, std::string> needed = sources.translated;
    needed.insert(skins.begin(), skins.end());
    for (const Language& l : all) {
        SCOPED_TRACE(l.name);
        for (const auto& [key, place] : needed)
            EXPECT_TRUE(l.entries.count(key)) << "lacks \"" << narrow(key) << "\", used at " << place;
        for (const auto& [key, text] : l.entries) {
            // A key counts as used when it is needed, appears as any u"..." literal, or is listed
            // as awaiting code.
            const bool used = needed.count(key) || sources.mentioned.count(key) || awaiting.count(key);
            EXPECT_TRUE(used) << "carries \"" << narrow(key) << "\", which nothing uses";
            EXPECT_FALSE(text.empty()) << "\"" << narrow(key) << "\" has an empty text";
        }
        // Same keys in every language.
        for (const auto& [key, text] : all.front().entries)
            EXPECT_TRUE(l.entries.count(key))
                << "lacks \"" << narrow(key) << "\" that " << all.front().name << " has";
    }
    // The list of keys waiting for their code only shrinks.
    for (const std::u16string& key : awaiting) {
        // An awaited key that the code now uses makes the test fail, so the list has to be trimmed
        // by hand.
        EXPECT_FALSE(sources.translated.count(key) || sources.mentioned.count(key))
            << "\"" << narrow(key)
            << "\" is used by the code now: delete its line from lang/keys-awaiting-code.txt";
        // Only the reference file is checked here; the same-keys loop above already makes every
        // other file hold the reference file's keys.
        EXPECT_TRUE(all.front().entries.count(key))
            << "\"" << narrow(key) << "\" is awaited but in no language file";
    }
}

// Both readers are exercised: one file is UTF-16LE with its byte-order
// mark, the others ANSI (one of them not valid UTF-8, so it is read as
// Windows-1252); every text decodes to what was meant.
TEST(LanguageFiles, ExerciseBothReadersAndDecodeCleanly)
{
    // A file without a byte-order mark is taken as not valid UTF-8 when decoding its bytes as
    // UTF-8 gives U+FFFD somewhere.
    bool wide = false, ansi_fallback = false;
    for (const Language& l : languages()) {
        SCOPED_TRACE(l.name);
        const bool bom = l.bytes.size() >= 2 && l.bytes[0] == 0xFF && l.bytes[1] == 0xFE;
        wide = wide || bom;
        if (!bom
            && pelmo::from_utf8(std::string(l.bytes.begin(), l.bytes.end())).find(u'\uFFFD')
                != std::u16string::npos)
            ansi_fallback = true;
        for (const auto& [key, text] : l.entries) {
            for (char16_t c : text) {
                // Rejected are the replacement character, the C1 controls U+0080 to U+009F that a
                // wrong code page would leave, and every C0 control, tab and line break included.
                EXPECT_FALSE(c == u'\uFFFD' || (c >= 0x80 && c < 0xA0) || c < 0x20)
                    << narrow(key) << " holds U+" << std::hex << int(c);
            }
        }
        // The program's name is never translated, so every language must give it unchanged.
        EXPECT_EQ(l.entries.at(u"skin_ProgramName"), u"Tonaro");
    }
    EXPECT_TRUE(wide) << "no UTF-16LE language file";
    EXPECT_TRUE(ansi_fallback) << "no ANSI language file that is read as Windows-1252";
    // The German file's umlauts come through the fallback.
    for (const Language& l : languages()) {
        if (l.name == "Deutsch.lng") {
            EXPECT_EQ(l.entries.at(u"Menu_About"), u"\u00DCber Tonaro");
        }
    }
}

TEST(LanguageFiles, AreInstalledWithTheirHelp)
{
    for (const Language& l : languages()) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(fs::exists(dist_dir() / l.name));
        // Help_link is a path relative to the dist folder; at() throws if a language lacks it.
        const std::u16string link = l.entries.at(u"Help_link");
        const fs::path help = dist_dir() / narrow(link);
        ASSERT_TRUE(fs::exists(help)) << help;
        // Every picture the page shows is there, but the screenshot slots
        // that the screenshot run fills.
        std::ifstream in(help);
        std::string html { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        // Group 1 captures the value of each img tag's src attribute.
        const std::regex image(R"re(<img[^>]*\bsrc="([^"]+)")re");
        int pictures = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), image); it != std::sregex_iterator();
             ++it) {
            const std::string src = (*it)[1].str();
            ++pictures;
            // rfind with position 0 is a starts-with test.
            if (src.rfind("screenshots/", 0) != 0) {
                EXPECT_TRUE(fs::exists(help.parent_path() / src)) << src;
            }
        }
        // The count includes the screenshot slots that are not checked for existence.
        EXPECT_GE(pictures, 4);
    }
}

}
