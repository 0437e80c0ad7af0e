#pragma once
// The dialogs' common shape: a form filling the work area with a dimmed
// backdrop, and a rounded card in the middle that holds the content.
// Buttons of a card are drawn on a Pocket PC; on a Smartphone their
// actions turn them into soft keys, so the card holds no button row.

#include "SkinBuilder.h"
#include "Variants.h"

#include <string>

namespace skinart {

// What both skins begin with: the version text, both device letters, the
// screen sizes, the pictures of the two atlases, and the fonts: id and
// description (size in points, bold, italic, underline, face); sizes in
// pixels at scale 1: small 12, text 13, title 15, big 19.
void write_skin_head(SkinSourceWriter& w, const Atlas& flat, const Atlas& soft);

struct Card {
    Rect box; // the card
    Rect inner; // the card less its padding
    int y { 0 }; // next free line inside, for stacking content
    Rect take(int height, int gap_after);
};

// Begins the form section "<name>-<variant>" with the backdrop, the card
// (an automatic frame under everything) and, when `caption_key` is not
// empty, the window title. `height` is the card's height.
Card begin_card_form(SkinBuilder& b, const std::string& name, const Variant& v, int height, bool at_top,
    const std::string& caption_key);

// A card button: drawn with its looks on a Pocket PC, a soft key (no
// rectangle) on a Smartphone. `action` as the control reads it.
void card_button(SkinBuilder& b, const Variant& v, const std::string& name, const Rect& r, bool accent,
    const std::string& text_key, const std::string& action);

// Centred text on the card in the variant's text font.
TextStyle card_text(const Variant& v);
TextStyle card_title(const Variant& v);
TextStyle card_note(const Variant& v); // secondary, smaller

// The main menu control every dialog holds.
void menu_main(SkinBuilder& b);

}
