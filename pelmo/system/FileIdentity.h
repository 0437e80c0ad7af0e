#pragma once
// Whether two names lead to one file: the same device and inode, links
// followed. Text cannot tell ("./song.wav", a hard link, a symbolic link and
// "song.wav" are one file; "SONG.WAV" is another one on Linux).

#include <string_view>

namespace pelmo {

// False when either name leads to no file.
bool same_file(std::u16string_view a, std::u16string_view b);

}
