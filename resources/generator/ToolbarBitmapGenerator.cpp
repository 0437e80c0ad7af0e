// Draws the tool-bar bitmaps (a row of square images at 16 and 32 pixels)
// and writes them as a C++ source file of pixel tables.
//
// Every image is a few strokes and filled shapes described in a 0..1 square;
// each pixel's coverage is sampled on an 8 x 8 grid, so both sizes come out
// smooth from the same description and nothing is scaled after drawing.
//
// Usage: toolbar-bitmap-generator OUTPUT.cpp

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Vec {
    double x, y;
};

// Distance from p to the segment a-b.
double segment_distance(Vec p, Vec a, Vec b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Whether p lies inside the polygon (even-odd rule).
bool inside_polygon(Vec p, const std::vector<Vec>& points)
{
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec& a = points[i];
        const Vec& b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

using Shape = std::function<bool(Vec)>;

Shape stroke(std::vector<Vec> path, double width)
{
    return [path = std::move(path), width](Vec p) {
        for (size_t i = 1; i < path.size(); ++i) {
            if (segment_distance(p, path[i - 1], path[i]) <= width / 2)
                return true;
        }
        return false;
    };
}

Shape fill(std::vector<Vec> polygon)
{
    return [polygon = std::move(polygon)](Vec p) { return inside_polygon(p, polygon); };
}

Shape disc(Vec centre, double radius)
{
    return [=](Vec p) { return std::hypot(p.x - centre.x, p.y - centre.y) <= radius; };
}

struct Image {
    const char* name;
    uint32_t colour; // 0xRRGGBB
    std::vector<Shape> shapes;
};

constexpr uint32_t text_colour = 0xF2F5F7;
constexpr uint32_t accent_colour = 0xFF7A1A;

std::vector<Image> images()
{
    const double w = 0.13; // stroke width
    return {
        { "ok", accent_colour, { stroke({ { 0.16, 0.52 }, { 0.40, 0.76 }, { 0.86, 0.26 } }, w) } },
        { "cancel", text_colour,
            { stroke({ { 0.22, 0.22 }, { 0.78, 0.78 } }, w),
                stroke({ { 0.78, 0.22 }, { 0.22, 0.78 } }, w) } },
        { "menu", text_colour,
            { stroke({ { 0.18, 0.26 }, { 0.82, 0.26 } }, w), stroke({ { 0.18, 0.50 }, { 0.82, 0.50 } }, w),
                stroke({ { 0.18, 0.74 }, { 0.82, 0.74 } }, w) } },
        { "play", accent_colour, { fill({ { 0.28, 0.16 }, { 0.84, 0.50 }, { 0.28, 0.84 } }) } },
        { "stop", text_colour, { fill({ { 0.24, 0.24 }, { 0.76, 0.24 }, { 0.76, 0.76 }, { 0.24, 0.76 } }) } },
        { "folder", accent_colour,
            { fill({ { 0.10, 0.24 }, { 0.42, 0.24 }, { 0.50, 0.34 }, { 0.90, 0.34 }, { 0.90, 0.80 },
                { 0.10, 0.80 } }) } },
        { "note", text_colour,
            { disc({ 0.34, 0.72 }, 0.15), stroke({ { 0.47, 0.72 }, { 0.47, 0.16 } }, w * 0.9),
                stroke({ { 0.47, 0.18 }, { 0.76, 0.30 } }, w * 0.9) } },
        { "save", text_colour,
            { stroke({ { 0.50, 0.14 }, { 0.50, 0.60 } }, w),
                fill({ { 0.28, 0.46 }, { 0.72, 0.46 }, { 0.50, 0.70 } }),
                stroke({ { 0.18, 0.84 }, { 0.82, 0.84 } }, w) } },
    };
}

// One row of images of `size` pixels, 0xAARRGGBB with straight alpha.
std::vector<uint32_t> draw_row(const std::vector<Image>& list, int size)
{
    constexpr int grid = 8;
    int width = size * int(list.size());
    std::vector<uint32_t> pixels(size_t(width) * size_t(size), 0);
    for (size_t index = 0; index < list.size(); ++index) {
        const Image& image = list[index];
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int hits = 0;
                for (int sy = 0; sy < grid; ++sy) {
                    for (int sx = 0; sx < grid; ++sx) {
                        Vec p { (x + (sx + 0.5) / grid) / size, (y + (sy + 0.5) / grid) / size };
                        bool covered = std::any_of(image.shapes.begin(), image.shapes.end(),
                            [&](const Shape& shape) { return shape(p); });
                        hits += covered;
                    }
                }
                uint32_t alpha = uint32_t(std::lround(255.0 * hits / (grid * grid)));
                if (alpha)
                    pixels[size_t(y) * size_t(width) + index * size_t(size) + size_t(x)]
                        = (alpha << 24) | image.colour;
            }
        }
    }
    return pixels;
}

void write_table(std::FILE* out, const char* name, const std::vector<uint32_t>& pixels)
{
    std::fprintf(out, "    constexpr uint32_t %s[] = {", name);
    for (size_t i = 0; i < pixels.size(); ++i)
        std::fprintf(out, "%s0x%08X,", i % 8 == 0 ? "\n        " : " ", pixels[i]);
    std::fprintf(out, "\n    };\n");
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::vector<Image> list = images();
    std::string temporary = std::string(argv[1]) + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by resources/generator/ToolbarBitmapGenerator.cpp; do not edit.\n");
    std::fprintf(out, "// Images, left to right:");
    for (const Image& image : list)
        std::fprintf(out, " %s", image.name);
    std::fprintf(out, "\n#include \"resources/Resources.h\"\n\nnamespace resources {\n\nnamespace {\n");
    write_table(out, "small_pixels", draw_row(list, 16));
    write_table(out, "large_pixels", draw_row(list, 32));
    int count = int(list.size());
    std::fprintf(out,
        "    constexpr Bitmap bitmaps[] = {\n"
        "        { toolbar_bitmap_small, %d, 16, small_pixels },\n"
        "        { toolbar_bitmap_large, %d, 32, large_pixels },\n"
        "    };\n}\n\n"
        "const Bitmap* find_bitmap(uint32_t id)\n{\n"
        "    for (const Bitmap& bitmap : bitmaps) {\n"
        "        if (bitmap.id == id)\n            return &bitmap;\n    }\n    return nullptr;\n}\n\n}\n",
        16 * count, 32 * count);
    bool ok = std::fclose(out) == 0;
    if (!ok || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
