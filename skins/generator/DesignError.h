#pragma once
// A mistake in the art or layout code itself (borders larger than their
// sprite, a section opened inside another): the generator stops with the
// message, as a contract violation, and the build fails.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace skinart {

[[noreturn]] inline void design_error(const std::string& message)
{
    std::fprintf(stderr, "skinart: design error: %s\n", message.c_str());
    std::exit(1);
}

}
