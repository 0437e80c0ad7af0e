#pragma once
// The skin's pictures: every sprite design, registered in the atlases that
// hold them, returned as pieces ready for the skin source. Flat art (solid
// colours, bars, cards over a known backdrop) goes to an opaque atlas; art
// with soft edges over varying backgrounds goes to the masked one.
//
// Sizes are design units (device pixels at scale 1).

#include "Atlas.h"
#include "Colour.h"

#include <map>
#include <string>

namespace skinart {

// The six looks of a button, in the order the control reads them.
struct ButtonPieces {
    Piece normal, focus, pressed, highlighted, highlighted_focus, disabled;
};

// Which icon an icon button or a list row shows.
enum class Icon { Play, Stop, Save, Assign, Exit, Up, Folder, Note, Box, TickedBox };

class Art {
public:
    Art(Atlas& flat, Atlas& soft);

    // A 1 x 1 colour (drawn as one rectangle at any size).
    Piece solid(Rgb colour);
    // A fill with a line of `line` along its bottom (list rows, title bars).
    Piece underlined(Rgb fill, Rgb line);
    // A rounded card of `fill` over `backdrop`, radius 8.
    Piece card(Rgb fill, Rgb backdrop);

    // Rounded buttons, radius 8: raised (grey) or accent (main action).
    ButtonPieces raised_button();
    ButtonPieces accent_button();
    // A button `height` high with an icon in a square cell at its left;
    // the text goes right of it. `accent` buttons are the main action;
    // `checked_look` is a checked check box's: the icon in the accent colour
    // (the accent ring is the focus alone).
    // `cell` narrows the icon's cell (0: as wide as the button is high),
    // for buttons that share a row; the text then starts at cell + 4.
    ButtonPieces icon_button(Icon icon, int height, bool accent, bool checked_look = false, int cell = 0);
    // The big round start/finish button, `diameter` odd (so that its
    // corners, half the diameter, leave a one-pixel middle).
    ButtonPieces big_disc(int diameter);
    // The round confirm button with a check mark.
    ButtonPieces confirm_disc(int diameter);
    // A square nudge button with a chevron pointing left or right.
    ButtonPieces nudge(int size, bool right);

    // A list icon, 20 x 20, drawn over any row.
    Piece list_icon(Icon icon);
    // The program's icon, `size` square.
    Piece program_icon(int size);

    // Edit field looks over `backdrop`: normal, focused, disabled.
    Piece edit_field(Rgb backdrop, bool focused, bool disabled);
    // A progress groove and its fill, `height` high, over `backdrop`.
    Piece progress_groove(int height, Rgb backdrop);
    Piece progress_fill(int height, Rgb backdrop);

    // The position bar: the whole track ("Right", `height` high, a groove
    // `groove` thick between borders `side` wide), the part before the
    // start mark ("Left") and the selection with the start mark and the
    // play position at its ends ("Middle"), both as high as the bar's
    // inner part.
    Piece position_track(int height, int groove, int side);
    Piece position_played(int inner_height, int groove);
    Piece position_selection(int inner_height, int groove, int mark_width);

    // Scroll bar parts `thickness` across: the page zone (a thin groove) and
    // the thumb, `length` long, normal or pressed.
    Piece scroll_page(int thickness, bool vertical);
    Piece scroll_thumb(int thickness, int length, bool vertical, bool pressed);

private:
    // Adds a sprite once per distinct name; later requests share it.
    int flat_sprite(const std::string& name, int w, int h, std::function<void(Raster&)> draw, Rgb backdrop);
    int soft_sprite(const std::string& name, int w, int h, std::function<void(Raster&)> draw);

    Atlas& m_flat;
    Atlas& m_soft;
    std::map<std::string, int> m_flat_names;
    std::map<std::string, int> m_soft_names;
};

// Draws an icon in a 20 x 20 box at (x, y) of the raster, in `colour`.
void draw_icon(Raster& r, Icon icon, double x, double y, Rgb colour);
// Draws the program icon filling a `size` square at the origin.
void draw_program_icon(Raster& r, double size);

}
