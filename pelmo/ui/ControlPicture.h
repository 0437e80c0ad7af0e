#pragma once
// A picture control ("Auto.Picture"): one picture ("Picture"), shrunk to
// fit with its aspect ratio kept (never enlarged) and placed by its own
// alignments. It never takes the pointer.

#include "pelmo/ui/ControlButton.h"

namespace pelmo {

class ControlPicture : public ControlButton {
public:
    ControlPicture(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    void set_picture(const Picture& picture);
    const Picture& picture() const { return m_picture; }
    // Where the picture is drawn now (empty when it has no size).
    Rect picture_rect() const;

    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool contains_point(Point point) const override;
    void reload() override;

private:
    void read_picture_properties();

    Picture m_picture;
    int m_picture_h_alignment { 1 };
    int m_picture_v_alignment { 1 };
};

}
