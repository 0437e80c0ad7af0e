/*
 * Writes binary skin data back out as skin source text. source_quoted and source_word spell names
 * and strings as the source syntax needs. Dumper reads the block through SkinData and writes the
 * header lines, the size variants and the resource list, then each form with its properties, autos
 * and controls, and then each kind, with forms, controls and kinds sorted by name. Properties come
 * out range by range in a fixed order. Values that cannot be read fall back to zero, or are
 * skipped for strings and pictures.
 */
#include "SkinDumper.h"

#include "pelmo/skin/SkinData.h"
#include "pelmo/system/Text.h"

#include <algorithm>

namespace skinc {

using namespace pelmo::skin_layout;
using pelmo::SkinData;
using pelmo::SkinRange;

std::string source_quoted(const std::u16string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF;
        if (pair) {
            out += pelmo::to_utf8(text.substr(i, 2));
            ++i;
        } else if (c == u'\\' || c == u'"') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        } else {
            // Any other unit is encoded as UTF-8 by itself.
            out += pelmo::to_utf8(std::u16string(1, c));
        }
    }
    return out + "\"";
}

std::string source_word(const std::u16string& text)
{
    // Bare only when non-empty and free of spaces, controls, '#', '"', surrogates and U+00A0:
    // btnOK stays bare, My Form and the empty name are quoted.
    bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return c > 0x20 && c != 0x7F && c != u'#' && c != u'"' && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xA0;
    });
    return bare ? pelmo::to_utf8(text) : source_quoted(text);
}

namespace {

class Dumper {
public:
    explicit Dumper(std::span<const uint8_t> block)
        : m_data(block)
    {
    }

    std::string run();

private:
    std::vector<uint32_t> sorted_nodes(uint32_t root) const;
    void section(uint32_t node, const std::string& indent);
    template <typename Each> void each_entry(uint32_t node, SkinRange range, Each each) const;

    SkinData m_data;
    std::string m_out;
};

std::vector<uint32_t> Dumper::sorted_nodes(uint32_t root) const
{
    // Pairs of name and offset, sorted by name and then by offset, so for names that repeat only
    // the lowest offset is kept.
    std::vector<std::pair<std::u16string, uint32_t>> nodes;
    m_data.walk_preorder(root, [&](uint32_t node) {
        // Nodes whose name cannot be read are left out.
        if (auto name = m_data.text_at(m_data.node_field(node, NodeName)))
            nodes.emplace_back(*name, node);
    });
    std::sort(nodes.begin(), nodes.end());
    std::vector<uint32_t> result;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i == 0 || nodes[i].first != nodes[i - 1].first) // a cycle may list a node twice
            result.push_back(nodes[i].second);
    }
    return result;
}

template <typename Each> void Dumper::each_entry(uint32_t node, SkinRange range, Each each) const
{
    // Each range takes 8 bytes of the node from NodeRanges, begin first and end 4 bytes later:
    // range 2 reads NodeRanges+16 and NodeRanges+20.
    size_t field = NodeRanges + size_t(range) * 8;
    uint32_t begin = m_data.node_field(node, field);
    uint32_t end = m_data.node_field(node, field + 4);
    size_t size = pelmo::skin_entry_size(range);
    // An empty or inverted range writes nothing.
    if (end <= begin)
        return;
    // 64-bit arithmetic keeps entry + size from wrapping; the loop stops at the range end and at
    // the block's end, dropping any partial last entry.
    for (uint64_t entry = begin; entry + size <= end && entry + size <= m_data.size(); entry += size) {
        auto name_offset = pelmo::ByteReader(m_data.bytes()).u16_le_at(entry);
        // Each entry begins with a 16-bit name offset; 0 means no name, and the entry is skipped.
        auto name = name_offset ? m_data.text_at(*name_offset) : std::nullopt;
        if (name)
            each(uint32_t(entry), *name);
    }
}

