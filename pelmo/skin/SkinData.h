#pragma once
// The skin data: one block of bytes holding the header, the form and kind
// trees and their typed property tables. The block is never unpacked; every
// lookup searches it in place through one bounds-checked reader, so that no
// offset, range or count in the data can lead a read outside the block.
//
// Layout (little-endian; an offset counts bytes from the block's start; a
// text is UTF-16LE, NUL-terminated, named by the offset of its first unit):
//   header (540 bytes)  magic, version, forms_root, kinds_root,
//                       picture_count, font_count, resources,
//                       32 size variants, devices
//   node                left, right, name, six [begin, end) property ranges,
//                       and for forms: controls_root, auto_count, auto entries
//   property entries    integer 8, point 6, colour 6, string 4, picture 20
//                       bytes, each led by a 16-bit name offset
// Names compare as unsigned 16-bit units, exactly; a proper prefix sorts first.

#include "pelmo/skin/SkinColor.h"
#include "pelmo/system/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

// Sizes and field offsets of the on-disk records, pinned here once.
namespace skin_layout {
inline constexpr char16_t Magic[4] = { u'\u0421', u'\u043A', u'\u0438', u'\u043D' };
inline constexpr size_t HeaderSize = 540;
inline constexpr size_t FixedTextUnits = 32;
inline constexpr size_t SizeVariantCount = 32;
inline constexpr size_t SizeVariantSize = 12;

inline constexpr size_t MagicOffset = 0;
inline constexpr size_t VersionOffset = 8;
inline constexpr size_t FormsRootOffset = 72;
inline constexpr size_t KindsRootOffset = 76;
inline constexpr size_t PictureCountOffset = 80;
inline constexpr size_t FontCountOffset = 84;
inline constexpr size_t ResourcesOffset = 88;
inline constexpr size_t SizeVariantsOffset = 92;
inline constexpr size_t DevicesOffset = 476;
static_assert(VersionOffset == MagicOffset + sizeof(Magic));
static_assert(FormsRootOffset == VersionOffset + FixedTextUnits * 2);
static_assert(SizeVariantsOffset == ResourcesOffset + 4);
static_assert(DevicesOffset == SizeVariantsOffset + SizeVariantCount * SizeVariantSize);
static_assert(HeaderSize == DevicesOffset + FixedTextUnits * 2);

// SkinNode: 15 32-bit fields for every node, two more for form nodes,
// then the form's auto entries.
inline constexpr size_t NodeLeft = 0;
inline constexpr size_t NodeRight = 4;
inline constexpr size_t NodeName = 8;
inline constexpr size_t NodeRanges = 12; // six (begin, end) pairs
inline constexpr size_t NodeControlsRoot = 60;
inline constexpr size_t NodeAutoCount = 64;
inline constexpr size_t NodeAutoEntries = 68;
inline constexpr size_t NodeSize = 60; // a control or kind node
inline constexpr size_t FormNodeSize = 68; // a form node before its auto entries
static_assert(NodeControlsRoot == NodeRanges + 6 * 8);

inline constexpr size_t IntegerNodeSize = 8; // name u16, reserved u16, value i32
inline constexpr size_t PointNodeSize = 6; // name u16, x i16, y i16
inline constexpr size_t ColorNodeSize = 6; // name u16, red, green, blue, extra
inline constexpr size_t StringNodeSize = 4; // name u16, value u16
inline constexpr size_t PictureNodeSize = 20; // name u16, 8 x u16 points, index u8, stretch u8
inline constexpr size_t AutoControlEntrySize = 4; // name u16, type u16
static_assert(IntegerNodeSize == 2 + 2 + 4);
static_assert(PointNodeSize == 2 + 2 + 2);
static_assert(ColorNodeSize == 2 + sizeof(SkinColor));
static_assert(StringNodeSize == 2 + 2);
static_assert(PictureNodeSize == 2 + 8 * 2 + 1 + 1);
static_assert(AutoControlEntrySize == 2 + 2);
}

// The six property ranges of a node, in their order in the node.
enum class SkinRange { Integers = 0, Points, Strings, Pictures, Colors, Fonts };

// Entry size of each range.
size_t skin_entry_size(SkinRange range);

struct SkinSizeVariant {
    int32_t width { 0 };
    int32_t height { 0 };
};

struct SkinPoint16 {
    int16_t x { 0 };
    int16_t y { 0 };
};

