#pragma once
// Helpers for the desktop tests: a private XDG data folder per test (with
// its registry and runtime folders, see TestFolder), an Ogg Vorbis ring
// tone made by sox and oggenc, and the gsettings tool's view of the key.

#include "support/TestFolder.h"

#include <filesystem>
#include <string>

namespace tonaro::testing {

class DesktopFolder : public TestFolder {
public:
    // XDG_DATA_HOME is the folder's "data" (not made yet).
    DesktopFolder();
    std::filesystem::path data() const { return path() / "data"; }
    std::filesystem::path sounds() const { return data() / "sounds"; }
    std::filesystem::path theme() const { return sounds() / "__custom"; }
    std::filesystem::path event_link() const { return theme() / "phone-incoming-call.ogg"; }
};

// A short Ogg Vorbis tone at `path`, made by sox and oggenc.
bool make_ogg(const std::filesystem::path& path, double seconds = 1.5);

// `gsettings get org.gnome.desktop.sound theme-name` as the tool prints
// it ("'__custom'"), without the line end; empty when it failed.
std::string gsettings_theme();

// Frames oggdec decodes from the file (0 when it cannot).
long oggdec_frames(const std::filesystem::path& path, int channels);

std::string text_of(const std::filesystem::path& path);

}
