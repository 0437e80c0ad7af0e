/*
 * Turns skin source text into a SkinSource by reading one line at a time, splitting it into tokens
 * and acting on the first token according to the current block. Top-level statements set header
 * values or open a form or kind; inside a form, control opens a nested block, and end closes the
 * innermost one. m_form and m_section point at the last element of the vectors being filled, and
 * those vectors grow only while their owning block is current. Errors are recorded and parsing
 * goes on, so one run reports every faulty line.
 */
#include "SourceParser.h"

#include "pelmo/system/Text.h"

#include <charconv>
#include <limits>

namespace skinc {

namespace {

// A bare word or a quoted text with its escapes resolved; the quoted flag keeps a quoted "end" or
// "12" from being read as a keyword or a number.
struct Token {
    std::string text;
    bool quoted { false };
};

class Parser {
public:
    Parser(std::string_view text, const std::string& file, std::vector<std::string>& errors)
        : m_text(text)
        , m_file(file)
        , m_errors(errors)
    {
    }

    std::optional<SkinSource> run();

private:
    // Top takes header statements, Form takes control, auto and properties, and Control and Kind
    // take properties only, so blocks nest at most form then control.
    enum class Block { Top, Form, Control, Kind };

    bool next_line();
    bool tokenize(std::string_view line);
    void error(const std::string& what) { m_errors.push_back(where().text() + ": " + what); }
    Location where() const { return { m_file, m_line }; }
    bool expect_count(size_t low, size_t high, const char* usage);
    bool integer(size_t index, int64_t low, int64_t high, int64_t& out);
    std::u16string wide(size_t index) const { return pelmo::from_utf8(m_tokens[index].text); }

    void top_statement(SkinSource& skin);
    bool property_statement(Section& section);
    void form_statement(Form& form);

    std::string_view m_text;
    // Byte position of the next unread line in m_text.
    size_t m_offset { 0 };
    std::string m_file;
    // Counts every physical line, blank and comment lines included, so locations match the file.
    int m_line { 0 };
    std::vector<std::string>& m_errors;
    std::vector<Token> m_tokens;

