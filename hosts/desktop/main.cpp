// The mivo program: plays the game in a window, or runs a scenario script headless.
#include <cstdio>
#include <string>
#include <vector>

#include "Options.h"
#include "Runs.h"
#include "Session.h"
#include "core/Memory.h"

int main(int argc, char** argv) {
    petal::keepLargeBlocksReturnable();  // before the GL driver's first large blocks come and go
    mivo::OptionsResult parsed = mivo::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "mivo: %s\n%s", parsed.error.c_str(), mivo::usageText());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(mivo::usageText(), stdout);
        return 0;
    }
    std::string error;
    if (!mivo::makePathsAbsolute(parsed.options, error) || !mivo::checkAssetsOption(parsed.options, error)) {
        std::fprintf(stderr, "mivo: %s\n", error.c_str());
        return 2;
    }
    if (parsed.options.headless) return mivo::runHeadless(std::vector<std::string>(argv + 1, argv + argc));
    mivo::showLogOnTerminal(parsed.options);
    return mivo::runWindow(parsed.options);
}
