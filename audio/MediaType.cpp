/*
 * Answers each media type's display name and position unit from one constant table indexed by the
 * enum's value. Two compile-time checks keep the table as long as Count and every row at its own
 * enum's index, so a lookup is a plain index and never a search.
 */
#include "audio/MediaType.h"

#include <cstddef>
#include <iterator>

namespace tonaro {

namespace {

struct TypeFacts {
    MediaType type;
    std::u16string_view name;
    PositionUnit unit;
};

// One row per type, in the enum's order.
constexpr TypeFacts type_facts[] = {
    { MediaType::PCM, u"PCM", PositionUnit::Byte },
    { MediaType::ADPCM, u"ADPCM", PositionUnit::Block },
    { MediaType::GSM, u"GSM", PositionUnit::Block },
    { MediaType::Vorbis, u"Vorbis", PositionUnit::Frame },
    { MediaType::MPC, u"MPC", PositionUnit::Frame },
    { MediaType::FLAC, u"FLAC", PositionUnit::Frame },
    { MediaType::Opus, u"Opus", PositionUnit::Frame },
    { MediaType::MP3, u"mp3", PositionUnit::Byte },
    { MediaType::Libav, u"libav", PositionUnit::Frame },
};
static_assert(std::size(type_facts) == size_t(MediaType::Count));

// A row added out of order makes this false, and the static_assert below then fails the build.
constexpr bool rows_in_order()
{
    for (size_t i = 0; i < std::size(type_facts); ++i) {
        if (size_t(type_facts[i].type) != i)
            return false;
    }
    return true;
}
static_assert(rows_in_order());

// The modulo keeps any value inside the table: Count (9) wraps to row 0, PCM's.
const TypeFacts& facts_of(MediaType type) { return type_facts[size_t(type) % std::size(type_facts)]; }

}

std::u16string_view media_type_name(MediaType type) { return facts_of(type).name; }

PositionUnit position_unit(MediaType type) { return facts_of(type).unit; }

const char* position_unit_name(PositionUnit unit)
{
    constexpr const char* names[] = { "byte", "block", "frame" };
    // A value past Frame wraps in the same way: 3 gives "byte".
    return names[size_t(unit) % std::size(names)];
}

}
