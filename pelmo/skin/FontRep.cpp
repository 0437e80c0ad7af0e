/*
 * Owns one platform font handle made from a FontSpec. The constructor derives the pixel height,
 * weight and face, creates the font and logs the outcome. The move operations hand the handle over
 * and null the source, so only one FontRep deletes a given handle.
 */
#include "pelmo/skin/FontRep.h"

#include <utility>

#include "pelmo/system/Log.h"

namespace pelmo {

namespace {

constexpr size_t max_face_length = 31;

// Rounds toward negative infinity: -7 / 2 gives -4, not -3.
long long floor_divide(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}

int FontRep::character_height(const FontSpec& font)
{
    // Adding 36 before dividing by 72 rounds to the nearest point. Size 9 at scale 1 gives 864 +
    // 36 = 900, and floor(900 / 72) = 12, so the height is -12.
    long long scaled = (long long)font.size * font.scale * 96 + 36;
    return int(-floor_divide(scaled, 72));
}

FontRep::FontRep(const FontSpec& font)
{
    platform::LogFont description;
    description.height = character_height(font);
    description.weight = font.bold ? 700 : 400;
    description.italic = font.italic;
    description.underline = font.underline;
    description.strike_out = false;
    // Longer face names are cut to 31 characters before reaching the platform.
    description.face = font.face.substr(0, max_face_length);
    log() << u"dpiy=" << platform::screen_dpi_y() << u" log_font.lfHeight=" << description.height << u"}\n";
    m_handle = platform::create_font(description);
    if (!m_handle)
        log() << u"ERROR: FontRep::FontRep() Failed to create font\n";
}

FontRep::~FontRep() { platform::delete_font(m_handle); }

FontRep::FontRep(FontRep&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

FontRep& FontRep::operator=(FontRep&& other) noexcept
{
    if (this != &other) {
        // The current handle is deleted before the other's is taken over.
        platform::delete_font(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

}
