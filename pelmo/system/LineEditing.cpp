/*
 * Keeps a single-line field's text with an anchor and a caret, both UTF-16 offsets that
 * boundary_at_or_before moves off the middle of a surrogate pair. Edits go through
 * replace_selection, which leaves both ends after the inserted text. type first passes input
 * through whole_characters, which holds a trailing high surrogate in m_pending_high until the next
 * call; set_text, set_selection, move_caret and both erases clear it.
 */
#include "pelmo/system/LineEditing.h"

#include <algorithm>

namespace pelmo {

namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}

bool LineEditing::is_space(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string LineEditing::one_line(std::u16string_view text)
{
    std::u16string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A pair is copied whole; a high half with no low half after it falls through and is
        // dropped.
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            line += c;
            line += text[++i];
        } else if (c >= 32 && c != 0x7F && !is_high_surrogate(c) && !is_low_surrogate(c)) {
            line += c;
        }
    }
    return line;
}

bool LineEditing::is_boundary(size_t at) const
{
    // 0 and the end are always boundaries; otherwise only a low half right after a high half marks
    // the middle of a pair.
    return at == 0 || at >= m_text.size()
        || !(is_low_surrogate(m_text[at]) && is_high_surrogate(m_text[at - 1]));
}

size_t LineEditing::boundary_at_or_before(size_t at) const
{
    at = std::min(at, m_text.size());
    // Inside a pair one step back reaches the high half: in "a" plus a pair, 2 becomes 1.
    return is_boundary(at) ? at : at - 1;
}

std::u16string_view LineEditing::selected_text() const
{
    return std::u16string_view(m_text).substr(selection_start(), selection_end() - selection_start());
}

bool LineEditing::set_text(std::u16string_view text)
{
    const bool changed = text != m_text;
    m_text = text;
    m_anchor = m_caret = m_text.size();
    m_pending_high = 0;
    return changed;
}

void LineEditing::set_selection(size_t anchor, size_t caret)
{
    m_anchor = boundary_at_or_before(anchor);
    m_caret = boundary_at_or_before(caret);
    m_pending_high = 0;
}

void LineEditing::move_caret(size_t to, bool extend)
{
    m_caret = boundary_at_or_before(to);
    if (!extend)
        m_anchor = m_caret;
    m_pending_high = 0;
}

bool LineEditing::replace_selection(std::u16string_view insert)
{
    const size_t start = selection_start();
    const size_t end = selection_end();
    // Compared before the replace, because selected_text views m_text, which the replace changes.
    const bool changed = selected_text() != insert;
    m_text.replace(start, end - start, insert);
    // m_pending_high is kept, so a high half that type holds back survives this replacement.
    m_anchor = m_caret = start + insert.size();
    return changed;
}

std::u16string LineEditing::whole_characters(std::u16string_view typed)
{
    std::u16string whole;
    for (char16_t c : typed) {
        if (m_pending_high && is_low_surrogate(c)) {
            whole += m_pending_high;
            whole += c;
            m_pending_high = 0;
            continue;
        }
        // Any other unit ends the wait and drops the held half; a low half with no held partner is
        // dropped as well.
        m_pending_high = 0;
        if (is_high_surrogate(c))
            m_pending_high = c;
        else if (!is_low_surrogate(c))
            whole += c;
    }
    return whole;
}

bool LineEditing::type(std::u16string_view typed)
{
    std::u16string whole = whole_characters(typed);
    if (whole.empty())
        return false;
    return replace_selection(whole);
}

bool LineEditing::erase_before()
{
    m_pending_high = 0;
    // The selection widens by a whole character: in "a" plus a pair, caret 3 goes to 1, so the
    // pair is erased together.
    if (!has_selection())
        m_caret = previous_character(m_caret);
    return replace_selection(u"");
}

bool LineEditing::erase_after()
{
    m_pending_high = 0;
    if (!has_selection())
        m_caret = next_character(m_caret);
    return replace_selection(u"");
}

size_t LineEditing::previous_character(size_t at) const
{
    at = boundary_at_or_before(at);
    if (at == 0)
        return 0;
    return boundary_at_or_before(at - 1);
}

size_t LineEditing::next_character(size_t at) const
{
    at = boundary_at_or_before(at);
    if (at >= m_text.size())
        return m_text.size();
    return is_boundary(at + 1) ? at + 1 : at + 2;
}

size_t LineEditing::previous_word() const
{
    // From the character before the caret: back over white space, then
    // over the word, to the character after the white space before it.
    if (m_caret == 0)
        return 0;
    size_t i = previous_character(m_caret);
    while (i > 0 && is_space(m_text[i]))
        i = previous_character(i);
    while (i > 0 && !is_space(m_text[i]))
        i = previous_character(i);
    // The scan stops at 0 or on white space; stopping on white space means the word starts one
    // character after it.
    if (is_space(m_text[i]))
        i = next_character(i);
    return i;
}

size_t LineEditing::next_word() const
{
    const size_t n = m_text.size();
    // In "ab cd" from 0: one character to 1, over "b" to 2, over the space to 3.
    size_t i = next_character(m_caret);
    while (i < n && !is_space(m_text[i]))
        ++i;
    while (i < n && is_space(m_text[i]))
        ++i;
    return i;
}

std::pair<size_t, size_t> LineEditing::word_at(size_t at) const
{
    const size_t n = m_text.size();
    size_t start = boundary_at_or_before(at);
    size_t end = start;
    while (end < n && !is_space(m_text[end]))
        ++end;
    while (end < n && is_space(m_text[end]))
        ++end;
    // From white space right after a word, the range still takes that word: in "ab cd", 2 gives
    // [0, 3).
    while (start > 0 && !is_space(m_text[start - 1]))
        --start;
    return { start, end };
}

}
