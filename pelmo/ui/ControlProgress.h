#pragma once
// A progress bar: "Background" with the filled part "Progress" over it and a
// thumb "Track" ("TrackDisabled" when disabled) "TrackSize" long at the edge
// of the filled part. "Orientation": 0 fills from the top down, 1 from the
// right to the left, 2 from the bottom up, 3 (the default) from the left to
// the right.

#include "pelmo/ui/ControlTrack.h"

namespace pelmo {

class ControlProgress : public ControlTrack {
public:
    enum Orientation { TopDown = 0, RightToLeft = 1, BottomUp = 2, LeftToRight = 3 };

    ControlProgress(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);

    double value_at(Point point) const override;
    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    void reload() override;

    int orientation() const { return m_orientation; }
    // The part drawn with the second picture (see paint) and the thumb.
    Rect filled_rect() const;
    Rect thumb_rect() const;

private:
    void read_progress_properties();

    Picture m_progress;
    int m_orientation { LeftToRight };
    int m_track_size { 0 };
};

}
