#pragma once
// A picture: a rectangle of a skin image with fixed corners, drawn into any
// rectangle by stretching or tiling its edges and middle, with optional
// transparency. A value type: copies share the decoded image through the
// process-wide image cache, which frees an image with its last picture.
//
//     Picture button;
//     button.load(u"%app_path%/skins/default/default.skin", u"btnOK", false, 1);
//     button.draw(dc, { 10, 10 }, { 80, 24 });
//
// Points are in image pixels: P1 outer top-left, P2 inner top-left, P3 inner
// bottom-right, P4 outer bottom-right. User-interface thread only.

#include <string>

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/skin/Image.h"

namespace pelmo {

using platform::Point;
using platform::Size;

struct ImageKey {
    std::u16string archive_path; // as written, not normalised
    std::u16string name;
    int scale { 1 };
    friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

struct ImageCacheEntry;

class Picture {
public:
    Picture();
    Picture(const Picture& other);
    Picture(Picture&& other) noexcept;
    Picture& operator=(const Picture& other);
    Picture& operator=(Picture&& other) noexcept;
    ~Picture();

    // Shares (or loads) the image (archive_path, name, scale) and makes the
    // picture cover it whole. The picture is empty afterwards only if it was
    // before and this call could not even create a cache entry; an image
    // that did not load leaves a picture that is not loaded.
    void load(std::u16string_view archive_path, std::u16string_view name, bool stretch, int scale);
    void clear();

    void set_p1(Point p) { m_p1 = p; }
    void set_p2(Point p) { m_p2 = p; }
    void set_p3(Point p) { m_p3 = p; }
    void set_p4(Point p) { m_p4 = p; }
    void set_stretch(bool stretch) { m_stretch = stretch; }
    Point p1() const { return m_p1; }
    Point p2() const { return m_p2; }
    Point p3() const { return m_p3; }
    Point p4() const { return m_p4; }
    bool stretch() const { return m_stretch; }

    // P4 - P1.
    Size size() const;
    // (P2 - P1) + (P4 - P3), per axis.
    Size border_size() const;

    bool is_empty() const { return m_entry == nullptr; }
    // Refers to an image whose colour bitmap exists.
    bool is_loaded() const;
    // The key of the image, empty for an empty picture.
    ImageKey image_key() const;
    // The shared image, null for an empty picture.
    const Image* image() const;

    // Draws into position .. position + size; nothing for an empty picture
    // or a rectangle without area.
    void draw(platform::DeviceContext& dc, Point position, Size size) const;
    // Whether `point` shows through the picture drawn at position, size.
    bool is_transparent_at(Point point, Point position, Size size) const;

    // Images the cache holds now (for checks of sharing and release).
    static size_t cached_image_count();

private:
    ImageCacheEntry* m_entry { nullptr };
    Point m_p1 {};
    Point m_p2 {};
    Point m_p3 {};
    Point m_p4 {};
    bool m_stretch { false };
};

}
