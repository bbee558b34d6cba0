#pragma once
// Reading the generated data back for the pipeline tests: atlases, pictures, whole files.

#include <map>
#include <string>

#include "engine/image.h"

namespace asset_test {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
};

struct Atlas {
    bool parsed = false;
    std::string textureFile;
    int sizeW = 0, sizeH = 0;  // metadata size
    std::map<std::string, FrameRect> frames;
    engine::Image image;
};

std::string assetDir();
std::string graphicsDir();
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// "{a,b}" and "{{a,b},{c,d}}" as integers.
bool parseRect(const std::string& s, FrameRect& r);

// Loads name.plist and its texture from the generated graphics folder (cached across tests).
const Atlas& loadAtlas(const std::string& name);

}  // namespace asset_test
