/*
 * Checks a parsed skin source and then lays it out as one little-endian byte block. Writer::run
 * calls check first, which fills the picture and font index maps that later checks and entry
 * writing look up. Only when no error was recorded does it build the header and append the 16-bit
 * addressed texts, node names and resource list. It then reserves every node, links the nodes into
 * search trees and finally appends each node's property ranges. All positions are byte offsets
 * into m_out, so they stay valid as the vector grows, and offset 0 means none because the header
 * fills the start.
 */
#include "SkinWriter.h"

#include "pelmo/skin/SkinData.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <map>
#include <set>

namespace skinc {

using namespace pelmo::skin_layout;

namespace {

// Converts the text to UTF-8 and wraps it in double quotes for error messages.
std::string quoted(const std::u16string& text) { return "\"" + pelmo::to_utf8(text) + "\""; }

// Returns the same keyword the source uses for each property type; the trailing "?" covers values
// outside the six enumerators.
const char* type_name(PropertyType type)
{
    switch (type) {
    case PropertyType::Integer:
        return "int";
    case PropertyType::Point:
        return "point";
    case PropertyType::String:
        return "string";
    case PropertyType::Picture:
        return "picture";
    case PropertyType::Color:
        return "color";
    case PropertyType::Font:
        return "font";
    }
    return "?";
}

// The sections of the block in layout order: each form followed by its
// controls (both sorted by name), then the kinds.
struct NodePlan {
    // The section whose name and properties are written into this node.
    const Section* section { nullptr };
    const Form* form { nullptr }; // set for form nodes
    // Byte offset of the node's reserved bytes; its name and ranges are patched there once all
    // nodes exist.
    uint32_t offset { 0 };
};

// Holds the source, the shared error list and the growing output; run moves m_out out at the end,
// so one Writer serves one run.
class Writer {
public:
    Writer(const SkinSource& skin, std::vector<std::string>& errors)
        : m_skin(skin)
        , m_errors(errors)
    {
    }

    std::optional<std::vector<uint8_t>> run();

private:
    // Prefixes the complaint with its source location, giving "place: what".
    void error(const Location& where, const std::string& what)
    {
        m_errors.push_back(where.text() + ": " + what);
    }
    void check();
    void check_text(const std::u16string& text, const Location& where, const char* what);
    void check_section(const Section& section, const char* what);
    template <typename Item, typename Key>
    void check_unique(const std::vector<Item>& items, Key key, const char* what);

    // Overwrites existing bytes in little-endian order, so m_out must already reach at + 1; put32
    // needs it to reach at + 3.
    void put16(size_t at, uint16_t v)
    {
        m_out[at] = uint8_t(v);
        m_out[at + 1] = uint8_t(v >> 8);
    }
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + i] = uint8_t(v >> (8 * i));
    }
    uint32_t append_text(const std::u16string& text);
    void write_fixed_text(size_t at, const std::u16string& text);
    uint32_t build_tree(std::vector<uint32_t>& nodes, size_t lo, size_t hi);
    void write_ranges(const NodePlan& node);
    void write_entry(const Property& p, size_t at);

    const SkinSource& m_skin;
    std::vector<std::string>& m_errors;
    std::vector<uint8_t> m_out;
    // Maps each text to its byte offset; run stores a text here only after checking that its
    // offset fits in 16 bits.
    std::map<std::u16string, uint32_t> m_short_texts; // 16-bit addressed
    // Maps each section name to its single stored copy, so a form, a control and a kind with the
    // same name share one text.
    std::map<std::u16string, uint32_t> m_node_names;
    // Maps each picture name to its position in the declared list, which is the index written into
    // picture entries; with duplicate names emplace keeps the first position.
    std::map<std::u16string, size_t> m_picture_index;
    // Maps each font id to its list position, which is the value font properties store.
    std::map<std::u16string, size_t> m_font_index;
};

