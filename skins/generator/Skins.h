#pragma once
// The two skins' sources. Each writer is run twice by the generator: the
// first run only registers the art it uses (the atlases are packed after
// it), the second writes the text with the packed positions.

#include "Art.h"
#include "SkinSourceWriter.h"

namespace skinart {

inline constexpr const char* SkinVersion = "Tonaro_1.00";

void write_default_skin(SkinSourceWriter& w, Art& art, const Atlas& flat, const Atlas& soft);
void write_dialogs_skin(SkinSourceWriter& w, Art& art, const Atlas& flat, const Atlas& soft);

}
