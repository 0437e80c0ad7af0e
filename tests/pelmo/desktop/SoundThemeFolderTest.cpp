// Reading a theme's Inherits out of index.theme files of every shape.

#include "pelmo/system/SoundThemeFolder.h"

#include <gtest/gtest.h>

namespace pelmo {
namespace {

// Feeds inherits_of_index_theme texts of various shapes and checks what it returns.
TEST(SoundThemeFolder, InheritsOfIndexTheme)
{
    struct Case {
        const char* name;
        std::string_view text;
        // nullopt means no Inherits value is found. Examples are a key outside [Sound Theme], a
        // commented line, an empty value, or a key that only starts with "Inherits".
        std::optional<std::string> inherits;
    };
    const Case cases[] = {
        { "plain", "[Sound Theme]\nName=Custom\nInherits=Yaru\nDirectories=.\n", "Yaru" },
        { "spaces and CRLF", "[Sound Theme]\r\n  Inherits = Yaru \r\n", "Yaru" },
        { "the first of a list", "[Sound Theme]\nInherits=ubuntu,freedesktop\n", "ubuntu" },
        { "another group's key", "[Other]\nInherits=Yaru\n[Sound Theme]\nName=x\n", std::nullopt },
        { "a comment", "[Sound Theme]\n# Inherits=Yaru\n", std::nullopt },
        { "empty value", "[Sound Theme]\nInherits=\n", std::nullopt },
        { "no group", "Inherits=Yaru\n", std::nullopt },
        { "no line end", "[Sound Theme]\nInherits=Yaru", "Yaru" },
        { "nothing", "", std::nullopt },
        { "a longer key", "[Sound Theme]\nInheritsNot=Yaru\n", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first name of a comma-separated list counts, so "ubuntu,freedesktop" gives
        // "ubuntu". Surrounding blanks and a CR before the line end are dropped.
        EXPECT_EQ(inherits_of_index_theme(c.text), c.inherits);
    }
}

}
}
