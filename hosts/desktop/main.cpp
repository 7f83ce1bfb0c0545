// The mivo program: plays the game in a window, or runs a scenario script headless.
#include <cstdio>

#include "Options.h"
#include "Runs.h"

int main(int argc, char** argv) {
    mivo::OptionsResult parsed = mivo::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "mivo: %s\n%s", parsed.error.c_str(), mivo::usageText());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(mivo::usageText(), stdout);
        return 0;
    }
    return parsed.options.headless ? mivo::runHeadless(parsed.options) : mivo::runWindow(parsed.options);
}
