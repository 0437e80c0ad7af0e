#pragma once
// The editing model of a single-line text field: the text, the caret and the
// selection, movement by character and by word, replacing the selection, and
// the filter a pasted text goes through. The two views of a field (the edit
// control the framework draws and the platform's edit window) keep one each
// and map their keys, pen and menu onto it; drawing, scrolling, the clipboard
// and change notices stay in the views.
//
// Positions are UTF-16 offsets from 0 to the text's length, but a character
// is a code point: the caret never stands inside a surrogate pair, moving or
// deleting one character steps over a whole pair, and a position given from
// outside is moved off the middle of a pair. Pure logic, any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pelmo {

class LineEditing {
public:
    const std::u16string& text() const { return m_text; }
    size_t anchor() const { return m_anchor; }
    size_t caret() const { return m_caret; }
    // The selection as [start, end), start <= end; empty when anchor == caret.
    size_t selection_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    size_t selection_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    std::pair<size_t, size_t> selection() const { return { selection_start(), selection_end() }; }
    bool has_selection() const { return m_anchor != m_caret; }
    std::u16string_view selected_text() const;

    // Replaces the text; the caret (and anchor) at its end. True when the
    // text changed.
    bool set_text(std::u16string_view text);
    // Both ends clamped to the text and moved off the middle of a pair.
    void set_selection(size_t anchor, size_t caret);
    // The caret to `to`; without `extend` the anchor follows it.
    void move_caret(size_t to, bool extend);
    void select_all() { set_selection(0, m_text.size()); }

    // Replaces the selection by `insert`; the caret after the insertion.
    // True when the text changed.
    bool replace_selection(std::u16string_view insert);
    // Typed text replaces the selection, a character at a time as keyboards
    // deliver it: a high surrogate at the end waits for the low half the next
    // call brings, and a half that finds no partner is dropped, so the text
    // never holds half a pair. True when the text changed.
    bool type(std::u16string_view typed);
    // Backspace and Delete: an empty selection first widens by the character
    // before (after) the caret; then the selection is deleted.
    bool erase_before();
    bool erase_after();

    // The position one character before or after `at`.
    size_t previous_character(size_t at) const;
    size_t next_character(size_t at) const;
    // Ctrl+Left from the caret: back over white space, then back over other
    // characters; a word never starts on white space, and from position 1
    // the caret goes to 0 only over a character that is no white space.
    size_t previous_word() const;
    // Ctrl+Right from the caret: one character on, over other characters to
    // the next white space, then over white space to the next word.
    size_t next_word() const;
    // The word around `at` with the white space after it (a double tap).
    std::pair<size_t, size_t> word_at(size_t at) const;
    // Whether `at` lies between two characters (not inside a pair).
    bool is_boundary(size_t at) const;

    // White space as the platform classifies it.
    static bool is_space(char16_t c);
    // A pasted text as one line: control characters (line breaks among
    // them) and unpaired surrogates are dropped.
    static std::u16string one_line(std::u16string_view text);

private:
    size_t boundary_at_or_before(size_t at) const;
    std::u16string whole_characters(std::u16string_view typed);

    std::u16string m_text;
    size_t m_anchor { 0 };
    size_t m_caret { 0 };
    char16_t m_pending_high { 0 }; // a typed high surrogate awaiting its low half
};

}
