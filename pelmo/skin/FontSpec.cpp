// The skin's font description: "size bold italic underline face".

#include "pelmo/skin/FontSpec.h"

#include <algorithm>
#include <climits>

#include "pelmo/skin/CharClass.h"

namespace pelmo {

namespace {

// A cursor over the description with the integer rule: white space, an
// optional sign, at least one decimal digit.
class DescriptionReader {
public:
    explicit DescriptionReader(std::u16string_view text)
        : m_text(text)
    {
    }

    void skip_space()
    {
        while (m_at < m_text.size() && is_space_class(m_text[m_at]))
            ++m_at;
    }

    enum class Integer { Read, NoDigits };
    // On NoDigits the cursor stays where it was.
    Integer read_integer(int& value)
    {
        // The start position is kept so that a failed read leaves any skipped white space and a
        // lone sign unconsumed.
        const size_t start = m_at;
        skip_space();
        bool negative = false;
        if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
            negative = m_text[m_at++] == u'-';
        if (m_at >= m_text.size() || m_text[m_at] < u'0' || m_text[m_at] > u'9') {
            m_at = start;
            return Integer::NoDigits;
        }
        long long magnitude = 0;
        while (m_at < m_text.size() && m_text[m_at] >= u'0' && m_text[m_at] <= u'9') {
            // Capping the magnitude at INT_MAX + 1 stops long digit runs from overflowing, yet
            // still lets "-2147483648" reach INT_MIN exactly.
            magnitude = std::min<long long>(magnitude * 10 + (m_text[m_at] - u'0'), 1LL + INT_MAX);
            ++m_at;
        }
        // Out-of-range numbers saturate.
        long long signed_value = negative ? -magnitude : magnitude;
        // For example, "99999999999" gives INT_MAX and "-99999999999" gives INT_MIN.
        value = int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, signed_value)));
        return Integer::Read;
    }

    std::u16string_view rest() const { return m_text.substr(m_at); }

private:
    std::u16string_view m_text;
    size_t m_at { 0 };
};

}

void apply_font_description(FontSpec& font, std::u16string_view description)
{
    DescriptionReader in(description);
    int value = 0;
    // A description without a leading integer sets size 0 and changes nothing else.
    if (in.read_integer(value) == DescriptionReader::Integer::NoDigits) {
        font.size = 0;
        return;
    }
    font.size = value;
    // A flag is set by any nonzero integer. The first missing flag ends reading, leaving that
    // flag, the later flags and the face as they were.
    for (bool* flag : { &font.bold, &font.italic, &font.underline }) {
        if (in.read_integer(value) == DescriptionReader::Integer::NoDigits)
            return;
        *flag = value != 0;
    }
    // Leading white space is dropped, and the whole remainder, inner spaces included, becomes the
    // face: "10 0 0 0 Courier New" gives "Courier New".
    in.skip_space();
    font.face = std::u16string(in.rest());
}

}
