#include "pelmo/platform/window/Icons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace pelmo::platform {

namespace {

// Coverage of the program icon at a point of the unit square: the
// rounded tile (accent) and the note on it (white), as two masks.
struct Coverage {
    bool tile;
    bool note;
};

Coverage program_icon_at(double x, double y)
{
    // Rounded square, corner radius 0.2.
    double r = 0.2;
    double cx = std::clamp(x, r, 1 - r), cy = std::clamp(y, r, 1 - r);
    bool tile = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    // An eighth note: a tilted oval head, a stem and a flag.
    double hx = x - 0.40, hy = y - 0.70;
    double u = hx * 0.94 + hy * 0.34, v = -hx * 0.34 + hy * 0.94;
    bool head = (u * u) / (0.15 * 0.15) + (v * v) / (0.10 * 0.10) <= 1;
    bool stem = x >= 0.50 && x <= 0.57 && y >= 0.20 && y <= 0.68;
    double fx = x - 0.57, fy = y - 0.20;
    bool flag = fx >= 0 && fx <= 0.20 && fy >= 0 && fy <= 0.28 && fy >= fx * 0.6 && fy <= fx * 0.6 + 0.14;
    return { tile, tile && (head || stem || flag) };
}

Bitmap render_program_icon(int size)
{
    constexpr Color accent = rgb(255, 122, 26);
    constexpr Color ink = rgb(255, 255, 255);
    Bitmap icon(size, size, 0);
    constexpr int samples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int tile = 0, note = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Coverage c = program_icon_at((px + (sx + 0.5) / samples) / size,
                        (py + (sy + 0.5) / samples) / size);
                    tile += c.tile;
                    note += c.note;
                }
            }
            if (tile == 0)
                continue;
            // The note blends into the tile; the tile's edge into nothing.
            auto mix = [&](int shift) {
                int a = int((accent >> shift) & 0xFF), b = int((ink >> shift) & 0xFF);
                return uint32_t(a + (b - a) * note / tile) << shift;
            };
            uint32_t alpha = uint32_t(255 * tile / (samples * samples));
            icon.at(px, py) = alpha << 24 | mix(16) | mix(8) | mix(0);
        }
    }
    return icon;
}

}

const Bitmap* load_icon(uint32_t resource_id, int size)
{
    if (resource_id != IDI_PROGRAM || size < 8 || size > 256)
        return nullptr;
    // Kept for the process: a few sizes at most.
    static auto* rendered = new std::map<int, std::unique_ptr<Bitmap>>;
    auto& slot = (*rendered)[size];
    if (!slot)
        slot = std::make_unique<Bitmap>(render_program_icon(size));
    return slot.get();
}

}
