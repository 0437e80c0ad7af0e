#pragma once
// Where ring tones go and what they may be called: the ring-tone folder of
// the device, the numbered default name and the rules for a typed name.

#include <string>
#include <string_view>

namespace tonaro {

// The expanded ring-tone folder: "%my_documents%" on a smartphone,
// "%windows%/Rings" otherwise.
std::u16string ring_tone_folder();

// The file a typed name stands for: the folder joined with name + "." +
// the ring tone's extension.
std::u16string ring_tone_target(std::u16string_view folder, std::u16string_view name,
    std::u16string_view extension = u"mp3");

// The first free "<folder>\<base>_NNN.<extension>" for NNN = 001 .. 999;
// number 999 when every one exists. A base too long for the path limit is
// cut and marked with "~" so that the numbered path is the longest one a
// typed name may give.
std::u16string unique_ring_path(std::u16string_view folder, std::u16string_view base,
    std::u16string_view extension);

// A ring-tone path must be shorter than this many characters.
constexpr size_t ring_path_limit = 255;

enum class NameProblem {
    None,
    Empty, // "Empty_name"
    TooLong, // "Too_long_name": the target path reaches ring_path_limit
    BadCharacter, // "Bad_name": one of : / \ > < + * ?, or a '.' first
};

// The rules of the save dialog, checked in this order.
NameProblem check_ring_name(std::u16string_view folder, std::u16string_view name);

// The language key that tells the user about the problem ("" for None).
std::u16string_view name_problem_key(NameProblem problem);

// The most characters a name may have in the folder (the path limit less
// the folder, the separator and the extension).
size_t longest_ring_name(std::u16string_view folder);

// The part of a refused name that is at fault, [from, to): the first
// forbidden character, or what lies beyond the longest name; empty for an
// empty name.
struct NameSpan {
    size_t from { 0 };
    size_t to { 0 };
};
NameSpan name_problem_span(std::u16string_view folder, std::u16string_view name, NameProblem problem);

}