template <typename Item, typename Key>
void Writer::check_unique(const std::vector<Item>& items, Key key, const char* what)
{
    // Remembers where each key first appeared, so every later repeat is reported against that
    // first place.
    std::map<std::u16string, const Location*> seen;
    for (const Item& item : items) {
        auto [it, fresh] = seen.emplace(key(item), &item.where);
        if (!fresh)
            error(item.where,
                std::string(what) + " " + quoted(key(item)) + " is defined twice (first at "
                    + it->second->text() + ")");
    }
}

void Writer::check_text(const std::u16string& text, const Location& where, const char* what)
{
    // Every text is stored with one terminating zero unit, so an embedded NUL would cut the text
    // short.
    if (text.find(u'\0') != std::u16string::npos)
        error(where, std::string(what) + " " + quoted(text) + " contains a NUL character");
}

void Writer::check_section(const Section& section, const char* what)
{
    if (section.name.empty())
        error(section.where, std::string(what) + " without a name");
    check_text(section.name, section.where, what);
    // The key is type plus name, so one section may hold an int Normal and a color Normal, which
    // go into different ranges.
    std::map<std::pair<PropertyType, std::u16string>, const Location*> seen;
    for (const Property& p : section.properties) {
        auto [it, fresh] = seen.emplace(std::make_pair(p.type, p.name), &p.where);
        if (!fresh) {
            error(p.where,
                std::string(type_name(p.type)) + " property " + quoted(p.name) + " of " + what + " "
                    + quoted(section.name) + " is defined twice (first at " + it->second->text() + ")");
        }
        if (p.name.empty())
            error(p.where, "property without a name");
        check_text(p.name, p.where, "property name");
        if (p.type == PropertyType::String)
            check_text(p.text, p.where, "string");
        // write_entry stores the picture's list index in a single byte, hence the limit of 256.
        if (p.type == PropertyType::Picture) {
            auto it = m_picture_index.find(p.image);
            if (it == m_picture_index.end())
                error(p.where, "picture " + quoted(p.image) + " is not in the picture list");
            else if (it->second > 255)
                error(p.where,
                    "picture " + quoted(p.image) + " is entry " + std::to_string(it->second)
                        + " of the picture list; a picture property can only refer to the first 256");
        }
        // Font indexes are stored in 32 bits, so only the declaration is checked.
        if (p.type == PropertyType::Font && !m_font_index.contains(p.font))
            error(p.where, "font " + quoted(p.font) + " is not declared");
    }
}

void Writer::check()
{
    // write_fixed_text copies at most FixedTextUnits - 1 units into a zeroed field, so rejecting
    // longer texts means nothing is cut off and a zero unit always remains.
    if (m_skin.version.size() >= FixedTextUnits)
        error(m_skin.version_where, "the version text has more than 31 characters");
    check_text(m_skin.version, m_skin.version_where, "version");
    if (m_skin.devices.size() >= FixedTextUnits)
        error(m_skin.devices_where, "the devices text has more than 31 characters");
    check_text(m_skin.devices, m_skin.devices_where, "devices");
    // No single line can be blamed here, so the message uses the file path.
    if (m_skin.sizes.size() > SizeVariantCount)
        m_errors.push_back(m_skin.path + ": more than 32 size variants");

    check_unique(
        m_skin.pictures, [](const PictureDecl& p) { return p.name; }, "picture");
    // The index maps are filled before any section is checked, because check_section looks up
    // picture and font references in them.
    for (size_t i = 0; i < m_skin.pictures.size(); ++i) {
        m_picture_index.emplace(m_skin.pictures[i].name, i);
        check_text(m_skin.pictures[i].name, m_skin.pictures[i].where, "picture");
    }
    check_unique(
        m_skin.fonts, [](const FontDecl& f) { return f.id; }, "font");
    for (size_t i = 0; i < m_skin.fonts.size(); ++i) {
        m_font_index.emplace(m_skin.fonts[i].id, i);
        check_text(m_skin.fonts[i].description, m_skin.fonts[i].where, "font description");
    }

    // Forms and kinds are checked apart from each other, and control names only within their own
    // form.
    check_unique(
        m_skin.forms, [](const Form& f) { return f.name; }, "form");
    check_unique(
        m_skin.kinds, [](const Section& k) { return k.name; }, "kind");
    for (const Form& form : m_skin.forms) {
        check_section(form, "form");
        check_unique(
            form.controls, [](const Section& c) { return c.name; }, "control");
        for (const Section& control : form.controls)
            check_section(control, "control");
        // run stores both texts of an automatic control as 16-bit addressed texts, so both must be
        // free of NUL.
        for (const AutoControl& a : form.autos) {
            check_text(a.name, a.where, "automatic control");
            check_text(a.type, a.where, "automatic control type");
        }
    }
    for (const Section& kind : m_skin.kinds)
        check_section(kind, "kind");
}

