#pragma once
// The skin compiler's model of a skin source: what the text says, with the
// place of every item so that each complaint can name file and line.

#include "pelmo/skin/SkinColor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace skinc {

struct Location {
    std::string file;
    int line { 0 };
    std::string text() const { return file + ":" + std::to_string(line); }
};

enum class PropertyType { Integer, Point, String, Picture, Color, Font };

struct Property {
    PropertyType type { PropertyType::Integer };
    std::u16string name;
    Location where;
    int32_t integer { 0 };
    int16_t x { 0 }, y { 0 };
    std::u16string text; // string value
    pelmo::SkinColor color;
    std::u16string image; // picture: the picture list's name
    uint16_t points[8] {}; // picture: P1..P4
    bool stretch { false };
    std::u16string font; // font: the font's id
};

// A form, control or kind: a name and its properties.
struct Section {
    std::u16string name;
    Location where;
    std::vector<Property> properties;
};

struct AutoControl {
    std::u16string name;
    std::u16string type;
    Location where;
};

struct Form : Section {
    std::vector<Section> controls;
    std::vector<AutoControl> autos; // in creation order
};

struct PictureDecl {
    std::u16string name;
    Location where;
};

struct FontDecl {
    std::u16string id;
    std::u16string description; // e.g. "12 1 0 0 Tahoma"
    Location where;
};

struct SizeVariant {
    int32_t width { 0 }, height { 0 };
};

struct SkinSource {
    std::string path; // the source file (pictures are looked up beside it)
    std::u16string version;
    std::u16string devices;
    Location version_where;
    Location devices_where;
    std::vector<SizeVariant> sizes;
    std::vector<PictureDecl> pictures;
    std::vector<FontDecl> fonts;
    std::vector<Form> forms;
    std::vector<Section> kinds;
};

}