    Block m_block { Block::Top };
    // Non-null only inside a form or one of its controls; ending a control sets m_section back to
    // it.
    Form* m_form { nullptr };
    Section* m_section { nullptr };
};

bool Parser::next_line()
{
    // Skips lines that are blank, hold only a comment or fail to tokenize, the last after their
    // error is recorded, so the caller only gets lines with at least one token.
    while (m_offset < m_text.size()) {
        size_t end = m_text.find('\n', m_offset);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view line = m_text.substr(m_offset, end - m_offset);
        // On a last line without '\n', end + 1 passes the size and ends the loop.
        m_offset = end + 1;
        ++m_line;
        // Drops the carriage return of a CRLF line end.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (tokenize(line) && !m_tokens.empty())
            return true;
    }
    return false;
}

bool Parser::tokenize(std::string_view line)
{
    m_tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // A '#' outside quotes ends the line; inside quotes it is kept as text.
        if (c == '#')
            break;
        Token token;
        if (c != '"') {
            // A bare word stops at whitespace, '#' or '"', so abc"def" gives two tokens.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '"')
                token.text.push_back(line[i++]);
            m_tokens.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
            char q = line[i++];
            if (q == '"') {
                closed = true;
                break;
            }
            if (q != '\\') {
                token.text.push_back(q);
                continue;
            }
            // A backslash as the last character leaves closed false and is reported as unclosed
            // text.
            if (i >= line.size())
                break;
            char e = line[i++];
            if (e == 'n')
                token.text.push_back('\n');
            else if (e == 't')
                token.text.push_back('\t');
            else if (e == '\\' || e == '"')
                token.text.push_back(e);
            else if (e == 'u' && i + 4 <= line.size()) {
                unsigned code = 0;
                auto [p, ec] = std::from_chars(line.data() + i, line.data() + i + 4, code, 16);
                if (ec != std::errc() || p != line.data() + i + 4) {
                    error("bad \\u escape: four hexadecimal digits expected");
                    return false;
                }
                i += 4;
                // Texts travel as UTF-8 until they are converted; a lone surrogate becomes U+FFFD.
                std::u16string unit(1, char16_t(code));
                token.text += pelmo::to_utf8(unit);
            } else {
                error(std::string("unknown escape \\") + e + " in a quoted text");
                return false;
            }
        }
        if (!closed) {
            error("quoted text without its closing \"");
            return false;
        }
        // A quoted token is kept even when empty, as in "".
        m_tokens.push_back(std::move(token));
    }
    return true;
}

// Counts include the keyword, so "int NAME VALUE" needs exactly 3 tokens.
bool Parser::expect_count(size_t low, size_t high, const char* usage)
{
    if (m_tokens.size() >= low && m_tokens.size() <= high)
        return true;
    error(std::string("expected: ") + usage);
    return false;
}

bool Parser::integer(size_t index, int64_t low, int64_t high, int64_t& out)
{
    const std::string& t = m_tokens[index].text;
    const char* begin = t.data();
    // Skips a leading '+', since from_chars takes only '-' as a sign.
    if (!t.empty() && t[0] == '+')
        ++begin;
    auto [p, ec] = std::from_chars(begin, t.data() + t.size(), out);
    // Quoted tokens are refused even with numeric text, and values outside int64 fail inside
    // from_chars and get the same message.
    if (t.empty() || m_tokens[index].quoted || ec != std::errc() || p != t.data() + t.size()) {
        error("\"" + t + "\" is not a whole number");
        return false;
    }
    if (out < low || out > high) {
        error(t + " is out of range " + std::to_string(low) + " to " + std::to_string(high));
        return false;
    }
    return true;
}

std::optional<SkinSource> Parser::run()
{
    SkinSource skin;
    skin.path = m_file;
    // Only errors added by this run count, since the list may already hold others.
    size_t errors_before = m_errors.size();
    while (next_line()) {
        const std::string& keyword = m_tokens[0].text;
        if (m_block == Block::Top) {
            top_statement(skin);
        } else if (keyword == "end" && !m_tokens[0].quoted) {
            if (expect_count(1, 1, "end")) {
                // end in a control returns to its form; end in a form or kind returns to top
                // level.
                if (m_block == Block::Control) {
                    m_block = Block::Form;
                    m_section = m_form;
                } else {
                    m_block = Block::Top;
                    m_form = nullptr;
                    m_section = nullptr;
                }
            }
        } else if (m_block == Block::Form) {
            form_statement(*m_form);
        } else if (!property_statement(*m_section)) {
            error("unknown statement \"" + keyword + "\" in a "
                + (m_block == Block::Kind ? "kind" : "control"));
        }
    }
    // m_section is the innermost open block, which is the one named.
    if (m_block != Block::Top) {
        error(std::string("missing \"end\" of ")
            + (m_block == Block::Kind        ? "kind "
                    : m_block == Block::Form ? "form "
                                             : "control ")
            + pelmo::to_utf8(m_section->name));
    }
    if (m_errors.size() != errors_before)
        return std::nullopt;
    return skin;
}

void Parser::top_statement(SkinSource& skin)
{
    const std::string& keyword = m_tokens[0].text;
    // Repeating version or devices replaces the earlier text and location.
    if (keyword == "version" || keyword == "devices") {
        if (expect_count(2, 2, (keyword + " \"text\"").c_str())) {
            (keyword == "version" ? skin.version : skin.devices) = wide(1);
            (keyword == "version" ? skin.version_where : skin.devices_where) = where();
        }
    } else if (keyword == "size") {
        int64_t w, h;
        // Width and height are checked against the int32 range before being narrowed.
        if (expect_count(3, 3, "size WIDTH HEIGHT") && integer(1, INT32_MIN, INT32_MAX, w)
            && integer(2, INT32_MIN, INT32_MAX, h))
            skin.sizes.push_back({ int32_t(w), int32_t(h) });
    } else if (keyword == "picture") {
        if (expect_count(2, 2, "picture NAME"))
            skin.pictures.push_back({ wide(1), where() });
    } else if (keyword == "font") {
        if (expect_count(3, 3, "font ID \"size bold italic underline face\""))
            skin.fonts.push_back({ wide(1), wide(2), where() });
    } else if (keyword == "form" || keyword == "kind") {
        if (!expect_count(2, 2, (keyword + " NAME").c_str()))
            return;
        if (keyword == "form") {
            // skin.forms grows again only at top level, after this form has ended, so m_form stays
            // valid for the whole block.
            skin.forms.emplace_back();
            m_form = &skin.forms.back();
            m_section = m_form;
            m_block = Block::Form;
        } else {
            skin.kinds.emplace_back();
            m_section = &skin.kinds.back();
            m_block = Block::Kind;
        }
        // Set through m_section, which serves forms and kinds alike.
        m_section->name = wide(1);
        m_section->where = where();
    } else {
        error("unknown statement \"" + keyword
            + "\" (expected version, devices, size, picture, font, form or kind)");
    }
}

void Parser::form_statement(Form& form)
{
    const std::string& keyword = m_tokens[0].text;
    if (keyword == "control") {
        if (!expect_count(2, 2, "control NAME"))
            return;
        // form.controls grows only in the form block, after the previous control has ended, so
        // m_section stays valid while inside the control.
        form.controls.emplace_back();
        m_section = &form.controls.back();
        m_section->name = wide(1);
        m_section->where = where();
        m_block = Block::Control;
    } else if (keyword == "auto") {
        if (expect_count(3, 3, "auto NAME TYPE"))
            form.autos.push_back({ wide(1), wide(2), where() });
    } else if (!property_statement(form)) {
        error("unknown statement \"" + keyword + "\" in a form");
    }
}

// False when the keyword is no property type.
bool Parser::property_statement(Section& section)
{
    const std::string& keyword = m_tokens[0].text;
    // p is added only at the end, so a statement with any error leaves the section unchanged.
    Property p;
    p.where = where();
    int64_t v[8] {};
    if (keyword == "int") {
        if (!expect_count(3, 3, "int NAME VALUE") || !integer(2, INT32_MIN, INT32_MAX, v[0]))
            return true;
        p.type = PropertyType::Integer;
        p.integer = int32_t(v[0]);
    } else if (keyword == "point") {
        // Coordinates are limited to int16 because write_entry stores each in 16 bits.
        if (!expect_count(4, 4, "point NAME X Y") || !integer(2, INT16_MIN, INT16_MAX, v[0])
            || !integer(3, INT16_MIN, INT16_MAX, v[1]))
            return true;
        p.type = PropertyType::Point;
        p.x = int16_t(v[0]);
        p.y = int16_t(v[1]);
    } else if (keyword == "string") {
        if (!expect_count(3, 3, "string NAME \"text\""))
            return true;
        p.type = PropertyType::String;
        p.text = wide(2);
    } else if (keyword == "color") {
        if (!expect_count(5, 6, "color NAME RED GREEN BLUE [EXTRA]"))
            return true;
        // Tokens 2 on fill v[0] to v[3]; with five tokens the extra byte becomes 255, so color
        // Normal 255 0 0 gives 255, 0, 0, 255.
        for (size_t i = 2; i < m_tokens.size(); ++i) {
            if (!integer(i, 0, 255, v[i - 2]))
                return true;
        }
        p.type = PropertyType::Color;
        p.color = { uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(m_tokens.size() == 6 ? v[3] : 255) };
    } else if (keyword == "picture") {
        if (!expect_count(11, 12, "picture NAME IMAGE X1 Y1 X2 Y2 X3 Y3 X4 Y4 [stretch|tile]"))
            return true;
        // The eight coordinates are tokens 3 to 10, each from 0 to 65535; the mode is token 11.
        for (size_t i = 0; i < 8; ++i) {
            if (!integer(3 + i, 0, UINT16_MAX, v[i]))
                return true;
            p.points[i] = uint16_t(v[i]);
        }
        // Without a mode token p.stretch is not assigned here.
        if (m_tokens.size() == 12) {
            const std::string& mode = m_tokens[11].text;
            if (mode != "stretch" && mode != "tile") {
                error("\"" + mode + "\" should be stretch or tile");
                return true;
            }
            p.stretch = mode == "stretch";
        }
        p.type = PropertyType::Picture;
        p.image = wide(2);
    } else if (keyword == "font") {
        if (!expect_count(3, 3, "font NAME FONT_ID"))
            return true;
        p.type = PropertyType::Font;
        p.font = wide(2);
    } else {
        // Not a property keyword: the caller reports it in terms of its own block.
        return false;
    }
    p.name = wide(1);
    section.properties.push_back(std::move(p));
    return true;
}

}

// A fresh Parser for each call, so block state never carries from one text to the next.
std::optional<SkinSource> parse_source(std::string_view text, const std::string& file_name,
    std::vector<std::string>& errors)
{
    return Parser(text, file_name, errors).run();
}

}
