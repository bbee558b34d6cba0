// make_assets: draws the game's placeholder art, fonts, particles, sounds and music into the build
// tree, laid out under the game's search paths. Deterministic: the same sources give the same files.
//
//   make_assets --out DIR [--levels SOURCE_ASSET_DIR] [--jobs N]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/make_assets/atlas.h"
#include "tools/make_assets/jobs.h"

int main(int argc, char** argv) {
    tools::Paths paths;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            paths.out = argv[++i];
        else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc)
            paths.source = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            threads = unsigned(std::max(1, std::atoi(argv[++i])));
        else {
            std::fprintf(stderr, "usage: make_assets --out DIR [--levels SOURCE_ASSET_DIR] [--jobs N]\n");
            return 2;
        }
    }
    if (paths.out.empty()) {
        std::fprintf(stderr, "make_assets: --out is required\n");
        return 2;
    }
    for (const std::string& d : {paths.graphics(), paths.fonts(), paths.music(), paths.sounds(),
                                 paths.particles(), paths.out + "/Fonts/TTF"})
        if (!tools::makeDirs(d)) {
            std::fprintf(stderr, "make_assets: cannot create %s\n", d.c_str());
            return 1;
        }

    std::vector<tools::Job> jobs;
    // Level art first: the biggest atlases, so they do not end up alone at the tail.
    tools::addLevelArtJobs(paths, jobs);
    tools::addSharedArtJobs(paths, jobs);
    tools::addFontJobs(paths, jobs);
    tools::addSoundJobs(paths, jobs);
    tools::addParticleJobs(paths, jobs);

    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();)
            if (!jobs[i]()) ++failed;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < std::min<size_t>(threads, jobs.size()); ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    if (failed) {
        std::fprintf(stderr, "make_assets: %d of %zu jobs failed\n", failed.load(), jobs.size());
        return 1;
    }
    return 0;
}
