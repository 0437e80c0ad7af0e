/*
 * Keeps a table from kind string to creator function. Registering an empty function erases the
 * kind, and a lookup of an unknown kind returns an empty function.
 */
#include "pelmo/ui/AutoControls.h"

#include <map>
#include <string>

namespace pelmo {

namespace {

std::map<std::u16string, AutoControlCreator, std::less<>>& creators()
{
    // The table is allocated on first use and never freed. std::less<> lets find() take a
    // string_view without building a string.
    static auto* table = new std::map<std::u16string, AutoControlCreator, std::less<>>;
    return *table;
}

}

void register_auto_control(std::u16string_view kind, AutoControlCreator creator)
{
    if (creator)
        creators()[std::u16string(kind)] = std::move(creator);
    else if (auto found = creators().find(kind); found != creators().end())
        creators().erase(found);
}

AutoControlCreator auto_control_creator(std::u16string_view kind)
{
    auto found = creators().find(kind);
    return found == creators().end() ? AutoControlCreator() : found->second;
}

}
