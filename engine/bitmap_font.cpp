/*
 * Turns the text of a .fnt into lookup tables for characters, kerning pairs and page images, and
 * caches the result by file name. BitmapFontCache::get reads the file and runs parse; parse sends
 * each line through splitLine, reads numbers with intField and finally sizes the texture slots
 * that pageTexture fills on demand. A parse that succeeds is therefore what makes pageTexture and
 * getPointScale usable. Files that fail are remembered as well, so they are not read again on the
 * next request.
 */
#include "engine/bitmap_font.h"

#include <cstdlib>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

// Splits one .fnt line into its tag and key=value fields; quoted values may hold spaces.
void splitLine(const std::string& line, std::string& tag, std::map<std::string, std::string>& fields) {
    tag.clear();
    fields.clear();
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        tag += line[i++];
    // For info face="My Font" size=-32 the loop stores face as My Font and size as -32. A key
    // without '=' gets an empty value, and a repeated key keeps its last one.
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            key += line[i++];
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"')
                    value += line[i++];
                // The closing quote may be missing; the value then runs to the end of the line and
                // there is nothing to step over.
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    value += line[i++];
            }
        }
        if (!key.empty()) fields[key] = value;
    }
}

// Missing, empty and non-numeric values give the fallback. Otherwise strtol takes the leading
// number, so "12px" gives 12. The limits are applied to the long before the cast: 5000000 becomes
// 1000000.
int intField(const std::map<std::string, std::string>& f, const char* key, int fallback = 0) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return fallback;
    if (v > 1000000) v = 1000000;
    if (v < -1000000) v = -1000000;
    return static_cast<int>(v);
}

}  // namespace

bool BitmapFont::parse(const std::string& text, const std::string& dir, std::string* error) {
    std::istringstream in(text);
    std::string line, tag;
    std::map<std::string, std::string> f;
    bool haveCommon = false;
    while (std::getline(in, line)) {
        splitLine(line, tag, f);
        if (tag == "info") {
            face_ = f.count("face") ? f["face"] : "";
            fontSize_ = std::abs(intField(f, "size"));
        } else if (tag == "common") {
            lineHeight_ = intField(f, "lineHeight");
            base_ = intField(f, "base");
            scaleW_ = intField(f, "scaleW");
            scaleH_ = intField(f, "scaleH");
            haveCommon = lineHeight_ > 0;
        } else if (tag == "page") {
            int id = intField(f, "id", -1);
            // The upper limit bounds the resize below. Ids may come in any order, and gaps stay as
            // empty names: pages 0 and 2 alone give three entries, the middle one empty, for which
            // pageTexture answers null.
            if (id < 0 || id > 255 || f["file"].empty()) continue;
            if (static_cast<int>(pageFiles_.size()) <= id) pageFiles_.resize(id + 1);
            pageFiles_[id] = dir + f["file"];
        } else if (tag == "char") {
            BitmapFontChar c;
            int id = intField(f, "id", -1);
            if (id < 0) continue;
            c.id = static_cast<uint32_t>(id);
            c.x = intField(f, "x");
            c.y = intField(f, "y");
            c.width = std::max(0, intField(f, "width"));
            c.height = std::max(0, intField(f, "height"));
            c.xOffset = intField(f, "xoffset");
            c.yOffset = intField(f, "yoffset");
            c.xAdvance = intField(f, "xadvance");
            c.page = intField(f, "page");
            // A later line with the same id replaces the earlier one.
            chars_[c.id] = c;
        } else if (tag == "kerning") {
            int a = intField(f, "first", -1), b = intField(f, "second", -1);
            if (a < 0 || b < 0) continue;
            // The first character fills the high 32 bits and the second the low 32, so the order
            // of the pair matters: 65 then 86 is a different key from 86 then 65. getKerning
            // builds the same key.
            kernings_[(static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b)] = intField(f, "amount");
        }
    }
    if (!haveCommon || chars_.empty() || pageFiles_.empty()) {
        if (error)
            *error = !haveCommon      ? "no common line with a line height"
                     : chars_.empty() ? "no characters"
                                      : "no page";
        return false;
    }
    // One untried slot per page id, so pageTexture can index all three vectors with the same
    // number.
    textures_.assign(pageFiles_.size(), nullptr);
    textureTried_.assign(pageFiles_.size(), false);
    return true;
}

const BitmapFontChar* BitmapFont::getChar(uint32_t id) const {
    auto it = chars_.find(id);
    return it == chars_.end() ? nullptr : &it->second;
}

int BitmapFont::getKerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

// The tried flag is set before loading, so a page whose image fails is not requested again by
// later calls.
Texture* BitmapFont::pageTexture(int page) {
    if (page < 0 || page >= static_cast<int>(pageFiles_.size())) return nullptr;
    if (!textureTried_[page]) {
        textureTried_[page] = true;
        if (!pageFiles_[page].empty()) textures_[page] = TextureCache::instance().addImage(pageFiles_[page]);
    }
    return textures_[page].get();
}

// Uses the first page that yields a texture, loading pages as it goes. A page 512 pixels wide with
// a content width of 256 points gives 0.5; with no usable page the answer is 1.
float BitmapFont::getPointScale() {
    for (size_t p = 0; p < pageFiles_.size(); ++p) {
        Texture* t = pageTexture(static_cast<int>(p));
        if (t && t->getPixelsWide() > 0) return t->getContentSize().width / t->getPixelsWide();
    }
    return 1.0f;
}

// --- cache ---

namespace {
std::unique_ptr<BitmapFontCache>& cacheSlot() {
    static std::unique_ptr<BitmapFontCache> c;
    return c;
}
}  // namespace

BitmapFontCache& BitmapFontCache::instance() {
    if (!cacheSlot()) cacheSlot() = std::make_unique<BitmapFontCache>();
    return *cacheSlot();
}

// Swaps in an empty cache, forgetting both fonts and failures. The old object is destroyed, so
// callers must fetch instance() again.
void BitmapFontCache::resetInstance() {
    cacheSlot() = std::make_unique<BitmapFontCache>();
}

Ptr<BitmapFont> BitmapFontCache::get(const std::string& fntFile) {
    auto it = fonts_.find(fntFile);
    if (it != fonts_.end()) return it->second;
    if (failed_.count(fntFile)) return nullptr;
    bool ok = false;
    std::string text = Assets::instance().readFile(fntFile, &ok);
    auto font = make<BitmapFont>();
    // Stays as the reason when the read itself fails, since parse is then skipped; a failing parse
    // overwrites it.
    std::string error = "cannot be read";
    // The directory keeps its slash: "fonts/a.fnt" gives "fonts/", and a bare file name gives an
    // empty prefix.
    size_t slash = fntFile.rfind('/');
    std::string dir = slash == std::string::npos ? "" : fntFile.substr(0, slash + 1);
    if (!ok || !font->parse(text, dir, &error)) {
        failed_.insert(fntFile);
        log("Label: bitmap font \"%s\" %s; its labels stay empty", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    fonts_[fntFile] = font;
    return font;
}

// Forgetting the failure too lets the next get read the file afresh.
void BitmapFontCache::remove(const std::string& fntFile) {
    fonts_.erase(fntFile);
    failed_.erase(fntFile);
}

}  // namespace engine
