#pragma once
// Finds the image files of the skin's pictures beside the source and checks
// them with the program's own decoders. For each picture name N the loader
// looks for N, its masks N_1 and N_8, and the sets of scales 2, 3 and 4
// (N_x2, N_x2_1, N_x2_8, and so on); GIF and BMP images travel inside the archive, PNG and JPEG files
// lie beside it.

#include "SkinSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct PictureFile {
    std::string file_name; // e.g. "btnOK_1.png"
    std::vector<uint8_t> bytes;
    bool in_archive { false }; // GIF and BMP: archive members; PNG, JPEG: beside it
};

// The files to ship, or complaints in `errors` (a missing picture, a file
// that does not decode or lacks its format's signature).
std::vector<PictureFile> collect_picture_files(const SkinSource& skin, std::vector<std::string>& errors);

// Why the bytes are no image of the format their extension names; empty when fine.
std::string image_problem(const std::string& extension, const std::vector<uint8_t>& bytes);

}
