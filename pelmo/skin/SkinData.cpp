/*
 * Reads the skin data block in place: the header checks, fixed-width and NUL-terminated texts,
 * ordered-tree searches over nodes, searches by halving over a node's typed property ranges, and
 * the typed reads at the entry offsets those searches return. Each read is checked against the
 * block through the one reader, and a failed read becomes "not found", an empty text or 0, so a
 * bad offset in the data ends a lookup instead of reading outside the block. A lookup runs in
 * three steps: find_in_tree for a node, find_entry for an entry in one of its ranges, then the
 * matching *_value read.
 */
#include "pelmo/skin/SkinData.h"

#include <algorithm>

namespace pelmo {

using namespace skin_layout;

size_t skin_entry_size(SkinRange range)
{
    switch (range) {
    case SkinRange::Integers:
    case SkinRange::Fonts:
        // Font entries have the same 8-byte size as integer entries.
        return IntegerNodeSize;
    case SkinRange::Points:
        return PointNodeSize;
    case SkinRange::Strings:
        return StringNodeSize;
    case SkinRange::Pictures:
        return PictureNodeSize;
    case SkinRange::Colors:
        return ColorNodeSize;
    }
    // Reached only for a value outside the six named ranges.
    return IntegerNodeSize;
}

bool SkinData::header_is_valid() const
{
    if (m_reader.size() < HeaderSize)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        if (m_reader.u16_le_at(MagicOffset + 2 * i) != uint16_t(Magic[i]))
            return false;
    }
    return fixed_text(VersionOffset).has_value() && fixed_text(DevicesOffset).has_value();
}

std::optional<std::u16string> SkinData::fixed_text(size_t offset) const
{
    if (!m_reader.has(offset, FixedTextUnits * 2))
        return std::nullopt;
    std::u16string text;
    bool ended = false;
    // Example: units 'a', 'b', then 30 NULs give "ab"; 'a', NUL, 'b' fails because a unit follows
    // the first NUL; 32 NULs give an empty text.
    for (size_t i = 0; i < FixedTextUnits; ++i) {
        char16_t unit = char16_t(*m_reader.u16_le_at(offset + 2 * i));
        if (ended) {
            if (unit != 0)
                return std::nullopt; // something after the NUL
        } else if (unit == 0) {
            ended = true;
        } else {
            text.push_back(unit);
        }
    }
    if (!ended)
        return std::nullopt; // 32 units without a NUL
    return text;
}

std::u16string SkinData::version() const { return fixed_text(VersionOffset).value_or(std::u16string()); }

std::u16string SkinData::devices() const { return fixed_text(DevicesOffset).value_or(std::u16string()); }

SkinSizeVariant SkinData::size_variant(size_t index) const
{
    size_t offset = SizeVariantsOffset + index * SizeVariantSize;
    if (index >= SizeVariantCount)
        return {};
    return { m_reader.i32_le_at(offset).value_or(0), m_reader.i32_le_at(offset + 4).value_or(0) };
}

std::vector<std::u16string> SkinData::resource_texts(uint32_t count) const
{
    std::vector<std::u16string> texts;
    uint64_t offset = resources();
    for (uint32_t i = 0; i < count; ++i) {
        auto text = text_at(offset);
        if (!text)
            break;
        // Texts are packed back to back, so the next one starts two bytes per unit plus two for
        // the NUL later: "ab" at offset 100 puts the next text at 106.
        offset += (text->size() + 1) * 2;
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::optional<std::u16string> SkinData::text_at(uint64_t offset) const
{
    std::u16string text;
    // Ends at the first NUL, or with nothing when the reader runs off the block before one.
    for (uint64_t at = offset;; at += 2) {
        auto unit = m_reader.u16_le_at(at);
        if (!unit)
            return std::nullopt;
        if (*unit == 0)
            return text;
        text.push_back(char16_t(*unit));
    }
}

std::optional<int> SkinData::compare_text(std::u16string_view key, uint64_t offset) const
{
    for (size_t i = 0;; ++i) {
        // The stored unit is read before the key's end is tested, so the stored text must be
        // readable up to that position even when the key has ended.
        auto unit = m_reader.u16_le_at(offset + 2 * i);
        if (!unit)
            return std::nullopt;
        if (i == key.size())
            return *unit == 0 ? 0 : -1; // the key is a proper prefix: it sorts first
        if (*unit == 0)
            return 1;
        uint16_t k = uint16_t(key[i]);
        if (k != *unit)
            return k < *unit ? -1 : 1;
    }
}

bool SkinData::text_starts_with(uint64_t offset, std::u16string_view prefix) const
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto unit = m_reader.u16_le_at(offset + 2 * i);
        if (!unit || *unit != uint16_t(prefix[i]))
            return false; // includes the NUL of a shorter name
    }
    return true;
}

uint32_t SkinData::node_field(uint32_t node, size_t field_offset) const
{
    // A child link of 0 means no child, so a field read from outside the block also ends a search
    // there.
    return m_reader.u32_le_at(uint64_t(node) + field_offset).value_or(0);
}

bool SkinData::node_is_readable(uint32_t node, bool form) const
{
    return node != 0 && m_reader.has(node, form ? FormNodeSize : NodeSize);
}

