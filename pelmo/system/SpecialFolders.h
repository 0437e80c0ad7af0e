#pragma once
// The shell's special folders on Linux. TONARO_FOLDER_<NAME> overrides each;
// otherwise the matching XDG user folder or the home folder. Results are in
// device form ('\'); an unresolvable folder is the empty text.

#include <string>

namespace pelmo {

enum class SpecialFolder {
    MyDocuments, // %my_documents%
    Windows, // %windows%: the music folder, where ring tones live
    Startup, // %startup%
    Programs, // %programs%
    StartMenu, // %start_menu%
    ProgramFiles, // %program_files%
};

std::u16string special_folder(SpecialFolder);

}
