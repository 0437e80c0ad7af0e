#pragma once
// The life of the program on the user-interface thread: the application
// object and the single-instance check, the skin and the default language,
// the main form with the user's settings, the modal run, and the settings
// written at the end. Each stage of start-up writes a timing line to the
// debug log.

#include "app/program/CommandLine.h"

#include <functional>

namespace tonaro {

class FormMain;

// Runs the program; returns its exit code: 0, also when another copy took
// the command line or the skin failed to load; 1 when another copy runs
// but did not take the command line within the hand-over deadline. `started`, when given, is
// called on the user-interface thread once the main form is ready, just
// before it runs (embedding and tests).
int run_tonaro(const CommandLine& command_line, const std::function<void(FormMain&)>& started = {});

// The program version's skin ("Tonaro_1.00") and the skin file.
inline constexpr std::u16string_view skin_version = u"Tonaro_1.00";
inline constexpr std::u16string_view default_skin_path = u"%app_path%/skins/default/default.skin";

}
