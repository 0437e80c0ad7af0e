/*
 * Reads a picture and its alignments and paints it scaled into the control's rectangle, keeping
 * the aspect ratio and never enlarging it.
 */
#include "pelmo/ui/ControlPicture.h"

#include <algorithm>

namespace pelmo {

ControlPicture::ControlPicture(Container& owner, std::u16string_view name, Binding binding)
    : ControlButton(owner, name, binding)
{
    read_picture_properties();
}

void ControlPicture::read_picture_properties()
{
    // Without properties the picture stays empty and the alignments keep their defaults.
    if (binding() == Binding::NoProperties)
        return;
    m_picture = read_picture(u"Picture");
    m_picture_h_alignment = horizontal_alignment_by_name(read_text(u"PictureHAlignment", u"CENTER"));
    m_picture_v_alignment = vertical_alignment_by_name(read_text(u"PictureVAlignment", u"VCENTER"));
}

void ControlPicture::reload()
{
    ControlButton::reload();
    read_picture_properties();
    invalidate();
}

void ControlPicture::set_picture(const Picture& picture)
{
    m_picture = picture;
    invalidate();
}

Rect ControlPicture::picture_rect() const
{
    const Size p = m_picture.size();
    if (p.width <= 0 || p.height <= 0)
        return {};
    // The smallest of 1 and both fitting ratios: a 200x100 picture in a 100x100 control gets 0.5
    // and is drawn 100x50; a smaller picture keeps scale 1.
    const double scale = std::min({ 1.0, double(size().width) / p.width, double(size().height) / p.height });
    const Size drawn { int(p.width * scale), int(p.height * scale) };
    // Alignment 1 centres, 2 puts the picture at the far end, any other value at the start; the
    // 100x50 picture centred vertically starts 25 below the top.
    auto place = [](int start, int extent, int length, int alignment) {
        if (alignment == 1)
            return start + (extent - length) / 2;
        if (alignment == 2)
            return start + extent - length;
        return start;
    };
    const Point at { place(position().x, size().width, drawn.width, m_picture_h_alignment),
        place(position().y, size().height, drawn.height, m_picture_v_alignment) };
    return Rect::from_size(at, drawn);
}

void ControlPicture::paint(platform::DeviceContext& dc, const Rect&)
{
    const Rect at = picture_rect();
    // A picture without size gives an empty rectangle and nothing is drawn.
    if (!at.is_empty())
        m_picture.draw(dc, { at.left, at.top }, { at.width(), at.height() });
}

bool ControlPicture::contains_point(Point) const { return false; }

}