void Dumper::section(uint32_t node, const std::string& indent)
{
    // Integers, points, colors and fonts fall back to zero when unreadable; strings and pictures
    // with no readable value are left out.
    each_entry(node, SkinRange::Integers, [&](uint32_t entry, const std::u16string& name) {
        m_out += indent + "int " + source_word(name) + " "
            + std::to_string(m_data.integer_value(entry).value_or(0)) + "\n";
    });
    each_entry(node, SkinRange::Points, [&](uint32_t entry, const std::u16string& name) {
        auto p = m_data.point_value(entry).value_or(pelmo::SkinPoint16 {});
        m_out += indent + "point " + source_word(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y)
            + "\n";
    });
    each_entry(node, SkinRange::Strings, [&](uint32_t entry, const std::u16string& name) {
        if (auto value = m_data.string_value(entry))
            m_out += indent + "string " + source_word(name) + " " + source_quoted(*value) + "\n";
    });
    // Read once per section; a picture index past this list is written as missing_picture_N.
    auto pictures = m_data.resource_texts(m_data.picture_count());
    each_entry(node, SkinRange::Pictures, [&](uint32_t entry, const std::u16string& name) {
        auto p = m_data.picture_value(entry);
        if (!p)
            return;
        std::u16string image = p->index < pictures.size()
            ? pictures[p->index]
            : pelmo::from_utf8("missing_picture_" + std::to_string(p->index));
        m_out += indent + "picture " + source_word(name) + " " + source_word(image);
        for (uint16_t v : p->points)
            m_out += " " + std::to_string(v);
        m_out += p->stretch ? " stretch\n" : " tile\n";
    });
    each_entry(node, SkinRange::Colors, [&](uint32_t entry, const std::u16string& name) {
        auto c = m_data.color_value(entry).value_or(pelmo::SkinColor {});
        m_out += indent + "color " + source_word(name) + " " + std::to_string(c.red) + " "
            + std::to_string(c.green) + " " + std::to_string(c.blue) + " " + std::to_string(c.extra) + "\n";
    });
    each_entry(node, SkinRange::Fonts, [&](uint32_t entry, const std::u16string& name) {
        // A font property stores an index, written as f plus the number to match the font ids that
        // run gives the resource list.
        m_out += indent + "font " + source_word(name) + " f"
            + std::to_string(uint32_t(m_data.integer_value(entry).value_or(0))) + "\n";
    });
}

std::string Dumper::run()
{
    m_out = "# skin source written by skinc dump\n";
    // Without a valid header only the two comment lines are written.
    if (!m_data.header_is_valid()) {
        m_out += "# the skin data has no valid header\n";
        return m_out;
    }
    m_out += "version " + source_quoted(m_data.version()) + "\n";
    m_out += "devices " + source_quoted(m_data.devices()) + "\n";
    // last ends up one past the highest non-zero variant, so trailing empty variants are dropped
    // but inner ones kept: (240,320),(0,0),(480,640),(0,0) give three size lines.
    size_t last = 0;
    for (size_t i = 0; i < SizeVariantCount; ++i) {
        auto v = m_data.size_variant(i);
        if (v.width != 0 || v.height != 0)
            last = i + 1;
    }
    for (size_t i = 0; i < last; ++i) {
        auto v = m_data.size_variant(i);
        m_out += "size " + std::to_string(v.width) + " " + std::to_string(v.height) + "\n";
    }
    m_out += "\n";
    // The two counts are added in 64 bits and clamped, so a huge pair cannot wrap around.
    uint64_t wanted = uint64_t(m_data.picture_count()) + m_data.font_count();
    auto texts = m_data.resource_texts(uint32_t(std::min<uint64_t>(wanted, UINT32_MAX)));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i < m_data.picture_count())
            m_out += "picture " + source_word(texts[i]) + "\n";
        else
            m_out += "font f" + std::to_string(i - m_data.picture_count()) + " " + source_quoted(texts[i])
                + "\n";
    }
    for (uint32_t form : sorted_nodes(m_data.forms_root())) {
        m_out += "\nform " + source_word(m_data.node_name(form)) + "\n";
        section(form, "  ");
        for (uint32_t i = 0; i < m_data.auto_count(form); ++i) {
            if (auto a = m_data.auto_entry(form, i))
                m_out += "  auto " + source_word(a->first) + " " + source_word(a->second) + "\n";
        }
        if (m_data.node_is_readable(form, true)) {
            for (uint32_t control : sorted_nodes(m_data.node_field(form, NodeControlsRoot))) {
                m_out += "  control " + source_word(m_data.node_name(control)) + "\n";
                section(control, "    ");
                m_out += "  end\n";
            }
        }
        m_out += "end\n";
    }
    for (uint32_t kind : sorted_nodes(m_data.kinds_root())) {
        m_out += "\nkind " + source_word(m_data.node_name(kind)) + "\n";
        section(kind, "  ");
        m_out += "end\n";
    }
    return m_out;
}

}

// A fresh Dumper per call, so no output carries over between calls.
std::string dump_skin_data(std::span<const uint8_t> block) { return Dumper(block).run(); }

std::vector<std::u16string> dumped_picture_names(std::span<const uint8_t> block)
{
    // Empty on an invalid header; otherwise the first picture_count resource texts, in list order.
    SkinData data(block);
    if (!data.header_is_valid())
        return {};
    return data.resource_texts(data.picture_count());
}

}
