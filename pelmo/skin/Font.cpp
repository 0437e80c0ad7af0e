/*
 * Implements Font as a handle on a reference-counted FontCacheEntry. Constructing from a spec
 * acquires the cache entry, and a newly made entry gets its FontRep built from its key. Copies add
 * a reference and destruction releases one, so the platform font is shared by every Font holding
 * that entry. Each constructor calls attach_value and the destructor calls detach_value. Drawing
 * and measuring select the entry's platform font into a device context.
 */
#include "pelmo/skin/Font.h"

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/skin/FontCache.h"

namespace pelmo {

using platform::DeviceContext;

Font::Font() { font_cache().attach_value(); }

Font::Font(const FontSpec& description)
{
    font_cache().attach_value();
    // The lambda fills a newly made entry, building the platform font from the entry's own key.
    m_entry = font_cache().acquire(description, [](FontCacheEntry& made) { made.rep = FontRep(made.key); });
}

Font::Font(const Font& other)
    : m_entry(other.m_entry)
{
    font_cache().attach_value();
    font_cache().add_reference(m_entry);
}

// A moved-from font stays a valid copy (a reference more, no less).
Font::Font(Font&& other) noexcept
    : Font(static_cast<const Font&>(other)) // NOLINT(performance-move-constructor-init)
{
}

Font& Font::operator=(const Font& other)
{
    if (this != &other) {
        // The new entry gains its reference before the old one is released, so assigning a font
        // that shares the same entry never brings its count to zero in between.
        font_cache().add_reference(other.m_entry);
        font_cache().release(m_entry);
        m_entry = other.m_entry;
    }
    return *this;
}

// Move assignment copies, so the source keeps its reference, as with the move constructor.
Font& Font::operator=(Font&& other) noexcept { return *this = static_cast<const Font&>(other); }

Font::~Font()
{
    font_cache().release(m_entry);
    m_entry = nullptr;
    font_cache().detach_value();
}

bool Font::is_created() const { return m_entry && m_entry->rep.handle(); }

FontSpec Font::spec() const { return m_entry ? m_entry->key : FontSpec {}; }

platform::FontHandle Font::handle() const { return m_entry ? m_entry->rep.handle() : nullptr; }

size_t Font::cached_font_count() { return font_cache().size(); }

void Font::draw_text(DeviceContext& dc, SkinColor colour, std::u16string_view text, platform::Point position,
    platform::Size size, int h_align, int v_align, bool end_ellipsis) const
{
    if (!m_entry)
        return;
    uint32_t format = platform::DT_SINGLELINE | platform::DT_NOPREFIX;
    // Alignment codes other than 1 and 2 fall back to left and top.
    format |= h_align == 1 ? platform::DT_CENTER : h_align == 2 ? platform::DT_RIGHT : platform::DT_LEFT;
    format |= v_align == 1 ? platform::DT_VCENTER : v_align == 2 ? platform::DT_BOTTOM : platform::DT_TOP;
    if (end_ellipsis)
        format |= platform::DT_END_ELLIPSIS;
    platform::Rect rect = platform::Rect::from_size(position, size);

    // Colour, font and background mode are saved and put back in reverse order, so the caller's
    // context is left as it was.
    const platform::Color old_colour
        = dc.set_text_color(platform::rgb(colour.red, colour.green, colour.blue));
    const platform::FontHandle old_font = dc.select_font(m_entry->rep.handle());
    const platform::BackgroundMode old_mode = dc.set_background_mode(platform::TRANSPARENT);
    platform::draw_text(dc, text, rect, format);
    dc.set_background_mode(old_mode);
    dc.select_font(old_font);
    dc.set_text_color(old_colour);
}

platform::Size Font::measure(std::u16string_view text) const
{
    if (!m_entry)
        return {};
    // DT_CALCRECT makes draw_text size rect to the text instead of drawing. rect.right is then the
    // width, and the return value is the height.
    DeviceContext display;
    display.select_font(m_entry->rep.handle());
    platform::Rect rect { 0, 0, 1, 1 };
    int height = platform::draw_text(display, text, rect,
        platform::DT_SINGLELINE | platform::DT_NOPREFIX | platform::DT_CALCRECT);
    return { rect.right, height };
}

}
