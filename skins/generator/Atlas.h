#pragma once
// An atlas: one skin image holding many sprites, drawn once per scale and
// written as NAME.png (colour) and NAME_8.png (opacity, when the atlas has
// soft edges), with NAME_xN.png and NAME_xN_8.png for scales 2, 3 and 4. One image
// per atlas keeps the skin's cold load to a few decodes; the loader blends
// a whole image through its mask, so opaque art lives in an atlas of its
// own that has no mask at all.

#include "Raster.h"

#include <functional>
#include <string>
#include <vector>

namespace skinart {

struct Sprite {
    std::string name;
    int width { 0 }, height { 0 }; // design units
    std::function<void(Raster&)> draw;
    // Where the sprite was packed (design units).
    int x { 0 }, y { 0 };
};

class Atlas;

// A sprite used as a nine-part picture: the insets of its fixed borders
// (left, top, right, bottom) and whether edges and middle stretch or tile.
struct Piece {
    const Atlas* atlas { nullptr };
    int sprite { -1 };
    int left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
    bool stretch { true };
    bool is_empty() const { return atlas == nullptr; }
};

class Atlas {
public:
    // `opaque`: every sprite must cover itself completely (they are drawn
    // over a backdrop of their own); no mask is written.
    Atlas(std::string name, bool opaque);

    const std::string& name() const { return m_name; }
    bool opaque() const { return m_opaque; }

    // Adds a sprite; an opaque atlas starts each sprite on `backdrop`.
    int add(std::string name, int width, int height, std::function<void(Raster&)> draw, Rgb backdrop = {});
    // The whole sprite with fixed borders of the given sizes.
    Piece piece(int sprite, int left, int top, int right, int bottom, bool stretch = true) const;
    // The whole sprite, no borders: drawn at its own size it is copied as is.
    Piece whole(int sprite) const { return piece(sprite, 0, 0, 0, 0); }

    const Sprite& sprite(int index) const { return m_sprites[size_t(index)]; }
    size_t size() const { return m_sprites.size(); }

    // Packs the sprites into shelves, as small as it can; positions are
    // fixed from then on.
    void pack();
    // Draws and writes the four files into `folder`; false with a message
    // in `error` when a file cannot be written or an opaque sprite is not.
    bool write(const std::string& folder, std::string& error) const;
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    std::string m_name;
    bool m_opaque { false };
    std::vector<Sprite> m_sprites;
    std::vector<Rgb> m_backdrops;
    int m_width { 0 }, m_height { 0 };
    bool m_packed { false };
};

}
