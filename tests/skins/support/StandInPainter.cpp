/*
 * Paints a Form into a bitmap as the program's controls would, from the pictures, fonts and
 * colours ModelReader collected, in the state a StandIn gives: pressed, focused and disabled
 * controls, texts, list rows and the selected row, progress and range values, the panel shown, and
 * whether texts are left out. paint_form draws the form background, then the top-level controls in
 * paint_order; paint_control dispatches by kind, and panels recurse through it. Looks fall back
 * through look_or, and looks.at and pictures.at throw std::out_of_range for an entry that was
 * never read.
 */
#include "skins/support/StandInPainter.h"

#include "skins/support/LabelText.h"

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Drawing.h"

#include <algorithm>
#include <cmath>

namespace skin_check {

using pelmo::platform::Bitmap;
using pelmo::platform::DeviceContext;

namespace {

Point at(const Rect& r) { return { r.left, r.top }; }
Size size_of(const Rect& r) { return { r.width(), r.height() }; }

void draw(DeviceContext& dc, const pelmo::Picture& p, const Rect& r) { p.draw(dc, at(r), size_of(r)); }

// Returns the named look when it gives a picture or a colour, else the fallback; a pressed checked
// box with no CheckedPressed picture or colour uses CheckedNormal.
const Look& look_or(const Control& c, const std::u16string& name, const std::u16string& fallback)
{
    auto it = c.looks.find(name);
    if (it != c.looks.end() && (!it->second.picture.is_empty() || it->second.colour))
        return it->second;
    return c.looks.at(fallback);
}

// Nothing is drawn without text or font; a look without colour draws with a default SkinColor.
void draw_text(DeviceContext& dc, const Look& look, std::u16string_view text, const Rect& box, int h, int v,
    bool ellipsis = false)
{
    if (text.empty() || look.font.is_empty())
        return;
    look.font.draw_text(dc, look.colour.value_or(pelmo::SkinColor {}), text, at(box), size_of(box), h, v,
        ellipsis);
}

// Picks the look by disabled, then pressed, then focused, then normal, behind the Checked prefix
// when a check box is checked, which also switches to checked_text. Undrawn buttons paint nothing.
void paint_button(DeviceContext& dc, const Control& c, const StandIn& s)
{
    if (!c.drawn)
        return;
    const bool checked = c.kind == Kind::CheckBox && s.checked;
    const std::u16string prefix = checked ? u"Checked" : u"";
    std::u16string state = s.disabled.count(c.name) ? u"Disabled"
        : s.pressed.count(c.name)                   ? u"Pressed"
        : s.focused.count(c.name)                   ? u"NormalFocus"
                                                    : u"Normal";
    const Look& look = look_or(c, prefix + state, prefix + u"Normal");
    draw(dc, look.picture, c.rect);
    if (!s.without_text)
        draw_text(dc, look, checked ? c.checked_text : c.text, text_box(c), c.h_align, c.v_align);
}

// Draws the Normal picture, then the text from StandIn::texts when it holds the label's name, else
// the skin text.
void paint_label(DeviceContext& dc, const Control& c, const StandIn& s)
{
    const Look& look = c.looks.at(u"Normal");
    draw(dc, look.picture, c.rect);
    if (s.without_text)
        return;
    auto it = s.texts.find(c.name);
    const std::u16string& text = it != s.texts.end() ? it->second : c.text;
    const Rect box = text_box(c);
    std::vector<std::u16string> lines = label_lines(look.font, text, box.width(), c.wrap);
    if (lines.size() == 1) {
        Rect one = box;
        // A single vertically centred line may spread into the borders by the smaller one; borders
        // of 4 above and 6 below grow the box 4 each way.
        if (c.v_align == 1) {
            const int grow = std::min(c.border_min.y, c.border_max.y);
            one.top -= grow;
            one.bottom += grow;
        }
        draw_text(dc, look, lines[0], one, c.h_align, c.v_align, c.ellipsis);
        return;
    }
    // Several lines stack by the font height, measured on an empty string. Example: height 100,
    // borders 10 and 10, three centred lines of 20 give total 60 and a first line at 10 + (80 -
    // 60) / 2 = 20.
    const int line_h = look.font.measure(u"").height;
    const int total = line_h * int(lines.size());
    const int height = c.rect.height();
    int top = c.v_align == 0 ? c.border_min.y
        : c.v_align == 1
        ? c.border_min.y + std::max(0, (height - c.border_min.y - c.border_max.y - total) / 2)
        : height - c.border_max.y - total;
    DeviceContext clipped = dc;
    clipped.intersect_clip(c.rect);
    for (const std::u16string& line : lines) {
        // The first line that would end below the label stops the loop; with ellipsis an ellipsis
        // is drawn left-aligned in its place.
        if (top + line_h > height) {
            if (c.ellipsis)
                draw_text(clipped, look, u"\u2026",
                    Rect::from_size({ c.rect.left + c.border_min.x, c.rect.top + top },
                        { box.width(), line_h }),
                    0, 0);
            break;
        }
        draw_text(clipped, look, line,
            Rect::from_size({ c.rect.left + c.border_min.x, c.rect.top + top }, { box.width(), line_h }),
            c.h_align, 0, c.ellipsis);
        top += line_h;
    }
}

// Shrinks the picture to fit and never enlarges it, keeping its proportions, then places it by the
// alignments. Example: 200 x 100 in a 100 x 100 rect scales by 0.5 to 100 x 50, and vertical
// centring puts it 25 down.
void paint_picture(DeviceContext& dc, const Control& c)
{
    const pelmo::Picture& p = c.pictures.at(u"Picture");
    const Size ps = p.size();
    if (ps.width <= 0 || ps.height <= 0)
        return;
    const double scale
        = std::min({ 1.0, double(c.rect.width()) / ps.width, double(c.rect.height()) / ps.height });
    const Size drawn { int(ps.width * scale), int(ps.height * scale) };
    auto place = [](int start, int extent, int inner, int align) {
        return align == 0 ? start : align == 1 ? start + (extent - inner) / 2 : start + extent - inner;
    };
    p.draw(dc,
        { place(c.rect.left, c.rect.width(), drawn.width, c.h_align),
            place(c.rect.top, c.rect.height(), drawn.height, c.v_align) },
        drawn);
}

// Lays rows of ItemHeight from the inner top in three columns: icon, indent, and the rest for the
// name.
void paint_file_list(DeviceContext& dc, const Control& c, const StandIn& s)
{
    draw(dc, c.pictures.at(u"Normal"), c.rect);
    const int row_h = c.ints.at(u"ItemHeight");
    const int scroll_w = c.ints.at(u"ScrollWidth");
    Rect body { c.rect.left + c.border_min.x, c.rect.top + c.border_min.y, c.rect.right - c.border_max.x,
        c.rect.bottom - c.border_max.y };
    // The bar takes ScrollWidth from the right only when the rows do not all fit.
    const bool needs_bar = row_h * int(s.rows.size()) > body.height();
    if (needs_bar)
        body.right -= scroll_w;
    const int icon_w = c.ints.at(u"IconWidth"), indent = c.ints.at(u"IndentWidth");
    const int columns[3] = { icon_w, indent, std::max(0, body.width() - icon_w - indent) };
    DeviceContext clipped = dc;
    clipped.intersect_clip(body);
    for (size_t row = 0; row < s.rows.size(); ++row) {
        const int y = body.top + int(row) * row_h;
        if (y >= body.bottom)
            break;
        const bool selected = int(row) == s.selected_row;
        const Look& look = selected ? look_or(c, u"ItemSelection", u"ItemNormal") : c.looks.at(u"ItemNormal");
        int x = body.left;
        for (int column = 0; column < 3; ++column) {
            const Rect cell = Rect::from_size({ x, y }, { columns[column], row_h });
            if (columns[column] > 0)
                draw(clipped, look.picture, cell);
            if (column == 0) {
                const ListRow& r = s.rows[row];
                // Kind 1 shows IconUp, 2 IconFolder and anything else IconAudioFile, each centred
                // at its own size.
                const pelmo::Picture& icon = c.pictures.at(r.kind == 1 ? u"IconUp"
                        : r.kind == 2                                  ? u"IconFolder"
                                                                       : u"IconAudioFile");
                const Size is = icon.size();
                icon.draw(clipped,
                    { cell.left + (cell.width() - is.width) / 2, cell.top + (cell.height() - is.height) / 2 },
                    is);
            } else if (column == 2 && !s.without_text) {
                draw_text(clipped, look, s.rows[row].name, cell, 0, 1, true);
            }
            x += columns[column];
        }
    }
    // The thumb sits as if the list had scrolled just far enough to show the selected row at the
    // bottom. Example: 20 rows, 8 visible, row 12 selected: range 12, top row 5; a 200 high area
    // and a 40 high thumb give travel 160 and a thumb 160 * 5 / 12 = 66 down. The std::max calls
    // keep both divisions off zero.
    if (needs_bar && c.vertical_bar) {
        const ScrollBar& bar = *c.vertical_bar;
        const Rect area { body.right, body.top, body.right + scroll_w, body.bottom };
        const pelmo::Picture& page = bar.parts.at(u"Space").at(u"Normal").picture;
        const pelmo::Picture& thumb = bar.parts.at(u"Track").at(u"Normal").picture;
        draw(dc, page, area);
        const int thumb_len = thumb.size().height;
        const int visible = body.height() / std::max(1, row_h);
        const int range = std::max(1, int(s.rows.size()) - visible);
        const int top_row = std::clamp(s.selected_row - visible + 1, 0, range);
        const int travel = std::max(0, area.height() - thumb_len);
        thumb.draw(dc, { area.left, area.top + travel * top_row / range }, { scroll_w, thumb_len });
    }
}

void paint_position_bar(DeviceContext& dc, const Control& c, const StandIn& s)
{
    const int iw = c.rect.width() - c.border_min.x - c.border_max.x;
    const int ih = c.rect.height() - c.border_min.y - c.border_max.y;
    const double half = c.ints.at(u"TrackWidth") * 0.5;
    auto nearest = [](double v) { return int(v + 0.5); };
    draw(dc, c.pictures.at(u"Right"), c.rect);
    c.pictures.at(u"Left").draw(dc, { c.rect.left + c.border_min.x, c.rect.top + c.border_min.y },
        { nearest(iw * s.from), ih });
    const int a = nearest(iw * s.from - half), b = nearest(iw * s.to - half);
    c.pictures.at(u"Middle").draw(dc, { c.rect.left + c.border_min.x + a, c.rect.top + c.border_min.y },
        { c.ints.at(u"TrackWidth") + b - a, ih });
}

// Progress is drawn from the left over the width less TrackSize, times s.progress; 210 wide,
// TrackSize 10 and progress 0.5 give 100.
void paint_progress(DeviceContext& dc, const Control& c, const StandIn& s)
{
    draw(dc, c.pictures.at(u"Background"), c.rect);
    const int t = c.ints.at(u"TrackSize");
    c.pictures.at(u"Progress")
        .draw(dc, at(c.rect), { int((c.rect.width() - t) * s.progress), c.rect.height() });
}

// Text appears only when StandIn::texts holds it, shown as a selection: the Selection picture
// covers the text's measured width over the inner height, and the text draws in that look,
// left-aligned and centred vertically, clipped to the inner rect.
void paint_edit(DeviceContext& dc, const Control& c, const StandIn& s)
{
    if (c.rect.is_empty())
        return;
    const bool focused = s.focused.count(c.name) > 0;
    const Look& look = c.looks.at(focused ? u"NormalFocused" : u"Normal");
    draw(dc, look.picture, c.rect);
    if (s.without_text)
        return;
    auto it = s.texts.find(c.name);
    if (it == s.texts.end())
        return;
    const Rect inner { c.rect.left + c.border_min.x, c.rect.top + c.border_min.y,
        c.rect.right - c.border_max.x, c.rect.bottom - c.border_max.y };
    // The proposed name arrives selected.
    const Look& selection = c.looks.at(focused ? u"SelectionFocused" : u"Selection");
    const Size extent = look.font.measure(it->second);
    DeviceContext clipped = dc;
    clipped.intersect_clip(inner);
    draw(clipped, selection.picture, Rect::from_size(at(inner), { extent.width, inner.height() }));
    draw_text(clipped, selection, it->second, inner, 0, 1);
}

void paint_control(DeviceContext& dc, const Control& c, const StandIn& s)
{
    switch (c.kind) {
    case Kind::Button:
    case Kind::CheckBox:
        paint_button(dc, c, s);
        break;
    case Kind::Label:
        paint_label(dc, c, s);
        break;
    case Kind::Picture:
        paint_picture(dc, c);
        break;
    // A panel paints its background, then its children by z_order through this same function.
    case Kind::Panel:
        draw(dc, c.background, c.rect);
        for (const Control* child : paint_order(c.children))
            paint_control(dc, *child, s);
        break;
    case Kind::FileList:
        paint_file_list(dc, c, s);
        break;
    case Kind::Waveform:
        draw(dc, c.background, c.rect);
        break;
    case Kind::PositionBar:
        paint_position_bar(dc, c, s);
        break;
    case Kind::Progress:
        paint_progress(dc, c, s);
        break;
    case Kind::Edit:
        paint_edit(dc, c, s);
        break;
    case Kind::SoftKey:
    // Soft keys and MenuMain controls are never painted.
    case Kind::MenuMain:
        break;
    }
}

}

// The rect less BorderMin at the top-left and BorderMax at the bottom-right; button and label
// texts are laid out in it.
Rect text_box(const Control& c)
{
    return { c.rect.left + c.border_min.x, c.rect.top + c.border_min.y, c.rect.right - c.border_max.x,
        c.rect.bottom - c.border_max.y };
}

// Inserts each control before the first one already placed with equal or higher z_order, so higher
// z_order paints later and, among equal ones, earlier controls paint later and sit on top.
// Example: A 2, B 1, C 2 give B, C, A.
std::vector<const Control*> paint_order(const std::vector<Control>& children)
{
    std::vector<const Control*> order;
    for (const Control& c : children) {
        auto it = std::find_if(order.begin(), order.end(),
            [&](const Control* o) { return o->z_order >= c.z_order; });
        order.insert(it, &c);
    }
    return order;
}

// Only the panel named by s.panel is painted, and the position bar only when s.position_bar is
// set; every other control goes to paint_control.
void paint_form(Bitmap& target, const Form& form, const StandIn& s)
{
    DeviceContext dc(&target);
    form.background.draw(dc, { 0, 0 }, form.size);
    for (const Control* c : paint_order(form.controls)) {
        if (c->kind == Kind::Panel && c->name != s.panel)
            continue;
        if (c->kind == Kind::PositionBar && !s.position_bar)
            continue;
        paint_control(dc, *c, s);
    }
}

}
