/*
 * Writes common groups of skin properties through the SkinSourceWriter held in w: control geometry
 * and anchors, named looks, the six button states and label text styles. label, soft_key and
 * empty_control each open a control with begin_control and close it with end, so they need an open
 * form. The other helpers only write properties into whichever section is open.
 */
#include "SkinBuilder.h"

namespace skinart {

const char* anchor_name(Anchor a)
{
    switch (a) {
    case Anchor::Near:
        return "MIN_SIDE";
    case Anchor::Stretch:
        return "BOTH_SIDE";
    case Anchor::Far:
        return "MAX_SIDE";
    case Anchor::Centre:
        return "CENTER";
    }
    // A value outside the four enumerators falls back to the name used for Near.
    return "MIN_SIDE";
}

// The initialisers follow ButtonLooks' field order: normal, focus, pressed, highlighted,
// highlighted_focus and disabled. Only pressed uses pressed_text, and only disabled uses
// palette::disabled_text.
ButtonLooks button_looks(const ButtonPieces& p, const std::string& font, Rgb text, Rgb pressed_text)
{
    // A pen does not hover: the control a tap leaves "highlighted" is only
    // the last one touched, so the highlighted looks are the normal ones
    // (a lighter button after the tap read as still pressed or selected).
    return { { p.normal, font, text }, { p.focus, font, text }, { p.pressed, font, pressed_text },
        { p.normal, font, text }, { p.focus, font, text }, { p.disabled, font, palette::disabled_text } };
}

void SkinBuilder::geometry(const Rect& r, Anchor x, Anchor y)
{
    w.point("Position", r.x, r.y);
    w.point("Size", r.w, r.h);
    // Near is left unwritten, so a control anchored Near on both axes gets only Position and Size.
    if (x != Anchor::Near)
        w.string("AnchorX", anchor_name(x));
    if (y != Anchor::Near)
        w.string("AnchorY", anchor_name(y));
}

void SkinBuilder::look(const std::string& name, const Look& look)
{
    // An empty picture or font is skipped, but the colour is written in every case.
    if (!look.picture.is_empty())
        w.picture(name, look.picture);
    if (!look.font.empty())
        w.font_ref(name, look.font);
    w.colour(name, look.colour);
}

void SkinBuilder::looks(const ButtonLooks& l, const std::string& prefix)
{
    // The prefix goes before each state name, for example "Checked" gives "CheckedNormal" and
    // "CheckedDisabled".
    look(prefix + "Normal", l.normal);
    look(prefix + "NormalFocus", l.focus);
    look(prefix + "Pressed", l.pressed);
    look(prefix + "Highlighted", l.highlighted);
    look(prefix + "HighlightedFocus", l.highlighted_focus);
    look(prefix + "Disabled", l.disabled);
}

void SkinBuilder::alignment(HAlign h, VAlign v)
{
    // Every value other than Left or Right is written as centred. The vertical centre is spelled
    // "VCENTER".
    w.string("HAlignment", h == HAlign::Left ? "LEFT" : h == HAlign::Right ? "RIGHT" : "CENTER");
    w.string("VAlignment", v == VAlign::Top ? "TOP" : v == VAlign::Bottom ? "BOTTOM" : "VCENTER");
}

void SkinBuilder::text_style(const TextStyle& s, bool disabled_colour)
{
    w.font_ref("Normal", s.font);
    w.colour("Normal", s.colour);
    if (disabled_colour)
        w.colour("Disabled", palette::disabled_text);
    alignment(s.h, s.v);
    if (s.wrap)
        w.integer("Wrap", 1);
    if (s.ellipsis)
        w.integer("Ellipsis", 1);
    // Only BorderMin is written, and only when one of the insets is nonzero.
    if (s.inset_x || s.inset_y)
        w.point("BorderMin", s.inset_x, s.inset_y);
}

void SkinBuilder::label(const std::string& name, const Rect& r, const TextStyle& style,
    const Piece& background, const std::string& text_key, Anchor x, Anchor y)
{
    w.begin_control(name);
    geometry(r, x, y);
    if (!background.is_empty())
        w.picture("Normal", background);
    // This uses the default disabled_colour, so every label also gets a "Disabled" colour.
    text_style(style);
    if (!text_key.empty())
        w.string("Text", text_key);
    w.end();
}

void SkinBuilder::soft_key(const std::string& name, const std::string& text_key)
{
    w.begin_control(name);
    w.string("Text", text_key);
    w.end();
}

void SkinBuilder::empty_control(const std::string& name)
{
    w.begin_control(name);
    // A zero size is written so the control takes no space in the layout.
    w.point("Size", 0, 0);
    w.end();
}

}