// Appends the units as little-endian pairs plus one zero unit and returns the start; for example
// u"OK" appended at offset 600 takes 6 bytes and returns 600.
uint32_t Writer::append_text(const std::u16string& text)
{
    uint32_t offset = uint32_t(m_out.size());
    for (char16_t c : text) {
        m_out.push_back(uint8_t(c));
        m_out.push_back(uint8_t(c >> 8));
    }
    m_out.push_back(0);
    m_out.push_back(0);
    return offset;
}

void Writer::write_fixed_text(size_t at, const std::u16string& text)
{
    // m_out is zeroed already, so a shorter text needs no padding.
    for (size_t i = 0; i < text.size() && i < FixedTextUnits - 1; ++i)
        put16(at + 2 * i, text[i]);
}

// A balanced search tree over nodes sorted by name: the middle one is the root.
uint32_t Writer::build_tree(std::vector<uint32_t>& nodes, size_t lo, size_t hi)
{
    // An empty half-range gives 0, the offset for no child. For five nodes, index 2 is the root;
    // [0,2) gives root 1 with left child 0, and [3,5) gives root 4 with left child 3.
    if (lo >= hi)
        return 0;
    size_t mid = lo + (hi - lo) / 2;
    // Child links are written into nodes already reserved in m_out, so every node of the tree must
    // exist before this runs.
    put32(nodes[mid] + NodeLeft, build_tree(nodes, lo, mid));
    put32(nodes[mid] + NodeRight, build_tree(nodes, mid + 1, hi));
    return nodes[mid];
}

void Writer::write_entry(const Property& p, size_t at)
{
    // Every entry starts with the 16-bit offset of its name; at() finds every name, because run
    // added every property name to the short texts.
    put16(at, uint16_t(m_short_texts.at(p.name)));
    switch (p.type) {
    // Unwritten bytes stay zero because write_ranges grows m_out with zeros; integers and font
    // indexes take bytes 4 to 7, which leaves bytes 2 and 3 empty.
    case PropertyType::Integer:
        put32(at + 4, uint32_t(p.integer));
        break;
    case PropertyType::Font:
        put32(at + 4, uint32_t(m_font_index.at(p.font)));
        break;
    case PropertyType::Point:
        // Signed coordinates keep their 16-bit two's-complement pattern, so -1 is stored as
        // 0xFFFF.
        put16(at + 2, uint16_t(p.x));
        put16(at + 4, uint16_t(p.y));
        break;
    case PropertyType::String:
        put16(at + 2, uint16_t(m_short_texts.at(p.text)));
        break;
    case PropertyType::Color:
        // Four bytes in the order red, green, blue, extra; the parser sets extra to 255 when it is
        // left out.
        m_out[at + 2] = p.color.red;
        m_out[at + 3] = p.color.green;
        m_out[at + 4] = p.color.blue;
        m_out[at + 5] = p.color.extra;
        break;
    case PropertyType::Picture:
        // Eight 16-bit coordinates fill bytes 2 to 17, then the list index and the stretch flag
        // take bytes 18 and 19.
        for (int i = 0; i < 8; ++i)
            put16(at + 2 + 2 * i, p.points[i]);
        m_out[at + 18] = uint8_t(m_picture_index.at(p.image));
        m_out[at + 19] = p.stretch ? 1 : 0;
        break;
    }
}

