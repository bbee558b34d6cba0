// tumbo: the desktop and headless host of the game.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/game_runner.h"
#include "shell/options.h"

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a write fails with EFBIG and the store says it cannot save; the
    // default action of SIGXFSZ would kill the game instead and lose what is in memory.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = shell::parseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "tumbo: %s\n\n%s", parsed.error.c_str(), shell::usageText().c_str());
        return shell::kExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(shell::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s\n", shell::versionText().c_str());
        return 0;
    }
    shell::GameRunner runner(parsed.options);
    return runner.run();
}
