/*
 * Collects sprites as drawing functions, packs them into shelves, then renders each one at scales
 * 1 to 4 into a single colour buffer, plus a grey opacity mask when the atlas is not opaque, and
 * writes both as PNG files. Calls must come in order: add refuses to run once packed, pack fixes
 * every sprite's x and y, and write places the rendered pixels at those positions. Pieces point
 * back at the atlas and name their sprite by index.
 */
#include "Atlas.h"

#include "PngWriter.h"

#include "DesignError.h"
#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>

namespace skinart {

namespace {

// One design unit of space around every sprite, so that no scaled read of
// one sprite's edge can reach its neighbour.
constexpr int padding = 1;

}

Atlas::Atlas(std::string name, bool opaque)
    : m_name(std::move(name))
    , m_opaque(opaque)
{
}

int Atlas::add(std::string name, int width, int height, std::function<void(Raster&)> draw, Rgb backdrop)
{
    // A sprite added after packing would have no position, so this is reported as a design error.
    if (m_packed)
        design_error("atlas " + m_name + ": sprite " + name + " added after packing");
    // The returned index is the sprite's place in m_sprites; m_backdrops stays parallel to it,
    // index for index.
    m_sprites.push_back({ std::move(name), width, height, std::move(draw) });
    m_backdrops.push_back(backdrop);
    return int(m_sprites.size() - 1);
}

Piece Atlas::piece(int sprite, int left, int top, int right, int bottom, bool stretch) const
{
    const Sprite& s = m_sprites.at(size_t(sprite));
    // The borders must leave a middle of zero or more: in a 20 wide sprite, left 8 with right 12
    // passes (middle 0), left 8 with right 13 fails.
    if (left + right > s.width || top + bottom > s.height)
        design_error("sprite " + s.name + ": borders larger than the sprite");
    return Piece { this, sprite, left, top, right, bottom, stretch };
}

namespace {

// Shelves: the sprites from the tallest down, left to right, a new shelf
// when the width is used up. Returns the atlas size.
std::pair<int, int> shelve(std::vector<Sprite>& sprites, const std::vector<size_t>& order, int max_width)
{
    // Example with max_width 50 and three sprites 20 wide and 10 high: they land at x 1 and 22,
    // the third would end at 64 and starts a shelf at y 12, giving width 43 and height 23.
    int x = padding, y = padding, shelf = 0, width = 0;
    for (size_t i : order) {
        Sprite& s = sprites[i];
        // The x > padding test keeps a sprite wider than the limit on the current shelf instead of
        // leaving an empty one behind.
        if (x + s.width + padding > max_width && x > padding) {
            y += shelf + padding;
            x = padding;
            shelf = 0;
        }
        s.x = x;
        s.y = y;
        x += s.width + padding;
        shelf = std::max(shelf, s.height);
        width = std::max(width, x);
    }
    return { width, y + shelf + padding };
}

}

void Atlas::pack()
{
    std::vector<size_t> order(m_sprites.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first; stable, so sprites of equal height keep their add order and the packing
    // repeats run to run.
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return m_sprites[a].height > m_sprites[b].height; });
    // The shelf width that wastes the least area: every pixel of the atlas
    // is decoded when the skin loads.
    int widest = 0;
    for (const Sprite& s : m_sprites)
        widest = std::max(widest, s.width + 2 * padding);
    int best_width = widest;
    long best_area = -1;
    // Each try rewrites every sprite's position, hence the final shelve with best_width. Ties keep
    // the narrower limit; when widest exceeds 1024 no try runs and best_width stays widest.
    for (int limit = widest; limit <= 1024; limit += 8) {
        auto [w, h] = shelve(m_sprites, order, limit);
        if (best_area < 0 || long(w) * h < best_area) {
            best_area = long(w) * h;
            best_width = limit;
        }
    }
    std::tie(m_width, m_height) = shelve(m_sprites, order, best_width);
    m_packed = true;
}

bool Atlas::write(const std::string& folder, std::string& error) const
{
    // Every scale redraws all sprites from their functions; pixels no sprite covers stay black
    // with zero opacity.
    for (int scale : { 1, 2, 3, 4 }) {
        const int w = m_width * scale, h = m_height * scale;
        std::vector<uint8_t> colour(size_t(w) * size_t(h) * 3, 0);
        std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
        for (size_t i = 0; i < m_sprites.size(); ++i) {
            const Sprite& s = m_sprites[i];
            Raster raster = m_opaque ? Raster(s.width, s.height, scale, m_backdrops[i])
                                     : Raster(s.width, s.height, scale);
            s.draw(raster);
            if (m_opaque && !raster.is_opaque()) {
                error = "atlas " + m_name + ": sprite " + s.name + " is not opaque";
                return false;
            }
            for (int y = 0; y < raster.height(); ++y) {
                for (int x = 0; x < raster.width(); ++x) {
                    // A sprite packed at (5, 3), drawn at scale 2, puts its pixel (1, 0) in row 6,
                    // column 11.
                    size_t at = size_t(s.y * scale + y) * size_t(w) + size_t(s.x * scale + x);
                    Rgb c = raster.colour_at(x, y);
                    colour[at * 3] = c.r;
                    colour[at * 3 + 1] = c.g;
                    colour[at * 3 + 2] = c.b;
                    mask[at] = raster.alpha_at(x, y);
                }
            }
        }
        // Scale 1 gives "folder/name", scale 3 gives "folder/name_x3"; the mask adds "_8".
        const std::string base
            = folder + "/" + m_name + (scale == 1 ? std::string() : "_x" + std::to_string(scale));
        if (!write_png(base + ".png", w, h, PngColour::Rgb, colour)
            || (!m_opaque && !write_png(base + "_8.png", w, h, PngColour::Grey, mask))) {
            error = "cannot write " + base + ".png";
            return false;
        }
    }
    return true;
}

}