struct SkinPictureEntry {
    uint16_t points[8] {}; // P1.x, P1.y, P2.x, P2.y, P3.x, P3.y, P4.x, P4.y
    uint8_t index { 0 };
    bool stretch { false };
};

class SkinData {
public:
    SkinData() = default;
    explicit SkinData(std::span<const uint8_t> block)
        : m_reader(block)
    {
    }

    std::span<const uint8_t> bytes() const { return m_reader.bytes(); }
    size_t size() const { return m_reader.size(); }

    // Header checks: longer than 539 bytes, the magic, and both fixed text
    // fields valid (a NUL among their 32 units, only NULs after the first).
    bool header_is_valid() const;
    // A fixed text field: the text before its NUL, nothing when invalid.
    std::optional<std::u16string> fixed_text(size_t offset) const;
    std::u16string version() const;
    std::u16string devices() const;
    uint32_t forms_root() const { return u32(skin_layout::FormsRootOffset); }
    uint32_t kinds_root() const { return u32(skin_layout::KindsRootOffset); }
    uint32_t picture_count() const { return u32(skin_layout::PictureCountOffset); }
    uint32_t font_count() const { return u32(skin_layout::FontCountOffset); }
    uint32_t resources() const { return u32(skin_layout::ResourcesOffset); }
    SkinSizeVariant size_variant(size_t index) const;

    // The resource list's texts: picture_count picture names, then font_count
    // font descriptions, packed one after another. A text that runs off the
    // block ends the list early.
    std::vector<std::u16string> resource_texts(uint32_t count_limit) const;

    // A NUL-terminated text at `offset`; nothing when the offset lies outside
    // the block or the text has no NUL before the block ends.
    std::optional<std::u16string> text_at(uint64_t offset) const;
    // Compares `key` with the text at `offset` (<0, 0, >0 as key is smaller,
    // equal, larger); nothing when the text cannot be read whole.
    std::optional<int> compare_text(std::u16string_view key, uint64_t offset) const;
    // Whether the text at `offset` is at least as long as `prefix` and begins with it.
    bool text_starts_with(uint64_t offset, std::u16string_view prefix) const;

    // Node fields; 0 when the node lies outside the block.
    uint32_t node_field(uint32_t node, size_t field_offset) const;
    bool node_is_readable(uint32_t node, bool form) const;
    std::u16string node_name(uint32_t node) const;

    // Search of an ordered tree from `root`: the node offset, 0 if not found.
    uint32_t find_in_tree(uint32_t root, std::u16string_view key) const;
    // Pre-order walk (node, left subtree, right subtree) of every node
    // reachable from `root`; visits stop after as many nodes as the block
    // could hold, so a cyclic tree cannot hang the walk.
    template <typename Visitor> void walk_preorder(uint32_t root, Visitor&& visit) const;

    // Search by halving in one of a node's property ranges: the offset of
    // the entry named `key`, nothing when absent.
    std::optional<uint32_t> find_entry(uint32_t node, SkinRange range, std::u16string_view key) const;

    // Typed entry reads at an entry offset found by find_entry.
    std::optional<int32_t> integer_value(uint32_t entry) const;
    std::optional<SkinPoint16> point_value(uint32_t entry) const;
    std::optional<SkinColor> color_value(uint32_t entry) const;
    std::optional<std::u16string> string_value(uint32_t entry) const;
    std::optional<SkinPictureEntry> picture_value(uint32_t entry) const;

    // A form node's automatic controls.
    uint32_t auto_count(uint32_t form) const;
    // (control name, control type); nothing for an entry outside the block.
    std::optional<std::pair<std::u16string, std::u16string>> auto_entry(uint32_t form, uint32_t index) const;

private:
    uint32_t u32(size_t offset) const { return m_reader.u32_le_at(offset).value_or(0); }
    size_t max_nodes() const { return m_reader.size() / skin_layout::NodeSize + 1; }

    ByteReader m_reader;
};

template <typename Visitor> void SkinData::walk_preorder(uint32_t root, Visitor&& visit) const
{
    std::vector<uint32_t> pending;
    if (root != 0)
        pending.push_back(root);
    size_t budget = max_nodes();
    while (!pending.empty() && budget-- > 0) {
        uint32_t node = pending.back();
        pending.pop_back();
        if (!node_is_readable(node, false))
            continue;
        visit(node);
        // Right first so that the left subtree is visited first.
        if (uint32_t right = node_field(node, skin_layout::NodeRight))
            pending.push_back(right);
        if (uint32_t left = node_field(node, skin_layout::NodeLeft))
            pending.push_back(left);
    }
}

}
