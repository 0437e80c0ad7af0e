/*
 * Reads a label's skin properties, splits its text into lines with layout_label_text and paints
 * them. The constructor and reload read the properties and then lay out; set_text and a width
 * change lay out again, because the line breaks depend on the inner width. Painting takes one of
 * two paths: a single line is drawn with the font's own alignment and ellipsis, while several
 * lines are stacked by hand and clipped to the label, with an ellipsis on the last line that fits.
 */
#include "pelmo/ui/ControlLabel.h"

#include <algorithm>

#include "pelmo/ui/ClipScope.h"
#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/LabelTextLayout.h"

namespace pelmo {

namespace {

constexpr std::u16string_view ellipsis = u"\u2026";

}

ControlLabel::ControlLabel(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    read_label_properties();
    lay_out_text();
}

void ControlLabel::read_label_properties()
{
    // Without properties only the default look is taken; borders, alignments and flags keep their
    // member defaults.
    if (binding() == Binding::NoProperties) {
        m_normal = default_look(properties());
        return;
    }
    m_border_min = read_point(u"BorderMin", {});
    // BorderMax defaults to BorderMin, so one property gives equal insets on both sides.
    m_border_max = read_point(u"BorderMax", m_border_min);
    const LookSource source { properties(), property_section(), property_key() };
    m_normal = read_look(source, u"Normal", default_look(properties()));
    m_disabled_colour = read_color(u"Disabled", { 0, 0, 0, 255 });
    m_h_alignment = horizontal_alignment_by_name(read_text(u"HAlignment", u"CENTER"));
    m_v_alignment = vertical_alignment_by_name(read_text(u"VAlignment", u"VCENTER"));
    m_wrap = read_int(u"Wrap", 0) != 0;
    m_auto_size = read_int(u"AutoSize", 0) != 0;
    m_ellipsis = read_int(u"Ellipsis", 0) != 0;
    // The current text is the default, so a reload keeps a text set through set_text when the skin
    // gives no Text.
    m_text = read_text(u"Text", m_text);
}

void ControlLabel::reload()
{
    Control::reload();
    read_label_properties();
    lay_out_text();
    invalidate();
}

// Width left between the horizontal borders; it goes negative when the borders are wider than the
// label.
int ControlLabel::inner_width() const { return size().width - m_border_min.x - m_border_max.x; }

void ControlLabel::set_text(std::u16string_view text)
{
    // An unchanged text costs no new layout and no repaint.
    if (text == m_text)
        return;
    m_text = text;
    lay_out_text();
    invalidate();
}

void ControlLabel::lay_out_text()
{
    const Font& font = m_normal.font;
    // Each piece is measured with the normal font against the inner width.
    m_lines = layout_label_text(m_text, m_wrap, inner_width(),
        [&font](std::u16string_view piece) { return font.measure(piece).width; });
    m_content_size = {};
    // Without AutoSize the text adds nothing, so content_size is just the borders, e.g. borders
    // (4,2) on both sides give 8x4, and get_min_size then falls back to the skin size.
    if (m_auto_size) {
        for (const std::u16string& line : m_lines) {
            const Size extent = font.measure(line);
            m_content_size.width = std::max(m_content_size.width, extent.width);
            m_content_size.height += extent.height;
        }
    }
    m_content_size.width += m_border_min.x + m_border_max.x;
    m_content_size.height += m_border_min.y + m_border_max.y;
}

void ControlLabel::set_rect(Point position, Size size)
{
    if (position == this->position() && size == this->size())
        return;
    // Taken before Control::set_rect changes size(); only a new width can move the line breaks, so
    // a move or a height change keeps the lines.
    const bool width_changed = size.width != this->size().width;
    Control::set_rect(position, size);
    if (width_changed)
        lay_out_text();
}

Size ControlLabel::get_min_size() const
{
    const Size skin = skin_size();
    // Each dimension is the larger of what the text needs and the skin size.
    return { std::max(m_content_size.width, skin.width), std::max(m_content_size.height, skin.height) };
}

bool ControlLabel::contains_point(Point) const { return false; }

void ControlLabel::paint_one_line(platform::DeviceContext& dc, SkinColor colour) const
{
    Point at { position().x + m_border_min.x, position().y + m_border_min.y };
    Size box { inner_width(), size().height - m_border_min.y - m_border_max.y };
    // For vertical centring (1) the box grows by the smaller vertical border on both sides,
    // keeping its middle while giving the text more room; borders 4 and 10 grow it by 4 above and
    // below.
    if (m_v_alignment == 1) {
        const int grow = std::min(m_border_min.y, m_border_max.y);
        at.y -= grow;
        box.height += 2 * grow;
    }
    // Only the first line exists here; the font applies both alignments and the ellipsis flag
    // itself.
    m_normal.font.draw_text(dc, colour, m_lines.front(), at, box, m_h_alignment, m_v_alignment, m_ellipsis);
}

void ControlLabel::paint_lines(platform::DeviceContext& dc, SkinColor colour) const
{
    const Font& font = m_normal.font;
    std::vector<int> heights;
    heights.reserve(m_lines.size());
    int total = 0;
    for (const std::u16string& line : m_lines) {
        heights.push_back(font.measure(line).height);
        total += heights.back();
    }
    // The block's top: e.g. height 100, borders 5 and 5, lines totalling 60 give 20 when centred
    // (1) and 35 at the bottom (2); bottom alignment can start above the label when the lines are
    // taller.
    const int height = size().height;
    int top = m_border_min.y;
    if (m_v_alignment == 1)
        top = m_border_min.y + std::max(0, (height - m_border_min.y - m_border_max.y - total) / 2);
    else if (m_v_alignment == 2)
        top = height - m_border_max.y - total;

    // How many lines fit above the bottom edge.
    size_t shown = 0;
    // A line counts as shown while its bottom stays within the label's full height, the bottom
    // border not subtracted; top 20 with three 30-high lines in height 70 shows one line (50 fits,
    // 80 does not).
    for (int bottom = top; shown < m_lines.size(); ++shown) {
        bottom += heights[shown];
        if (bottom > height)
            break;
    }
    const bool cut = shown < m_lines.size();

    const int x = position().x + m_border_min.x;
    int y = top;
    for (size_t i = 0; i < shown; ++i) {
        // A copy, so the ellipsis can be appended without touching m_lines.
        std::u16string line = m_lines[i];
        // The last line that fits tells, with its ellipsis, that more follows.
        if (cut && m_ellipsis && i + 1 == shown)
            line += ellipsis;
        // Each line gets a box exactly its measured height with top alignment, so only the
        // horizontal alignment acts here.
        font.draw_text(dc, colour, line, { x, position().y + y }, { inner_width(), heights[i] },
            m_h_alignment, 0, m_ellipsis);
        y += heights[i];
    }
    // When not even the first line fits, only an ellipsis is drawn at the top, left aligned, in
    // the first line's height.
    if (cut && m_ellipsis && shown == 0)
        font.draw_text(dc, colour, ellipsis, { x, position().y + y }, { inner_width(), heights[0] }, 0, 0);
}

void ControlLabel::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    m_normal.picture.draw(dc, position(), size());
    const SkinColor colour = is_enabled() ? m_normal.colour : m_disabled_colour;
    // The clip keeps stacked lines, which may start above the label or run past its sides, inside
    // its rectangle; the single-line path needs none.
    if (m_lines.size() == 1) {
        paint_one_line(dc, colour);
    } else if (!m_lines.empty()) {
        ClipScope clip(dc, rect());
        paint_lines(dc, colour);
    }
    Control::paint(dc, dirty);
}

}
