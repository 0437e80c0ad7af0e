#include "pelmo/ui/LabelTextLayout.h"

namespace pelmo {

namespace {

constexpr char16_t zero_width_space = u'\u200B';
constexpr std::u16string_view line_break_marker = u"\\n";

class LineBreaker {
public:
    LineBreaker(std::u16string_view text, int inner_width, const TextWidth& width_of)
        : m_text(text)
        , m_inner_width(inner_width)
        , m_width_of(width_of)
    {
    }

    // The line that ends at `index` is too wide: break it at the last
    // blank, when there is one after the line's start.
    void try_break(size_t index)
    {
        if (m_candidate != m_start && m_width_of(m_text.substr(m_start, index - m_start)) > m_inner_width) {
            m_lines.emplace_back(m_text.substr(m_start, m_candidate - m_start));
            m_start = m_candidate + 1;
            m_candidate = m_start;
        }
    }

    // A line must end at `index`. A line too wide is first broken at its
    // last blank, so that the text after that blank is kept as a line of
    // its own rather than lost.
    void forced_break(size_t index)
    {
        try_break(index);
        m_lines.emplace_back(m_text.substr(m_start, index - m_start));
        m_start = index + 1;
        m_candidate = m_start;
    }

    void set_candidate(size_t index) { m_candidate = index; }
    void restart_at(size_t index)
    {
        m_start = index;
        m_candidate = index;
    }

    std::vector<std::u16string> take_lines() { return std::move(m_lines); }

private:
    std::u16string_view m_text;
    int m_inner_width;
    const TextWidth& m_width_of;
    size_t m_start { 0 };
    size_t m_candidate { 0 };
    std::vector<std::u16string> m_lines;
};

}

std::vector<std::u16string> layout_label_text(std::u16string_view text, bool wrap, int inner_width,
    const TextWidth& width_of)
{
    if (!wrap)
        return { std::u16string(text) };

    LineBreaker breaker(text, inner_width, width_of);
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\n') {
            breaker.forced_break(i);
        } else if (c < 33 || c == zero_width_space) {
            breaker.try_break(i);
            breaker.set_candidate(i);
        } else if (text.substr(i, line_break_marker.size()) == line_break_marker) {
            breaker.forced_break(i);
            i += line_break_marker.size();
            breaker.restart_at(i);
            continue;
        }
        ++i;
    }
    breaker.try_break(text.size());
    breaker.forced_break(text.size());
    return breaker.take_lines();
}

}