void Writer::write_ranges(const NodePlan& node)
{
    // The position in this array is the range slot, and r is also the SkinRange given to
    // skin_entry_size.
    static constexpr PropertyType order[] = { PropertyType::Integer, PropertyType::Point,
        PropertyType::String, PropertyType::Picture, PropertyType::Color, PropertyType::Font };
    for (size_t r = 0; r < 6; ++r) {
        std::vector<const Property*> entries;
        for (const Property& p : node.section->properties) {
            if (p.type == order[r])
                entries.push_back(&p);
        }
        if (entries.empty())
            continue; // begin = end = 0: none
        // Sorted by name as unsigned 16-bit units.
        std::sort(entries.begin(), entries.end(),
            [](const Property* a, const Property* b) { return a->name < b->name; });
        // check_section keeps names unique within one type, so the unstable sort still gives one
        // fixed order.
        size_t size = pelmo::skin_entry_size(pelmo::SkinRange(r));
        // A range's entries are contiguous and all the same size, so entry i lies at begin + i *
        // size.
        uint32_t begin = uint32_t(m_out.size());
        m_out.resize(m_out.size() + entries.size() * size);
        for (size_t i = 0; i < entries.size(); ++i)
            write_entry(*entries[i], begin + i * size);
        // Each slot holds a begin and an end offset, 8 bytes per slot; a slot left at zero means
        // the node has no properties of that type.
        put32(node.offset + NodeRanges + r * 8, begin);
        put32(node.offset + NodeRanges + r * 8 + 4, uint32_t(m_out.size()));
    }
}

