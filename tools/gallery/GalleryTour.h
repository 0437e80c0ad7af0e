#pragma once
// The headless tour of the gallery: drives the form through the real event
// loop with injected pen strokes and keys and writes a screenshot of each
// control state (NAME-PREFIX-STATE.png) into a folder.

#include <string>

namespace gallery {

class GalleryForm;

// Runs the form modally through the tour; false when a screenshot could not
// be written or a state was not reached.
bool run_tour(GalleryForm& form, const std::string& folder, const std::string& prefix);

}
