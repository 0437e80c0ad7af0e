#pragma once
// The device-context record: where drawing goes and with which settings.
//
// Coordinates given to drawing operations are logical; the device position
// in the target bitmap is logical + origin. The clip rectangle is kept in
// device coordinates; without one the whole target may be drawn. Every
// drawing operation also stays inside the target bitmap.
//
// A context does not own its target bitmap or its font; selecting returns
// the previous one so that a scope can put it back.

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

enum BackgroundMode {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

class DeviceContext {
public:
    DeviceContext() = default;
    explicit DeviceContext(Bitmap* target)
        : m_target(target)
    {
    }

    Bitmap* target() const { return m_target; }
    // Selects another target (or none) and returns the previous one.
    Bitmap* select_bitmap(Bitmap* bitmap);

    Point origin() const { return m_origin; }
    // Returns the previous origin.
    Point set_origin(Point origin);

    // Device coordinates; `has_clip` false means the whole target.
    bool has_clip() const { return m_has_clip; }
    Rect clip() const { return m_clip; }
    void set_clip(const Rect& device_rect);
    void clear_clip();
    // Narrows the clip to a rectangle given in logical coordinates.
    void intersect_clip(const Rect& logical_rect);
    // What may be drawn, in device coordinates: the clip within the target
    // (empty without a target).
    Rect drawable_area() const;

    FontHandle font() const { return m_font; }
    // Returns the previous font.
    FontHandle select_font(FontHandle font);

    Color text_color() const { return m_text_color; }
    // Returns the previous colour.
    Color set_text_color(Color color);
    Color background_color() const { return m_background_color; }
    Color set_background_color(Color color);
    BackgroundMode background_mode() const { return m_background_mode; }
    // Returns the previous mode.
    BackgroundMode set_background_mode(BackgroundMode mode);

private:
    Bitmap* m_target { nullptr };
    Point m_origin {};
    bool m_has_clip { false };
    Rect m_clip {};
    FontHandle m_font { nullptr };
    Color m_text_color { rgb(0, 0, 0) };
    Color m_background_color { rgb(255, 255, 255) };
    BackgroundMode m_background_mode { OPAQUE };
};

}
