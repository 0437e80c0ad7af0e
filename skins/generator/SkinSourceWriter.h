#pragma once
// Writes skin source text for skinc: the header lines, forms with their
// controls and automatic controls, kinds, and typed properties. Pictures
// are atlas pieces, written as the atlas name and the piece's four points.

#include "Atlas.h"
#include "Colour.h"

#include <string>
#include <vector>

namespace skinart {

struct SizeVariant {
    int width { 0 }, height { 0 };
};

class SkinSourceWriter {
public:
    void comment(const std::string& text);
    void blank() { m_text += "\n"; }
    void header(const std::string& version, const std::string& devices,
        const std::vector<SizeVariant>& sizes);
    void picture_list(const std::vector<const Atlas*>& atlases);
    void font(const std::string& id, const std::string& description);

    void begin_form(const std::string& name);
    void begin_control(const std::string& name);
    void begin_kind(const std::string& name);
    void end();
    void auto_control(const std::string& name, const std::string& type);

    void integer(const std::string& name, int value);
    void point(const std::string& name, int x, int y);
    void string(const std::string& name, const std::string& value);
    void colour(const std::string& name, Rgb value);
    void picture(const std::string& name, const Piece& piece);
    void font_ref(const std::string& name, const std::string& font_id);

    const std::string& text() const { return m_text; }

private:
    void line(const std::string& text);
    std::string m_text;
    int m_depth { 0 };
};

std::string quoted(const std::string& text);

}
