#include "Art.h"

#include "Shapes.h"

#include <cmath>
#include <cstdio>

namespace skinart {

namespace p = palette;

namespace {

std::string hex_name(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Icon shapes in a 20 x 20 box at (ox, oy), enlarged k times.
struct IconFrame {
    double ox, oy, k;
    Vec at(double x, double y) const { return { ox + x * k, oy + y * k }; }
    double len(double v) const { return v * k; }
};

void paint_icon(Raster& r, Icon icon, const IconFrame& f, Rgb colour)
{
    auto fill = [&](const Shape& s) { r.fill(s, colour); };
    switch (icon) {
    case Icon::Play:
        fill(grown(polygon({ f.at(7.5, 5), f.at(7.5, 15), f.at(15.5, 10) }), f.len(1.2)));
        break;
    case Icon::Stop:
        fill(rounded_box(f.at(5, 5).x, f.at(5, 5).y, f.len(10), f.len(10), f.len(2)));
        break;
    case Icon::Save:
        fill(capsule(f.at(10, 2.5), f.at(10, 11.5), f.len(2.2)));
        fill(stroke({ f.at(6, 8), f.at(10, 12), f.at(14, 8) }, f.len(2.2)));
        fill(stroke({ f.at(3.5, 12.5), f.at(3.5, 16.5), f.at(16.5, 16.5), f.at(16.5, 12.5) }, f.len(2)));
        break;
    case Icon::Assign: {
        // A bell: dome, flared rim, clapper.
        Shape dome = unite(circle(f.at(10, 8).x, f.at(10, 8).y, f.len(5)),
            rounded_box(f.at(5, 8).x, f.at(5, 8).y, f.len(10), f.len(6), f.len(0.5)));
        fill(dome);
        fill(rounded_box(f.at(3, 13).x, f.at(3, 13).y, f.len(14), f.len(2.4), f.len(1.2)));
        fill(circle(f.at(10, 17.2).x, f.at(10, 17.2).y, f.len(1.7)));
        fill(circle(f.at(10, 2.8).x, f.at(10, 2.8).y, f.len(1.3)));
        break;
    }
    case Icon::Exit:
        fill(stroke({ f.at(11, 3.5), f.at(4.5, 3.5), f.at(4.5, 16.5), f.at(11, 16.5) }, f.len(2)));
        fill(capsule(f.at(8.5, 10), f.at(17, 10), f.len(2.2)));
        fill(stroke({ f.at(13.5, 6.5), f.at(17, 10), f.at(13.5, 13.5) }, f.len(2.2)));
        break;
    case Icon::Up:
        fill(capsule(f.at(10, 4.5), f.at(10, 16), f.len(2.4)));
        fill(stroke({ f.at(4.5, 9.5), f.at(10, 4), f.at(15.5, 9.5) }, f.len(2.4)));
        break;
    case Icon::Folder:
        fill(rounded_box(f.at(1.5, 3.5).x, f.at(1.5, 3.5).y, f.len(7.5), f.len(5), f.len(1.5)));
        fill(rounded_box(f.at(1.5, 5.5).x, f.at(1.5, 5.5).y, f.len(17), f.len(11.5), f.len(2)));
        r.fill(rounded_box(f.at(1.5, 8).x, f.at(1.5, 8).y, f.len(17), f.len(9), f.len(2)), hex(0xFFFFFF),
            0.18);
        break;
    case Icon::Box:
    case Icon::TickedBox:
        // A check box's square, ticked or not.
        fill(inner_band(rounded_box(f.at(3, 3).x, f.at(3, 3).y, f.len(14), f.len(14), f.len(3)), f.len(2)));
        if (icon == Icon::TickedBox)
            fill(stroke({ f.at(6.5, 10), f.at(9, 12.8), f.at(14, 7) }, f.len(2.4)));
        break;
    case Icon::Note:
        // Two beamed eighth notes.
        fill(circle(f.at(5.6, 15.2).x, f.at(5.6, 15.2).y, f.len(2.7)));
        fill(circle(f.at(14.4, 13.2).x, f.at(14.4, 13.2).y, f.len(2.7)));
        fill(capsule(f.at(7.6, 15), f.at(7.6, 4.6), f.len(1.8)));
        fill(capsule(f.at(16.4, 13), f.at(16.4, 2.6), f.len(1.8)));
        fill(polygon({ f.at(6.7, 3.9), f.at(17.3, 1.7), f.at(17.3, 5.2), f.at(6.7, 7.4) }));
        break;
    }
}

Shape disc(int diameter)
{
    double r = diameter / 2.0;
    return circle(r, r, r);
}

}

void draw_icon(Raster& r, Icon icon, double x, double y, Rgb colour)
{
    paint_icon(r, icon, IconFrame { x, y, 1.0 }, colour);
}

void draw_program_icon(Raster& r, double size)
{
    const double k = size / 64.0;
    r.fill(rounded_box(0, 0, size, size, 14 * k), p::accent);
    // A lighter sheen over the upper half gives the tile some depth.
    r.fill(intersect(rounded_box(0, 0, size, size, 14 * k),
               rounded_box(-size, -size * 1.45, size * 3, size * 1.9, size)),
        hex(0xFFFFFF), 0.12);
    paint_icon(r, Icon::Note, IconFrame { 12 * k, 13 * k, 2.0 * k }, p::on_accent);
}

Art::Art(Atlas& flat, Atlas& soft)
    : m_flat(flat)
    , m_soft(soft)
{
}

int Art::flat_sprite(const std::string& name, int w, int h, std::function<void(Raster&)> draw, Rgb backdrop)
{
    auto it = m_flat_names.find(name);
    if (it != m_flat_names.end())
        return it->second;
    int index = m_flat.add(name, w, h, std::move(draw), backdrop);
    m_flat_names.emplace(name, index);
    return index;
}

int Art::soft_sprite(const std::string& name, int w, int h, std::function<void(Raster&)> draw)
{
    auto it = m_soft_names.find(name);
    if (it != m_soft_names.end())
        return it->second;
    int index = m_soft.add(name, w, h, std::move(draw));
    m_soft_names.emplace(name, index);
    return index;
}

Piece Art::solid(Rgb colour)
{
    return m_flat.whole(flat_sprite(
        "solid_" + hex_name(colour), 1, 1, [](Raster&) {}, colour));
}

Piece Art::underlined(Rgb fill, Rgb line)
{
    int s = flat_sprite(
        "underlined_" + hex_name(fill) + "_" + hex_name(line), 1, 2,
        [line](Raster& r) { r.fill(rounded_box(-1, 1, 3, 2, 0), line); }, fill);
    return m_flat.piece(s, 0, 0, 0, 1);
}

Piece Art::card(Rgb fill, Rgb backdrop)
{
    int s = flat_sprite(
        "card_" + hex_name(fill) + "_on_" + hex_name(backdrop), 17, 17,
        [fill](Raster& r) { r.fill(rounded_box(0, 0, 17, 17, 8), fill); }, backdrop);
    return m_flat.piece(s, 8, 8, 8, 8);
}

namespace {

struct StateColours {
    Rgb fill, hover, pressed;
    Rgb ring; // the focus ring
    Rgb content; // icon or mark
};

const StateColours raised_colours { p::raised, p::raised_hover, p::raised_pressed, p::accent, p::text };
const StateColours accent_colours { p::accent, p::accent_hover, p::accent_pressed, p::text, p::on_accent };

enum class State { Normal, Focus, Pressed, Hover, HoverFocus, Disabled };

const char* state_name(State s)
{
    switch (s) {
    case State::Normal:
        return "normal";
    case State::Focus:
        return "focus";
    case State::Pressed:
        return "pressed";
    case State::Hover:
        return "hover";
    case State::HoverFocus:
        return "hoverfocus";
    case State::Disabled:
        return "disabled";
    }
    return "";
}

// The buttons share one drawing: `outline` is the button's shape,
// `content` paints its icon or mark (1 lower when pressed) in a colour.
std::function<void(Raster&)> button_drawing(Shape outline, const StateColours& c, State state, bool checked,
    std::function<void(Raster&, Rgb)> content)
{
    return [=](Raster& r) {
        Rgb fill = state == State::Pressed                          ? c.pressed
            : (state == State::Hover || state == State::HoverFocus) ? c.hover
            : state == State::Disabled                              ? p::surface
                                                                    : c.fill;
        r.fill(outline, fill);
        if (state == State::Disabled)
            r.fill(inner_band(outline, 1), p::raised_hover);
        const bool focused = state == State::Focus || state == State::HoverFocus;
        // The accent ring is the focus alone; being checked shows in the
        // icon (accent), so a ticked box never looks like a second focus.
        if (focused)
            r.fill(inner_band(outline, 2), c.ring);
        if (content) {
            Rgb colour = state == State::Disabled ? p::disabled_text : checked ? p::accent : c.content;
            r.set_offset(0, state == State::Pressed ? 1 : 0);
            content(r, colour);
            r.set_offset(0, 0);
        }
    };
}

ButtonPieces all_states(const std::function<Piece(State)>& make)
{
    return { make(State::Normal), make(State::Focus), make(State::Pressed), make(State::Hover),
        make(State::HoverFocus), make(State::Disabled) };
}

// Large pictures come in the states a handheld shows: normal, focused and
// pressed. Hovering (only a desktop mouse does it) keeps the normal look,
// and these controls are never disabled by the program, so their disabled
// look is the normal picture (with the disabled text colour). Every
// picture is decoded at every start, so each state left out is load time
// saved.
ButtonPieces handheld_states(const std::function<Piece(State)>& make, bool with_focus)
{
    const Piece normal = make(State::Normal);
    const Piece focus = with_focus ? make(State::Focus) : normal;
    return { normal, focus, make(State::Pressed), normal, focus, normal };
}

}

ButtonPieces Art::raised_button()
{
    return all_states([&](State s) {
        int i = soft_sprite(std::string("button_raised_") + state_name(s), 17, 17,
            button_drawing(rounded_box(0, 0, 17, 17, 8), raised_colours, s, false, nullptr));
        return m_soft.piece(i, 8, 8, 8, 8);
    });
}

ButtonPieces Art::accent_button()
{
    return all_states([&](State s) {
        int i = soft_sprite(std::string("button_accent_") + state_name(s), 17, 17,
            button_drawing(rounded_box(0, 0, 17, 17, 8), accent_colours, s, false, nullptr));
        return m_soft.piece(i, 8, 8, 8, 8);
    });
}

ButtonPieces Art::icon_button(Icon icon, int height, bool accent, bool checked_look, int cell)
{
    // The icon sits in a cell at the left, which is a fixed border of the
    // picture; only the one column right of it stretches. The picture is
    // as high as the button, so nothing stretches vertically. The square
    // cell centres the icon a little right of its middle; a narrow one
    // leaves 7 pixels before it.
    if (cell <= 0)
        cell = height;
    const int width = cell + 1 + 8;
    const double icon_x = cell == height ? (height - 20) / 2.0 + 2 : 7, icon_y = (height - 20) / 2.0;
    return handheld_states(
        [&](State s) {
            std::string name = "iconbutton_" + std::to_string(int(icon)) + "_" + std::to_string(height)
                + (cell == height ? "" : "x" + std::to_string(cell))
                + (accent              ? "_accent_"
                        : checked_look ? "_checked_"
                                       : "_raised_")
                + state_name(s);
            int i = soft_sprite(name, width, height,
                button_drawing(rounded_box(0, 0, width, height, 8), accent ? accent_colours : raised_colours,
                    s, checked_look,
                    [=](Raster& r, Rgb colour) { draw_icon(r, icon, icon_x, icon_y, colour); }));
            return m_soft.piece(i, cell, 0, 8, 0);
        },
        true);
}

ButtonPieces Art::big_disc(int diameter)
{
    // Raised with an accent ring; pressed it fills with the accent. The big
    // button is the only focusable control of its stage, so focus needs no
    // look of its own.
    const int c = diameter / 2;
    auto make = [&](const char* state, Rgb fill, double ring_width) {
        int i = soft_sprite("bigdisc_" + std::to_string(diameter) + "_" + state, diameter, diameter,
            [=](Raster& r) {
                r.fill(disc(diameter), fill);
                if (ring_width > 0)
                    r.fill(inner_band(disc(diameter), ring_width), p::accent);
            });
        return m_soft.piece(i, c, c, c, c);
    };
    return handheld_states(
        [&](State s) {
            return s == State::Pressed ? make("pressed", p::accent, 0) : make("normal", p::raised, 4);
        },
        false);
}

ButtonPieces Art::confirm_disc(int diameter)
{
    const int c = diameter / 2;
    const double d = diameter;
    auto check = [d](Raster& r, Rgb colour) {
        r.fill(stroke({ { d * 0.30, d * 0.52 }, { d * 0.44, d * 0.66 }, { d * 0.71, d * 0.37 } }, d / 13),
            colour);
    };
    auto make = [&](State s) {
        int i = soft_sprite("confirm_" + std::to_string(diameter) + "_" + state_name(s), diameter, diameter,
            button_drawing(disc(diameter), accent_colours, s, false, check));
        return m_soft.piece(i, c, c, c, c);
    };
    // The only focusable control of its stage: no focus look either.
    return handheld_states(make, false);
}

ButtonPieces Art::nudge(int size, bool right)
{
    const double s = size;
    auto chevron = [s, right](Raster& r, Rgb colour) {
        double near = right ? 0.43 : 0.57, far = right ? 0.59 : 0.41;
        r.fill(stroke({ { s * near, s * 0.32 }, { s * far, s * 0.5 }, { s * near, s * 0.68 } }, s / 11),
            colour);
    };
    auto make = [&](State st) {
        int i = soft_sprite("nudge_" + std::to_string(size) + (right ? "_right_" : "_left_") + state_name(st),
            size, size, button_drawing(rounded_box(0, 0, s, s, s / 4.5), raised_colours, st, false, chevron));
        return m_soft.whole(i);
    };
    // Never focusable: the arrows answer the Left and Right keys instead.
    return handheld_states(make, false);
}

Piece Art::list_icon(Icon icon)
{
    Rgb colour = icon == Icon::Folder ? p::accent : icon == Icon::Up ? p::text_secondary : p::text;
    int i = soft_sprite("listicon_" + std::to_string(int(icon)), 20, 20,
        [=](Raster& r) { draw_icon(r, icon, 0, 0, colour); });
    return m_soft.whole(i);
}

Piece Art::program_icon(int size)
{
    int i = soft_sprite("program_icon_" + std::to_string(size), size, size,
        [size](Raster& r) { draw_program_icon(r, size); });
    return m_soft.whole(i);
}

Piece Art::edit_field(Rgb backdrop, bool focused, bool disabled)
{
    const Rgb border = disabled ? p::raised_hover : focused ? p::accent : p::disabled_fill;
    const Rgb field = disabled ? mix(p::surface, p::background, 0.5) : p::background;
    const double width = focused ? 2 : 1;
    int i = flat_sprite(
        std::string("edit_")
            + (disabled       ? "disabled"
                    : focused ? "focused"
                              : "normal")
            + "_on_" + hex_name(backdrop),
        13, 13,
        [=](Raster& r) {
            r.fill(rounded_box(0, 0, 13, 13, 6), border);
            r.fill(rounded_box(width, width, 13 - 2 * width, 13 - 2 * width, 6 - width), field);
        },
        backdrop);
    return m_flat.piece(i, 6, 6, 6, 6);
}

Piece Art::progress_groove(int height, Rgb backdrop)
{
    const int c = height / 2;
    int i = flat_sprite(
        "progress_groove_" + std::to_string(height), 2 * c + 1, height,
        [=](Raster& r) { r.fill(rounded_box(0, 0, 2 * c + 1, height, c), p::raised_hover); }, backdrop);
    return m_flat.piece(i, c, 0, c, 0);
}

Piece Art::progress_fill(int height, Rgb backdrop)
{
    const int c = height / 2;
    int i = flat_sprite(
        "progress_fill_" + std::to_string(height), 2 * c + 1, height,
        [=](Raster& r) { r.fill(rounded_box(0, 0, 2 * c + 1, height, c), p::accent); }, backdrop);
    return m_flat.piece(i, c, 0, c, 0);
}

Piece Art::position_track(int height, int groove, int side)
{
    // The groove runs between the bar's inner borders with square ends, so
    // that the played part drawn over it starts exactly where it starts.
    const double top = (height - groove) / 2.0;
    int i = flat_sprite(
        "position_track_" + std::to_string(height) + "_" + std::to_string(side), 2 * side + 1, height,
        [=](Raster& r) { r.fill(rounded_box(side, top, 1, groove, 0), p::raised_hover); }, p::background);
    return m_flat.piece(i, side, 0, side, 0);
}

Piece Art::position_played(int inner_height, int groove)
{
    const double top = (inner_height - groove) / 2.0;
    int i = flat_sprite(
        "position_played_" + std::to_string(inner_height), 1, inner_height,
        [=](Raster& r) { r.fill(rounded_box(-1, top, 3, groove, 0), p::played); }, p::background);
    return m_flat.whole(i);
}

Piece Art::position_selection(int inner_height, int groove, int mark_width)
{
    // Start mark | selection | play position (where the finish goes, so
    // in the finish mark's colour), the marks standing out of the groove
    // over the whole inner height.
    const double top = (inner_height - groove) / 2.0, m = mark_width;
    int i = flat_sprite(
        "position_selection_" + std::to_string(inner_height), 2 * mark_width + 1, inner_height,
        [=](Raster& r) {
            r.fill(rounded_box(m - 0.5, top, 2, groove, 0), p::accent);
            r.fill(rounded_box(0, 0, m, inner_height, m / 2), p::start_mark);
            r.fill(rounded_box(m + 1, 0, m, inner_height, m / 2), p::finish_mark);
        },
        p::background);
    return m_flat.piece(i, mark_width, 0, mark_width, 0);
}

Piece Art::scroll_page(int thickness, bool vertical)
{
    const int w = vertical ? thickness : 1, h = vertical ? 1 : thickness;
    const double groove = 2, at = (thickness - groove) / 2.0;
    int i = flat_sprite(
        std::string("scroll_page_") + (vertical ? "v" : "h") + std::to_string(thickness), w, h,
        [=](Raster& r) {
            if (vertical)
                r.fill(rounded_box(at, -1, groove, 3, 0), p::surface);
            else
                r.fill(rounded_box(-1, at, 3, groove, 0), p::surface);
        },
        p::background);
    return m_flat.whole(i);
}

Piece Art::scroll_thumb(int thickness, int length, bool vertical, bool pressed)
{
    const int w = vertical ? thickness : length, h = vertical ? length : thickness;
    const double pill = std::max(3.0, std::round(thickness / 3.0)), at = (thickness - pill) / 2.0;
    const Rgb colour = pressed ? p::accent : p::disabled_fill;
    int i = flat_sprite(
        std::string("scroll_thumb_") + (vertical ? "v" : "h") + std::to_string(thickness) + "_"
            + std::to_string(length) + (pressed ? "_pressed" : ""),
        w, h,
        [=](Raster& r) {
            if (vertical)
                r.fill(rounded_box(at, 2, pill, length - 4, pill / 2), colour);
            else
                r.fill(rounded_box(2, at, length - 4, pill, pill / 2), colour);
        },
        p::background);
    return m_flat.whole(i);
}

}
