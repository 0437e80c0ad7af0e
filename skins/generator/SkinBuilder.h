#pragma once
// Helpers that write the common shapes of skin sections: a control's
// rectangle and anchors, looks (picture, font and colour under one name),
// the six looks of a button, a label's text style, soft keys.

#include "Art.h"
#include "SkinSourceWriter.h"

#include <string>

namespace skinart {

struct Rect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

// How a control follows its container when that is larger than the skin's
// size: keep the near offset, stretch, keep the far offset, or stay centred.
enum class Anchor { Near, Stretch, Far, Centre };

struct Look {
    Piece picture;
    std::string font; // a font id of the skin's list; empty: none
    Rgb colour;
};

struct ButtonLooks {
    Look normal, focus, pressed, highlighted, highlighted_focus, disabled;
};

// Looks from button pieces: `text` colour on every state but the disabled
// one, in `font`.
ButtonLooks button_looks(const ButtonPieces& pieces, const std::string& font, Rgb text, Rgb pressed_text);

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

struct TextStyle {
    std::string font;
    Rgb colour;
    HAlign h { HAlign::Centre };
    VAlign v { VAlign::Centre };
    bool wrap { false };
    bool ellipsis { false };
    int inset_x { 0 }, inset_y { 0 }; // BorderMin (BorderMax the same)
};

class SkinBuilder {
public:
    SkinBuilder(SkinSourceWriter& writer, Art& art)
        : w(writer)
        , art(art)
    {
    }

    // "Position", "Size" and, when not Near, "AnchorX" / "AnchorY".
    void geometry(const Rect& r, Anchor x = Anchor::Near, Anchor y = Anchor::Near);
    void look(const std::string& name, const Look& look);
    // The six looks, with `prefix` ("Checked") before each name.
    void looks(const ButtonLooks& looks, const std::string& prefix = "");
    void text_style(const TextStyle& style, bool disabled_colour = true);
    void alignment(HAlign h, VAlign v);

    // A label with a background picture (may be empty) and a text style;
    // `text_key` empty when the program sets the text.
    void label(const std::string& name, const Rect& r, const TextStyle& style, const Piece& background,
        const std::string& text_key, Anchor x = Anchor::Near, Anchor y = Anchor::Near);
    // A soft key: a control that only names its text.
    void soft_key(const std::string& name, const std::string& text_key);
    // A control the program creates that draws nothing of its own.
    void empty_control(const std::string& name);

    SkinSourceWriter& w;
    Art& art;
};

const char* anchor_name(Anchor a);

}
