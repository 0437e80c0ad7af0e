/*
 * Builds ring-tone paths and judges typed names against a path-length limit and a set of forbidden
 * characters. ring_tone_target is the measure of a name's path for check_ring_name,
 * longest_ring_name and name_problem_span, so the refusal, the allowed length and the marked span
 * agree. unique_ring_path instead expands the folder and trims the base so that its numbered name
 * fits the same limit.
 */
#include "app/ringtone/RingToneNames.h"

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"

#include <algorithm>
#include <cstdio>

namespace tonaro {

std::u16string ring_tone_folder()
{
    return pelmo::expand(pelmo::is_smartphone() ? u"%my_documents%" : u"%windows%/Rings");
}

std::u16string ring_tone_target(std::u16string_view folder, std::u16string_view name,
    std::u16string_view extension)
{
    return pelmo::join_path(folder, std::u16string(name) + u"." + std::u16string(extension));
}

std::u16string unique_ring_path(std::u16string_view folder, std::u16string_view base,
    std::u16string_view extension)
{
    std::u16string stem = pelmo::join_path(pelmo::expand(folder), base);
    // "_001." + extension follows the stem; the longest path a typed name
    // may give is one character below the limit.
    const size_t numbered = stem.size() + 5 + extension.size();
    if (numbered >= ring_path_limit) {
        const size_t longest = ring_path_limit - 1;
        const size_t over = numbered - longest + 1; // "~" takes one more
        // Example with the limit 255 and "mp3": a stem of 250 gives numbered = 258, longest = 254
        // and over = 5, so the stem is cut to 245 and "~" makes it 246, and "_001.mp3" brings the
        // path to exactly 254. A stem no longer than over is cut to nothing but "~".
        stem.resize(stem.size() > over ? stem.size() - over : 0);
        stem.push_back(u'~');
    }
    stem.push_back(u'_');
    std::u16string candidate;
    for (int i = 1; i <= 999; ++i) {
        char digits[4];
        // i stays within 1..999, so "%03d" always gives three digits, and the four-byte buffer
        // holds them and the terminator.
        std::snprintf(digits, sizeof digits, "%03d", i);
        candidate = stem + std::u16string(digits, digits + 3) + u"." + std::u16string(extension);
        if (!pelmo::FileInfo(candidate).exists())
            break;
    }
    return candidate;
}

namespace {

constexpr std::u16string_view forbidden_characters = u":/\\><+*?";

// The first character a name may not hold: one of the forbidden ones, or a
// '.' at its start (it hides the file on Linux, and "." and ".." name
// folders); npos when there is none.
size_t first_bad_character(std::u16string_view name)
{
    // A leading dot is reported at index 0 even when a forbidden character follows, so the span
    // marks the dot.
    if (!name.empty() && name.front() == u'.')
        return 0;
    return name.find_first_of(forbidden_characters);
}

}

NameProblem check_ring_name(std::u16string_view folder, std::u16string_view name)
{
    if (name.empty())
        return NameProblem::Empty;
    // Length is checked before characters, so a name that is both too long and holding a forbidden
    // character reports TooLong.
    if (ring_tone_target(folder, name).size() >= ring_path_limit)
        return NameProblem::TooLong;
    if (first_bad_character(name) != std::u16string_view::npos)
        return NameProblem::BadCharacter;
    return NameProblem::None;
}

size_t longest_ring_name(std::u16string_view folder)
{
    const size_t around = ring_tone_target(folder, u"").size();
    // around is the target's length for an empty name. For example, around = 20 allows 255 - 1 -
    // 20 = 234 characters, the largest name.size() for which the target stays below the limit.
    return around + 1 < ring_path_limit ? ring_path_limit - 1 - around : 0;
}

NameSpan name_problem_span(std::u16string_view folder, std::u16string_view name, NameProblem problem)
{
    switch (problem) {
    case NameProblem::TooLong:
        // min keeps the span inside the name when this is asked for a name that is not actually
        // too long.
        return { std::min(longest_ring_name(folder), name.size()), name.size() };
    case NameProblem::BadCharacter: {
        const size_t at = first_bad_character(name);
        if (at != std::u16string_view::npos)
            return { at, at + 1 };
        break;
    }
    case NameProblem::Empty:
    case NameProblem::None:
        break;
    }
    return { name.size(), name.size() };
}

std::u16string_view name_problem_key(NameProblem problem)
{
    switch (problem) {
    case NameProblem::Empty:
        return u"Empty_name";
    case NameProblem::TooLong:
        return u"Too_long_name";
    case NameProblem::BadCharacter:
        return u"Bad_name";
    case NameProblem::None:
        break;
    }
    return {};
}

}
