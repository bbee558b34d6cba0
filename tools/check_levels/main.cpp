// check_levels: for each level file, one PNG of the whole level and a list of what is wrong with it.
//
//   check_levels [--assets DIR] [--out DIR] [--level N] [--generic] [--size WxH] [--verbose] FILE...
//
// Each file is built through the script of its level (from its name, level_NN.xml, or --level N). One line
// per finding, "level_03: error: ..." or "level_03: warning: ...", then the picture's path. The exit code is
// 1 when any file has an error, 2 on a usage error, else 0.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tools/check_levels/level_check.h"

#ifndef TUMBO_BUILD_ASSET_DIR
#define TUMBO_BUILD_ASSET_DIR ""
#endif

namespace {

int usage(const char* why) {
    if (why) std::fprintf(stderr, "check_levels: %s\n", why);
    std::fprintf(
        stderr,
        "usage: check_levels [--assets DIR] [--out DIR] [--level N] [--size WxH] [--verbose] FILE...\n"
        "  --assets DIR  the built game data (default: this build's)\n"
        "  --out DIR     write one PNG per level there\n"
        "  --level N     build every file with level N's script (default: from level_NN.xml)\n"
        "  --size WxH    the design size to build at (default 1024x576)\n"
        "  --verbose     also show what the game logs while building\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = TUMBO_BUILD_ASSET_DIR, out;
    int level = 0;
    float w = 1024, h = 576;
    bool verbose = false, generic = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--assets") {
            const char* v = value("DIR");
            if (!v) return usage("--assets needs a folder");
            assets = v;
        } else if (a == "--out") {
            const char* v = value("DIR");
            if (!v) return usage("--out needs a folder");
            out = v;
        } else if (a == "--level") {
            const char* v = value("N");
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : 0;
            if (!v || *end || n < 1 || n > 75) return usage("--level needs a number from 1 to 75");
            level = int(n);
        } else if (a == "--size") {
            const char* v = value("WxH");
            int iw = 0, ih = 0;
            char tail = 0;
            if (!v || std::sscanf(v, "%dx%d%c", &iw, &ih, &tail) != 2 || iw < 64 || ih < 64 || iw > 8192 ||
                ih > 8192)
                return usage("--size needs WxH, each 64 to 8192");
            w = float(iw);
            h = float(ih);
        } else if (a == "--generic") {
            generic = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            return usage(("unknown option " + a).c_str());
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usage("no level files given");
    std::error_code ec;
    if (assets.empty() || !std::filesystem::is_directory(assets, ec))
        return usage(("no game data in '" + assets + "' (build the assets, or pass --assets DIR)").c_str());

    engine::setLogEcho(verbose);
    int errors = 0, warnings = 0, failedLevels = 0;
    {
        check_levels::CheckSession session(assets, engine::Size(w, h));
        for (const std::string& file : files) {
            check_levels::CheckRequest request;
            // A path the user typed is theirs, relative to where they are; a bare name is looked up in the
            // data.
            request.file =
                std::filesystem::exists(file, ec) ? std::filesystem::absolute(file, ec).string() : file;
            request.level = level;
            request.generic = generic;
            request.name = std::filesystem::path(file).stem().string();
            if (!out.empty()) request.png = (std::filesystem::path(out) / (request.name + ".png")).string();
            const check_levels::LevelReport report = session.check(request);
            for (const std::string& line : report.lines())
                std::printf("%s\n", line.c_str());
            if (!report.png.empty()) std::printf("%s: picture %s\n", report.name.c_str(), report.png.c_str());
            const int e = report.count(check_levels::Severity::Error);
            errors += e;
            warnings += report.count(check_levels::Severity::Warning);
            if (e) ++failedLevels;
        }
    }
    std::printf("checked %zu level file(s): %d error(s) in %d file(s), %d warning(s)\n", files.size(), errors,
                failedLevels, warnings);
    return errors ? 1 : 0;
}