std::optional<std::vector<uint8_t>> Writer::run()
{
    // check has to come first, because it fills the index maps that write_entry reads with at().
    check();
    if (!m_errors.empty())
        return std::nullopt;

    // Texts addressed by 16-bit offsets, each once, with a place to blame.
    std::map<std::u16string, Location> short_texts;
    // For a repeated text emplace keeps the first location, so an overflow error names its first
    // use.
    auto add_short
        = [&](const std::u16string& text, const Location& where) { short_texts.emplace(text, where); };
    // Lists every form, control and kind in source order only to collect names; the node layout
    // below uses sorted copies.
    std::vector<const Section*> sections;
    for (const Form& form : m_skin.forms) {
        sections.push_back(&form);
        for (const AutoControl& a : form.autos) {
            add_short(a.name, a.where);
            add_short(a.type, a.where);
        }
        for (const Section& control : form.controls)
            sections.push_back(&control);
    }
    for (const Section& kind : m_skin.kinds)
        sections.push_back(&kind);
    for (const Section* section : sections) {
        // 0 is a placeholder until the node names are appended.
        m_node_names.emplace(section->name, 0);
        for (const Property& p : section->properties) {
            add_short(p.name, p.where);
            if (p.type == PropertyType::String)
                add_short(p.text, p.where);
        }
    }

    // The header is reserved zero-filled, so unused size variant slots and the ends of the fixed
    // texts stay zero.
    m_out.assign(HeaderSize, 0);
    for (size_t i = 0; i < 4; ++i)
        put16(MagicOffset + 2 * i, Magic[i]);
    write_fixed_text(VersionOffset, m_skin.version);
    write_fixed_text(DevicesOffset, m_skin.devices);
    for (size_t i = 0; i < m_skin.sizes.size() && i < SizeVariantCount; ++i) {
        put32(SizeVariantsOffset + i * SizeVariantSize, uint32_t(m_skin.sizes[i].width));
        put32(SizeVariantsOffset + i * SizeVariantSize + 4, uint32_t(m_skin.sizes[i].height));
    }

    // short_texts is a std::map, so texts are appended in sorted order whatever the order of the
    // statements.
    for (const auto& [text, where] : short_texts) {
        uint32_t offset = append_text(text);
        // Only the starting offset must fit: a text starting at 65,534 passes even though its
        // bytes run further, while one starting at 65,536 stops the run.
        if (offset > UINT16_MAX) {
            error(where,
                "the text " + quoted(text) + " lies at byte " + std::to_string(offset)
                    + ", beyond the first 65,536 bytes that entries can address (too many or too long "
                      "texts)");
            return std::nullopt;
        }
        m_short_texts.emplace(text, offset);
    }
    // Nodes refer to their names with 32-bit offsets, so node names come after the short texts and
    // take none of the 16-bit space.
    for (auto& [name, offset] : m_node_names)
        offset = append_text(name);

    put32(PictureCountOffset, uint32_t(m_skin.pictures.size()));
    put32(FontCountOffset, uint32_t(m_skin.fonts.size()));
    // Picture names and then font descriptions follow in declaration order, not sorted, because
    // picture entries and font properties refer to them by list position.
    put32(ResourcesOffset, uint32_t(m_out.size()));
    for (const PictureDecl& p : m_skin.pictures)
        append_text(p.name);
    for (const FontDecl& f : m_skin.fonts)
        append_text(f.description);

    // Nodes: forms (sorted) each followed by its controls (sorted), then kinds.
    auto by_name = [](const Section* a, const Section* b) { return a->name < b->name; };
    std::vector<const Form*> forms;
    for (const Form& f : m_skin.forms)
        forms.push_back(&f);
    std::sort(forms.begin(), forms.end(), by_name);
    std::vector<const Section*> kinds;
    for (const Section& k : m_skin.kinds)
        kinds.push_back(&k);
    std::sort(kinds.begin(), kinds.end(), by_name);

    std::vector<NodePlan> plan;
    std::vector<uint32_t> form_nodes;
    std::vector<uint32_t> kind_nodes;
    // Each form node is reserved together with its automatic control entries, and its controls
    // right after it, so a form's controls lie between it and the next form.
    for (const Form* form : forms) {
        uint32_t offset = uint32_t(m_out.size());
        m_out.resize(m_out.size() + FormNodeSize + form->autos.size() * AutoControlEntrySize);
        plan.push_back({ form, form, offset });
        form_nodes.push_back(offset);
        // Each automatic control entry holds two 16-bit text offsets: name, then type.
        put32(offset + NodeAutoCount, uint32_t(form->autos.size()));
        for (size_t i = 0; i < form->autos.size(); ++i) {
            size_t at = offset + NodeAutoEntries + i * AutoControlEntrySize;
            put16(at, uint16_t(m_short_texts.at(form->autos[i].name)));
            put16(at + 2, uint16_t(m_short_texts.at(form->autos[i].type)));
        }
        std::vector<const Section*> controls;
        for (const Section& c : form->controls)
            controls.push_back(&c);
        std::sort(controls.begin(), controls.end(), by_name);
        std::vector<uint32_t> control_nodes;
        for (const Section* control : controls) {
            uint32_t control_offset = uint32_t(m_out.size());
            m_out.resize(m_out.size() + NodeSize);
            plan.push_back({ control, nullptr, control_offset });
            control_nodes.push_back(control_offset);
        }
        // The controls tree is built once this form's controls are reserved; a form without
        // controls gets root 0.
        put32(offset + NodeControlsRoot, build_tree(control_nodes, 0, control_nodes.size()));
    }
    for (const Section* kind : kinds) {
        uint32_t offset = uint32_t(m_out.size());
        m_out.resize(m_out.size() + NodeSize);
        plan.push_back({ kind, nullptr, offset });
        kind_nodes.push_back(offset);
    }
    // The header gets the roots of the form and kind trees, 0 when a list is empty.
    put32(FormsRootOffset, build_tree(form_nodes, 0, form_nodes.size()));
    put32(KindsRootOffset, build_tree(kind_nodes, 0, kind_nodes.size()));

    // Names and ranges are written last, in plan order, so every property entry follows all nodes.
    for (const NodePlan& node : plan) {
        put32(node.offset + NodeName, m_node_names.at(node.section->name));
        write_ranges(node);
    }
    // m_out is moved out, which leaves the Writer with nothing more to give.
    return std::move(m_out);
}

}

// A fresh Writer for each call keeps the index maps and texts of one skin out of the next.
std::optional<std::vector<uint8_t>> write_skin_data(const SkinSource& skin, std::vector<std::string>& errors)
{
    return Writer(skin, errors).run();
}

}
