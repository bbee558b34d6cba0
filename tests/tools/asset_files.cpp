/*
 * Reads generated assets back from disk for the tests, building paths under the asset folder,
 * loading whole files and parsing atlas plists. loadAtlas ties the helpers together: it walks the
 * plist with valueOf, turns geometry strings into numbers with parseRect, then decodes the texture
 * named in the metadata from the bytes readFile returns. Parsed atlases stay in a cache shared by
 * the tests, and an unusable plist shows as an atlas with parsed unset.
 */
#include "asset_files.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace asset_test {

std::string assetDir() {
    return TUMBO_ASSET_DIR;
}
std::string graphicsDir() {
    return assetDir() + "/Graphics/GraphicsMedium";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

// The four-number form is tried first. "{64,32}" fails it at the second brace and falls through to
// the short form, giving x=0, y=0, w=64, h=32.
bool parseRect(const std::string& s, FrameRect& r) {
    int a, b, c, d;
    if (std::sscanf(s.c_str(), " {{%d,%d},{%d,%d}}", &a, &b, &c, &d) == 4) {
        r.x = a, r.y = b, r.w = c, r.h = d;
        return true;
    }
    if (std::sscanf(s.c_str(), " {%d,%d}", &a, &b) == 2) {
        r.x = 0, r.y = 0, r.w = a, r.h = b;
        return true;
    }
    return false;
}

namespace {

// The value element following <key>name</key> in a dict.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* name) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().get()) == name) return k.next_sibling();
    return {};
}

}  // namespace

const Atlas& loadAtlas(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, Atlas> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // The entry is made before loading, so a failed load is cached too, with parsed still false,
    // and is not tried again.
    Atlas& a = cache[name];
    pugi::xml_document doc;
    if (!doc.load_file((graphicsDir() + "/" + name + ".plist").c_str())) return a;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = valueOf(root, "frames"), meta = valueOf(root, "metadata");
    if (!frames || !meta) return a;
    a.parsed = true;
    a.textureFile = valueOf(meta, "textureFileName").text().get();
    FrameRect size;
    if (parseRect(valueOf(meta, "size").text().get(), size)) a.sizeW = size.w, a.sizeH = size.h;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling("dict");
        FrameRect r;
        // A size of -1 marks a rectangle that could not be read while keeping the frame listed.
        if (!parseRect(valueOf(d, "frame").text().get(), r)) r.w = r.h = -1;
        r.rotated = std::string(valueOf(d, "rotated").name()) == "true";
        a.frames[k.text().get()] = r;
    }
    a.image.initWithPngData(readFile(graphicsDir() + "/" + a.textureFile));
    return a;
}

}  // namespace asset_test
