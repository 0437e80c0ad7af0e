// skinart: draws the pictures of Tonaro's skins and writes their sources.
//
//   skinart OUT_DIR
//
// writes OUT_DIR/default/default.skinsrc and OUT_DIR/settings/dialogs.skinsrc,
// each with its atlases beside it (flat*.png, art*.png at scale 1 and 2, with
// the "_8" opacity masks), and OUT_DIR/tonaro.png, the program's icon for
// the desktop (256 pixels, RGBA). skinc then compiles the sources.
// Exit codes: 0 done, 1 something could not be written, 2 usage.

#include "Art.h"
#include "PngWriter.h"
#include "Skins.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace skinart;

using SkinWriterFunction = void (*)(SkinSourceWriter&, Art&, const Atlas&, const Atlas&);

bool write_text(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

bool make_skin(const std::filesystem::path& folder, const std::string& name, SkinWriterFunction write_skin)
{
    std::filesystem::create_directories(folder);
    Atlas flat("flat", true), soft("art", false);
    Art art(flat, soft);
    // First run: the art registers itself. Then the atlases are packed and
    // the second run writes the pieces where they landed.
    SkinSourceWriter scratch;
    write_skin(scratch, art, flat, soft);
    flat.pack();
    soft.pack();
    SkinSourceWriter source;
    write_skin(source, art, flat, soft);
    std::string error;
    for (const Atlas* atlas : { &flat, &soft }) {
        if (!atlas->write(folder.string(), error)) {
            std::fprintf(stderr, "skinart: %s\n", error.c_str());
            return false;
        }
    }
    if (!write_text(folder / (name + ".skinsrc"), source.text())) {
        std::fprintf(stderr, "skinart: cannot write %s\n", (folder / (name + ".skinsrc")).c_str());
        return false;
    }
    return true;
}

bool make_desktop_icon(const std::filesystem::path& path)
{
    const int size = 256;
    Raster raster(size, size, 1);
    draw_program_icon(raster, size);
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb c = raster.colour_at(x, y);
            pixels.insert(pixels.end(), { c.r, c.g, c.b, raster.alpha_at(x, y) });
        }
    }
    return write_png(path.string(), size, size, PngColour::Rgba, pixels);
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: skinart OUT_DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    if (!make_skin(out / "default", "default", write_default_skin)
        || !make_skin(out / "settings", "dialogs", write_dialogs_skin))
        return 1;
    if (!make_desktop_icon(out / "tonaro.png")) {
        std::fprintf(stderr, "skinart: cannot write %s\n", (out / "tonaro.png").c_str());
        return 1;
    }
    return 0;
}
