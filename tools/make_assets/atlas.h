#pragma once
// Packs drawn frames into one texture and writes it as an atlas: N.png plus the N.plist (format 2 of
// the sprite packers' XML export) that the frame cache reads.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace tools {

using Painter = std::function<void(cairo_t* cr, int w, int h)>;

struct FrameSpec {
    std::string name;
    int w = 0, h = 0;
    Painter paint;
};

struct AtlasResult {
    bool ok = false;
    int width = 0, height = 0;
    int dropped = 0;  // frames that did not fit even the largest texture
};

// Writes an ARGB32 surface as the game's PNG; false (nothing usable written) when it cannot.
bool writeSurfacePng(cairo_surface_t* surface, const std::string& path);

// Largest texture side for atlases; level atlases may need the wide long-sprite pieces.
constexpr int kMaxAtlasSide = 2048;
constexpr int kMaxLevelAtlasSide = 4096;

// Writes dir/name.png and dir/name.plist. Frames with an empty size are skipped; a name given twice is
// kept once (the first), so tables can overlap without making ambiguous atlases.
AtlasResult writeAtlas(const std::string& dir, const std::string& name, std::vector<FrameSpec> frames,
                       int maxSide = kMaxAtlasSide);

// A single picture outside any atlas (loading screen, font pages).
bool writePicture(const std::string& path, int w, int h, const Painter& paint);

bool writeTextFile(const std::string& path, const std::string& text);
bool makeDirs(const std::string& path);

}  // namespace tools
