/*
 * Builds skin source text line by line in m_text, indenting each line two spaces for every open
 * section. m_depth tracks the nesting: forms and kinds open only at depth 0 and controls only at
 * depth 1 inside a form, while end closes the innermost section. A misplaced begin is reported
 * through design_error. Each property writer adds one typed line, strings are escaped by quoted,
 * and text() returns everything written so far.
 */
#include "SkinSourceWriter.h"

#include "DesignError.h"

namespace skinart {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // Backslashes and double quotes get a backslash before them, so a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void SkinSourceWriter::line(const std::string& text)
{
    // The indent is two spaces per depth, so a control's property at depth 2 gets four spaces.
    m_text += std::string(size_t(m_depth) * 2, ' ') + text + "\n";
}

void SkinSourceWriter::comment(const std::string& text) { line("# " + text); }

void SkinSourceWriter::header(const std::string& version, const std::string& devices,
    const std::vector<SizeVariant>& sizes)
{
    line("version " + quoted(version));
    line("devices " + quoted(devices));
    for (const SizeVariant& s : sizes)
        line("size " + std::to_string(s.width) + " " + std::to_string(s.height));
}

void SkinSourceWriter::picture_list(const std::vector<const Atlas*>& atlases)
{
    for (const Atlas* atlas : atlases)
        line("picture " + atlas->name());
}

void SkinSourceWriter::font(const std::string& id, const std::string& description)
{
    line("font " + id + " " + quoted(description));
}

void SkinSourceWriter::begin_form(const std::string& name)
{
    // A form may only open at top level, so it cannot nest in a form or a kind.
    if (m_depth != 0)
        design_error("form " + name + " inside another section");
    line("form " + name);
    ++m_depth;
}

void SkinSourceWriter::begin_control(const std::string& name)
{
    if (m_depth != 1)
        design_error("control " + name + " outside a form");
    line("control " + name);
    ++m_depth;
}

void SkinSourceWriter::begin_kind(const std::string& name)
{
    if (m_depth != 0)
        design_error("kind " + name + " inside another section");
    line("kind " + name);
    ++m_depth;
}

void SkinSourceWriter::end()
{
    // The depth drops before the line is written, so "end" lines up with the line that opened the
    // section.
    --m_depth;
    line("end");
}

void SkinSourceWriter::auto_control(const std::string& name, const std::string& type)
{
    line("auto " + name + " " + type);
}

void SkinSourceWriter::integer(const std::string& name, int value)
{
    line("int " + name + " " + std::to_string(value));
}

void SkinSourceWriter::point(const std::string& name, int x, int y)
{
    line("point " + name + " " + std::to_string(x) + " " + std::to_string(y));
}

void SkinSourceWriter::string(const std::string& name, const std::string& value)
{
    line("string " + name + " " + quoted(value));
}

void SkinSourceWriter::colour(const std::string& name, Rgb value)
{
    // The keyword is spelled "color", while the method is named colour.
    line("color " + name + " " + std::to_string(value.r) + " " + std::to_string(value.g) + " "
        + std::to_string(value.b));
}

void SkinSourceWriter::picture(const std::string& name, const Piece& piece)
{
    // piece.atlas must point at an atlas that holds piece.sprite.
    const Sprite& s = piece.atlas->sprite(piece.sprite);
    // (x1, y1) and (x4, y4) are the sprite's outer corners, and the two inner points sit the
    // piece's insets in from them. Example: a sprite at (10, 20), 30 × 40, with every inset 4
    // gives 10 20 14 24 36 56 40 60. The sprite's name follows as a "#" comment.
    const int x1 = s.x, y1 = s.y, x4 = s.x + s.width, y4 = s.y + s.height;
    line("picture " + name + " " + piece.atlas->name() + " " + std::to_string(x1) + " " + std::to_string(y1)
        + " " + std::to_string(x1 + piece.left) + " " + std::to_string(y1 + piece.top) + " "
        + std::to_string(x4 - piece.right) + " " + std::to_string(y4 - piece.bottom) + " "
        + std::to_string(x4) + " " + std::to_string(y4) + (piece.stretch ? " stretch" : " tile") + "   # "
        + s.name);
}

void SkinSourceWriter::font_ref(const std::string& name, const std::string& font_id)
{
    line("font " + name + " " + font_id);
}

}
