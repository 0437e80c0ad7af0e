#pragma once
// The main function of a bench whose program runs in a child: the same
// executable is the parent that prints the figures and, started again in its
// program folder, the child that runs one script.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tonaro::bench {

using Scripts = std::vector<std::pair<std::string, std::function<int()>>>;
using Figures = std::vector<std::pair<std::string, std::function<void()>>>;

// In a child: runs the script its first argument names and returns its
// exit code (2 for a name it does not know). In the parent: `prepare`,
// then the figures the arguments name in their order (all of them, in the
// list's order, when none is named; an unknown name is passed over), each
// one's output flushed as it ends. Returns 0.
int bench_main(int argc, char** argv, const Scripts& scripts, const std::function<void()>& prepare,
    const Figures& figures);

}