std::u16string SkinData::node_name(uint32_t node) const
{
    return text_at(node_field(node, NodeName)).value_or(std::u16string());
}

uint32_t SkinData::find_in_tree(uint32_t root, std::u16string_view key) const
{
    uint32_t node = root;
    // A search in a well-formed tree visits each node at most once.
    for (size_t steps = max_nodes(); node != 0 && steps > 0; --steps) {
        if (!node_is_readable(node, false))
            return 0;
        auto order = compare_text(key, node_field(node, NodeName));
        if (!order)
            return 0;
        if (*order == 0)
            return node;
        // A negative order means the key sorts before this node's name, so the search goes left.
        node = node_field(node, *order < 0 ? NodeLeft : NodeRight);
    }
    return 0;
}

std::optional<uint32_t> SkinData::find_entry(uint32_t node, SkinRange range, std::u16string_view key) const
{
    if (!node_is_readable(node, false))
        return std::nullopt;
    // Range r sits at 12 + 8r as a begin and an end offset; Pictures (3) is read at 36 and 40.
    size_t field = NodeRanges + size_t(range) * 8;
    uint32_t begin = node_field(node, field);
    uint32_t end = node_field(node, field + 4);
    size_t entry_size = skin_entry_size(range);
    if (end <= begin)
        return std::nullopt;
    uint32_t lo = 0;
    // Only whole entries count: begin 200 and end 225 with 20-byte picture entries give one entry,
    // and the trailing 5 bytes are ignored.
    uint32_t hi = (end - begin) / uint32_t(entry_size);
    while (lo != hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint64_t entry = uint64_t(begin) + uint64_t(mid) * entry_size;
        if (!m_reader.has(entry, entry_size))
            return std::nullopt;
        // Each entry starts with the 16-bit offset of its name, so the names these entries point
        // to lie in the block's first 65536 bytes.
        auto order = compare_text(key, *m_reader.u16_le_at(entry));
        if (!order)
            return std::nullopt;
        if (*order == 0)
            return uint32_t(entry);
        if (*order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::nullopt;
}

std::optional<int32_t> SkinData::integer_value(uint32_t entry) const
{
    // The value follows the 16-bit name and the 16-bit reserved field.
    return m_reader.i32_le_at(uint64_t(entry) + 4);
}

std::optional<SkinPoint16> SkinData::point_value(uint32_t entry) const
{
    auto x = m_reader.i16_le_at(uint64_t(entry) + 2);
    auto y = m_reader.i16_le_at(uint64_t(entry) + 4);
    if (!x || !y)
        return std::nullopt;
    return SkinPoint16 { *x, *y };
}

std::optional<SkinColor> SkinData::color_value(uint32_t entry) const
{
    if (!m_reader.has(uint64_t(entry) + 2, 4))
        return std::nullopt;
    const uint8_t* p = m_reader.bytes().data() + entry + 2;
    // The four bytes are taken in stored order: red, green, blue, extra.
    return SkinColor { p[0], p[1], p[2], p[3] };
}

std::optional<std::u16string> SkinData::string_value(uint32_t entry) const
{
    auto value = m_reader.u16_le_at(uint64_t(entry) + 2);
    if (!value)
        return std::nullopt;
    // The value is a 16-bit offset, so string values also lie in the block's first 65536 bytes.
    return text_at(*value);
}

std::optional<SkinPictureEntry> SkinData::picture_value(uint32_t entry) const
{
    if (!m_reader.has(entry, PictureNodeSize))
        return std::nullopt;
    SkinPictureEntry picture;
    for (size_t i = 0; i < 8; ++i)
        picture.points[i] = *m_reader.u16_le_at(uint64_t(entry) + 2 + 2 * i);
    picture.index = *m_reader.u8_at(uint64_t(entry) + 18);
    picture.stretch = *m_reader.u8_at(uint64_t(entry) + 19) != 0;
    return picture;
}

uint32_t SkinData::auto_count(uint32_t form) const
{
    if (!node_is_readable(form, true))
        return 0;
    // Never more entries than the block holds after the node.
    uint64_t room = (size() - (uint64_t(form) + NodeAutoEntries)) / AutoControlEntrySize;
    return uint32_t(std::min<uint64_t>(node_field(form, NodeAutoCount), room));
}

std::optional<std::pair<std::u16string, std::u16string>> SkinData::auto_entry(uint32_t form,
    uint32_t index) const
{
    // The bound is recomputed on every call, so an index past the clamped count gives nothing.
    if (!node_is_readable(form, true) || index >= auto_count(form))
        return std::nullopt;
    uint64_t entry = uint64_t(form) + NodeAutoEntries + uint64_t(index) * AutoControlEntrySize;
    auto name = m_reader.u16_le_at(entry);
    auto type = m_reader.u16_le_at(entry + 2);
    if (!name || !type)
        return std::nullopt;
    auto name_text = text_at(*name);
    auto type_text = text_at(*type);
    if (!name_text || !type_text)
        return std::nullopt;
    return std::make_pair(std::move(*name_text), std::move(*type_text));
}

}
