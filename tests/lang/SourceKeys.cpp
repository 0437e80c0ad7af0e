/*
 * Finds the language keys used in C++ sources. without_comments blanks comments but leaves string
 * and character literals and every line break, so offsets and line numbers still match the file.
 * scan_source then runs two patterns over that text: literal first arguments of translate and text
 * calls become translated keys with their place, and every u"..." literal becomes a mentioned
 * string. scan_folders feeds every .h and .cpp file under the given folders into one shared
 * SourceKeys.
 */
#include "SourceKeys.h"

#include "pelmo/system/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

namespace lang_check {

std::string without_comments(const std::string& s)
{
    // The copy keeps the input's length and only turns characters into blanks, so every offset and
    // line in out is the same as in s.
    std::string out = s;
    enum class State { Code, Line, Block, String, Char } state = State::Code;
    for (size_t i = 0; i < s.size(); ++i) {
        // At the end next is '\0', so a final '/' starts nothing.
        const char c = s[i], next = i + 1 < s.size() ? s[i + 1] : '\0';
        switch (state) {
        case State::Code:
            if (c == '/' && next == '/') {
                state = State::Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = State::Block;
                out[i] = ' ';
            } else if (c == '"') {
                state = State::String;
            } else if (c == '\'') {
                state = State::Char;
            }
            break;
        case State::Line:
            // The line break ends the comment and is kept, so line counts stay right.
            if (c == '\n')
                state = State::Code;
            else
                out[i] = ' ';
            break;
        case State::Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = State::Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case State::String:
        case State::Char:
            // A backslash skips the character after it, so in "a\"b" the escaped quote does not
            // end the literal.
            if (c == '\\')
                ++i;
            else if ((state == State::String && c == '"') || (state == State::Char && c == '\''))
                state = State::Code;
            break;
        }
    }
    return out;
}

namespace {

// The text of a literal's inside, with the escapes keys may use.
std::u16string literal_text(const std::string& inside)
{
    std::string plain;
    for (size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '\\' && i + 1 < inside.size()) {
            char e = inside[++i];
            plain += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            plain += inside[i];
        }
    }
    return pelmo::from_utf8(plain);
}

int line_at(const std::string& text, size_t offset)
{
    // Lines count from 1: an offset on the first line gives 1, and each line break before the
    // offset adds one.
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

}

void scan_source(const std::string& source, const std::string& file_name, SourceKeys& keys)
{
    const std::string code = without_comments(source);
    // Both patterns are static, so they are compiled once. Group 1 is the literal's body, which
    // may hold escaped quotes.
    static const std::regex call(R"re(\b(?:translate|text)\s*\(\s*u"((?:[^"\\]|\\.)*)")re");
    static const std::regex literal(R"re(\bu"((?:[^"\\]|\\.)*)")re");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::u16string key = literal_text((*it)[1].str());
        // emplace keeps the first place found; later uses of the same key do not replace it.
        keys.translated.emplace(key, file_name + ":" + std::to_string(line_at(code, size_t(it->position()))));
    }
    for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator();
         ++it)
        keys.mentioned.insert(literal_text((*it)[1].str()));
}

SourceKeys scan_folders(const std::filesystem::path& root, const std::vector<std::string>& folders)
{
    SourceKeys keys;
    for (const std::string& folder : folders) {
        if (!std::filesystem::exists(root / folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
            // The place names the file relative to root, such as "app/file.cpp:12".
            scan_source(text, std::filesystem::relative(entry.path(), root).string(), keys);
        }
    }
    return keys;
}

}
