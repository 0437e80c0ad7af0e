// skinart: draws the pictures of Tonaro's skins and writes their sources.
//
//   skinart OUT_DIR
//
// writes OUT_DIR/default/default.skinsrc and OUT_DIR/settings/dialogs.skinsrc,
// each with its atlases beside it (flat*.png, art*.png at scales 1 to 4, with
// the "_8" opacity masks), OUT_DIR/help/*.png, the pictures of the help
// pages, and OUT_DIR/tonaro.png, the program's icon for the desktop (256
// pixels, RGBA). skinc then compiles the sources.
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

bool write_rgba(const std::filesystem::path& path, const Raster& raster)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(raster.width()) * raster.height() * 4);
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            Rgb c = raster.colour_at(x, y);
            pixels.insert(pixels.end(), { c.r, c.g, c.b, raster.alpha_at(x, y) });
        }
    }
    return write_png(path.string(), raster.width(), raster.height(), PngColour::Rgba, pixels);
}

// The help's pictures of the controls it talks about, at twice their size
// for sharp printing and high-density screens.
bool make_help_art(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    Atlas flat("help_flat", true), soft("help_art", false);
    Art art(flat, soft);
    struct Item {
        const char* file;
        Piece piece;
        int width, height;
    };
    const Item items[] = {
        { "big-button.png", art.big_disc(113).normal, 113, 113 },
        { "nudge-left.png", art.nudge(48, false).normal, 48, 48 },
        { "nudge-right.png", art.nudge(48, true).normal, 48, 48 },
        { "confirm.png", art.confirm_disc(73).normal, 73, 73 },
        { "listen.png", art.icon_button(Icon::Play, 40, false).normal, 40, 40 },
        { "save.png", art.icon_button(Icon::Save, 40, true).normal, 40, 40 },
        { "assign.png", art.icon_button(Icon::Assign, 40, false).normal, 40, 40 },
        { "icon.png", art.program_icon(64), 64, 64 },
    };
    for (const Item& item : items) {
        const Sprite& sprite = item.piece.atlas->sprite(item.piece.sprite);
        Raster raster(item.width, item.height, 2);
        sprite.draw(raster);
        if (!write_rgba(folder / item.file, raster))
            return false;
    }
    return true;
}

bool make_desktop_icon(const std::filesystem::path& path)
{
    const int size = 256;
    Raster raster(size, size, 1);
    draw_program_icon(raster, size);
    return write_rgba(path, raster);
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
    if (!make_help_art(out / "help")) {
        std::fprintf(stderr, "skinart: cannot write the help's pictures in %s\n", (out / "help").c_str());
        return 1;
    }
    if (!make_desktop_icon(out / "tonaro.png")) {
        std::fprintf(stderr, "skinart: cannot write %s\n", (out / "tonaro.png").c_str());
        return 1;
    }
    return 0;
}
