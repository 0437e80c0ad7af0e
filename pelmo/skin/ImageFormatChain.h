#pragma once
// The search for one image by base name, format by format, first in the skin
// archive and then as loose files beside it:
//   1. member name.gif, 2. member name.bmp (image decompressor),
//   3. member name.bmp (direct bitmap reader), 4. file name.png (our PNG
//   decoder), 5. file name.bmp, 6. name.gif, 7. name.jpg (decompressor).
// A member or file that is not there passes to the next step. The search
// stops with failure when a member or file that is there cannot be read
// whole or decoded, except that an undecodable PNG passes on. GIF and JPEG
// pictures are found but refused (the image decompressor decodes BMP only),
// with a log line that says so.

#include <string_view>

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo {

// An invalid bitmap when no step yields one.
platform::Bitmap load_by_format_chain(std::u16string_view archive_path, std::u16string_view name);

// The folder of the archive: its path up to and including the last '\' or
// '/' (empty without one).
std::u16string_view archive_folder(std::u16string_view archive_path);

}
