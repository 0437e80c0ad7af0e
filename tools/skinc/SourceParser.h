#pragma once
// Reads a skin source text (UTF-8, one statement per line, '#' comments):
//
//   version "Tonaro_1.00"          devices "PS"          size 240 320
//   picture btnOK                  font normal "12 1 0 0 Tahoma"
//   form FormMain
//     point Size 240 268
//     auto frmTitle Auto.Frame
//     control btnOK
//       int TabOrder 1             point Position 10 20
//       string Text "OK"           color Normal 255 0 0 [255]
//       picture Normal btnOK 0 0 4 4 12 12 16 16 [stretch|tile]
//       font Font normal
//     end
//   end
//   kind Button ... end
//
// Names are bare words or quoted strings; quoted strings know the escapes
// \\ \" \n \t and \uXXXX.

#include "SkinSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skinc {

// The source, or nothing with every complaint ("file:line: what") in `errors`.
std::optional<SkinSource> parse_source(std::string_view text, const std::string& file_name,
    std::vector<std::string>& errors);

}
