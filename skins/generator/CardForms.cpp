/*
 * Writes the parts the card dialogs share: the skin head, a form with a dimmed backdrop and a card
 * frame, card buttons and text styles. begin_card_form opens a form section and returns a Card
 * whose y cursor take advances as callers stack content down the card; the callers close the form
 * themselves.
 */
#include "CardForms.h"
#include "Skins.h"

namespace skinart {

namespace p = palette;

void write_skin_head(SkinSourceWriter& w, const Atlas& flat, const Atlas& soft)
{
    std::vector<SizeVariant> sizes;
    for (const ScreenSize& s : screen_sizes())
        sizes.push_back({ s.width, s.height });
    // One size entry per screen size, in the order screen_sizes gives them.
    w.header(SkinVersion, "PS", sizes);
    w.picture_list({ &flat, &soft });
    w.font("small", "9 0 0 0 DejaVu Sans");
    w.font("small_bold", "9 1 0 0 DejaVu Sans");
    w.font("text", "10 0 0 0 DejaVu Sans");
    w.font("button", "10 1 0 0 DejaVu Sans");
    w.font("title", "11 1 0 0 DejaVu Sans");
    w.font("big_small", "12 1 0 0 DejaVu Sans");
    w.font("big", "14 1 0 0 DejaVu Sans");
}

Rect Card::take(int height, int gap_after)
{
    // With y at 20, take(40, 12) returns a row at 20 that is 40 high and moves y to 72; nothing
    // checks it against the inner rectangle's bottom.
    Rect r { inner.x, y, inner.w, height };
    y += height + gap_after;
    return r;
}

Card begin_card_form(SkinBuilder& b, const std::string& name, const Variant& v, int height, bool at_top,
    const std::string& caption_key)
{
    SkinSourceWriter& w = b.w;
    w.begin_form(v.section(name));
    w.point("Size", v.width, v.height);
    w.string("Devices", std::string(1, v.device));
    // Fills the work area (and grows with a larger one).
    w.integer("StartPosition", 3);
    w.picture("Background", b.art.solid(p::scrim));
    // The caption control is declared only when a caption key is given, matching the block written
    // below.
    if (!caption_key.empty())
        w.auto_control("frmCaption", "Auto.Button");
    w.auto_control("frmCard", "Auto.Frame");

    Card card;
    const int x = v.card_margin;
    // On a 320 high form with a 200 high card: at_top gives min(8, 60) = 8, otherwise 60. A card
    // taller than the form gives a negative offset either way.
    const int y = at_top ? std::min(8, (v.height - height) / 2) : (v.height - height) / 2;
    card.box = { x, y, v.width - 2 * x, height };
    card.inner = { x + v.card_padding, y + v.card_padding, card.box.w - 2 * v.card_padding,
        height - 2 * v.card_padding };
    card.y = card.inner.y;

    if (!caption_key.empty()) {
        w.begin_control("frmCaption");
        w.string("Action", "CAPTION");
        w.string("Text", caption_key);
        // A zero size: the caption sets the window title and takes no room on the form.
        w.point("Size", 0, 0);
        w.end();
    }
    w.begin_control("frmCard");
    // Centred across; content keeps its place from the top, so that it never
    // drifts off the card when the form is larger than the skin's size.
    b.geometry(card.box, Anchor::Centre, Anchor::Near);
    w.picture("Normal", b.art.card(p::surface, p::scrim));
    w.integer("ZOrder", -1);
    w.end();
    // The form section is still open; the caller ends it after adding its content.
    return card;
}

void card_button(SkinBuilder& b, const Variant& v, const std::string& name, const Rect& r, bool accent,
    const std::string& text_key, const std::string& action)
{
    SkinSourceWriter& w = b.w;
    w.begin_control(name);
    // Only the rectangle and looks are left out on a phone; text and action are still written, for
    // the soft key.
    if (v.phone()) {
        w.point("Size", 0, 0);
    } else {
        b.geometry(r, Anchor::Centre, Anchor::Near);
        ButtonPieces pieces = accent ? b.art.accent_button() : b.art.raised_button();
        b.looks(button_looks(pieces, v.button_font, accent ? p::on_accent : p::text,
            accent ? p::on_accent : p::text));
        b.alignment(HAlign::Centre, VAlign::Centre);
        w.point("BorderMin", 4, 0);
    }
    w.string("Text", text_key);
    w.string("Action", action);
    w.end();
}

TextStyle card_text(const Variant& v)
{
    TextStyle s;
    s.font = v.text_font;
    s.colour = p::text;
    s.wrap = true;
    s.ellipsis = true;
    return s;
}

TextStyle card_title(const Variant& v)
{
    TextStyle s;
    s.font = v.title_font;
    s.colour = p::text;
    s.ellipsis = true;
    return s;
}

TextStyle card_note(const Variant& v)
{
    TextStyle s;
    s.font = "small";
    s.colour = p::text_secondary;
    s.wrap = true;
    s.ellipsis = true;
    return s;
}

void menu_main(SkinBuilder& b) { b.empty_control("MenuMain"); }

}
