#pragma once
// The language keys the program's sources use.
//
// How keys are found: each source file is read with its comments blanked
// out (a small lexer that knows //, /* */, string and character literals,
// so a "//" inside a string is not a comment). Then:
//  - a *translated key* is the literal first argument of a call of
//    `translate` or `text` (the language look-ups of the skin facade and of
//    controls), written u"key"; white space and line breaks may stand
//    between the name, the parenthesis and the literal, and the call may be
//    qualified (properties.translate, m_skin->translate, text(...)). Calls
//    whose first argument is no literal (a key passed in a variable) are
//    not seen here;
//  - a *mentioned string* is any u"..." literal, which is how a key passed
//    through a variable (a panel's text key, a menu item table) shows up.
// Translated keys must be in every language file; a language key that is
// neither translated, mentioned nor named by a skin is unused.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lang_check {

struct SourceKeys {
    std::map<std::u16string, std::string> translated; // key -> first place (file:line)
    std::set<std::u16string> mentioned;
};

// Comments replaced by blanks (line breaks kept, so lines still count).
std::string without_comments(const std::string& source);

void scan_source(const std::string& source, const std::string& file_name, SourceKeys& keys);

// Every .h and .cpp file under the given folders.
SourceKeys scan_folders(const std::filesystem::path& root, const std::vector<std::string>& folders);

}
