/*
 * Runs one executable as either of two roles. When the child marker variable is set, it runs the
 * script named by the first argument. Otherwise it prepares and then runs the chosen figures.
 */
#include "bench/support/BenchMain.h"

#include "bench/support/BenchChild.h"

#include <cstdio>
#include <cstdlib>

namespace tonaro::bench {

int bench_main(int argc, char** argv, const Scripts& scripts, const std::function<void()>& prepare,
    const Figures& figures)
{
    if (std::getenv(child_variable)) {
        // With no argument the name is empty, and it matches only a script registered under an
        // empty name; anything unmatched returns 2.
        const std::string what = argc > 1 ? argv[1] : "";
        for (const auto& [name, script] : scripts) {
            if (name == what)
                return script();
        }
        return 2;
    }
    prepare();
    std::vector<std::string> chosen(argv + 1, argv + argc);
    if (chosen.empty()) {
        for (const auto& figure : figures)
            chosen.push_back(figure.first);
    }
    for (const std::string& name : chosen) {
        for (const auto& [known, figure] : figures) {
            // Every figure with a matching name runs, and a name given twice on the command line
            // runs twice.
            if (known == name)
                figure();
        }
        std::fflush(stdout);
    }
    return 0;
}

}
