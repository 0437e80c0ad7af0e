#pragma once
// What the end-to-end tests share: a program folder with the built skins
// and languages, a music folder with audio files, and the way into the
// program for each test.

#include "tests/app/support/AudioFixtures.h"
#include "tests/app/support/ProgramDriver.h"
#include "tests/app/support/ProgramFolder.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tonaro::testing {

struct MusicFile {
    Format format;
    double seconds;
    std::string name; // in the music folder
};

// The usual program folder: skins, languages, a music folder ("music",
// the "%windows%" folder, so ring tones go to music/Rings) holding the
// files, and private home and documents folders. `extra` prepares more.
bool run_in_e2e_folder(const std::vector<MusicFile>& music,
    const std::function<void(const ProgramFolder&)>& extra = {}, std::vector<std::string> environment = {});

// Inside the child, before run_program: the program starts in that
// language (a settings file naming only it).
void start_in_language(const std::u16string& language);

// Inside the child: the folders above.
std::filesystem::path music_folder();
std::filesystem::path rings_folder();
std::u16string device(const std::filesystem::path& host);

// Until the stage shows and playback has begun.
bool wait_playing(Session& s, double seconds = 10);
// The played position in seconds (0 without playback).
double played_seconds(Session& s);
// Selects the list row of the file (keys) and gives "Select". `folder`:
// the folder the list shows (the music folder when empty).
void choose_file(Session& s, const std::u16string& name, const std::filesystem::path& folder = {});

// From the file stage: chooses the file, waits until `from` seconds have
// played and taps the big button, confirms, waits until `to` and presses
// the finish soft key, confirms: the save stage. The marks, in seconds.
struct MarkedRange {
    double start { 0 }, finish { 0 };
    double seconds() const { return finish - start; }
};
MarkedRange mark_range(Session& s, const std::u16string& file, double from, double to,
    const std::filesystem::path& folder = {});

// In the save stage: taps "btnSave" (or "btnAssign"), types the name (when
// given) over the proposed one and accepts it. Returns the proposed name.
std::u16string save_as(Session& s, const std::u16string& name, bool assign = false);
// Until the dialog of that skin name runs (or, with "FormMain", none does).
bool wait_form(Session& s, std::u16string_view name, double seconds = 10);
// On a smartphone: chooses the entry named `name` from the right soft key's
// menu, which holds every entry that is not the action key's, in the menu
// providers' order.
void choose_from_menu(Session& s, std::u16string_view name);
// Taps a named button of the innermost running form.
void tap_button(Session& s, std::u16string_view name);
// The text of a named label of the innermost running form.
std::u16string label_text(Session& s, std::u16string_view name);
// The language's text for a key (as the program shows it).
std::u16string text_of(Session& s, std::u16string_view key);
// The files of a folder (names), sorted; hidden ones included.
std::vector<std::string> files_in(const std::filesystem::path& folder);
std::string read_file(const std::filesystem::path& path);

}
