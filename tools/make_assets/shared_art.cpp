// The shared atlases from the art table, and the loading picture.
#include <cstdio>
#include <map>

#include "tools/make_assets/art_table.h"
#include "tools/make_assets/atlas.h"
#include "tools/make_assets/jobs.h"
#include "tools/make_assets/paint.h"

namespace tools {

void addSharedArtJobs(const Paths& p, std::vector<Job>& jobs) {
    for (const std::string& atlas : sharedAtlasNames()) {
        jobs.push_back([p, atlas] {
            std::vector<FrameSpec> frames;
            for (const ArtRow& row : artTable()) {
                if (row.atlas != atlas) continue;
                for (const auto& [name, n] : rowFrames(row)) {
                    const ArtRow* r = &row;
                    int num = n;
                    frames.push_back(
                        {name, row.w, row.h, [r, num](cairo_t* cr, int, int) { paintFrame(cr, *r, num); }});
                }
            }
            // Levels without an atlas of their own draw their pieces into their volume's.
            int maxSide = kMaxAtlasSide;
            // Their names share one atlas, so the first level to use a name keeps it.
            std::map<std::string, int> firstLevel;
            for (int n = 1; n <= 75; ++n) {
                if (levelArtAtlas(n) != atlas) continue;
                std::vector<FrameSpec> level = levelArtFrames(p, n);
                if (!level.empty()) maxSide = kMaxLevelAtlasSide;
                for (FrameSpec& f : level) {
                    auto [it, fresh] = firstLevel.emplace(f.name, n);
                    if (!fresh) {
                        std::fprintf(stderr,
                                     "make_assets: level %d: picture %s is level %d's already (%s is "
                                     "shared); give it its own name\n",
                                     n, f.name.c_str(), it->second, atlas.c_str());
                        continue;
                    }
                    frames.push_back(std::move(f));
                }
            }
            return writeAtlas(p.graphics(), atlas, std::move(frames), maxSide).ok;
        });
    }
    jobs.push_back([p] {
        // The loading screen: the logo on the menu sky, 16:9 so that it fills every screen from 4:3 to 16:9
        // when scaled to the screen's height (wider screens scale it to their width); the logo keeps to the
        // middle 4:3, which every screen shows.
        return writePicture(p.graphics() + "/loading.png", 1366, 768, [](cairo_t* cr, int w, int h) {
            ArtRow back{"", "", "", w, h, Paint::MenuBack, 0};
            paintFrame(cr, back, 1);
            ArtRow logo{"", "", "", 600, 220, Paint::Logo, 0};
            cairo_translate(cr, (w - 600) / 2.0, (h - 220) / 2.0 - 60);
            paintFrame(cr, logo, 1);
        });
    });
}

std::set<std::string> sharedFramesForVolume(int vol) {
    static const std::map<std::string, int> volumeOf = {
        {"Volume_01", 1}, {"Volume_02", 2}, {"Volume_02a", 2}, {"Volume_03", 3}, {"Volume_04", 4},
        {"Volume_05", 5}, {"Back_01", 1},   {"Back_02", 2},    {"Back_03", 3},   {"Back_04", 4}};
    static const std::set<std::string> menus = {"Menu", "MenuBack", "MenuButtons", "MenuButtonsGrad",
                                                "Select"};
    std::set<std::string> names;
    for (const ArtRow& row : artTable()) {
        if (menus.count(row.atlas)) continue;
        auto it = volumeOf.find(row.atlas);
        // An atlas missing from volumeOf counts for every volume. Volume 2 keeps Volume_02,
        // Volume_02a and Back_02 but skips Volume_01.
        if (it != volumeOf.end() && it->second != vol) continue;
        for (const auto& f : rowFrames(row))
            names.insert(f.first);
    }
    return names;
}

}  // namespace tools
