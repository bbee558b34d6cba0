#pragma once
// Bitmap fonts in the BMFont text format (.fnt): lines of "key=value" fields describing the font's line
// metrics, its page images and each character's rectangle, offset and advance, plus kerning pairs.
// Page images are looked up next to the .fnt and loaded through the texture cache.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Texture;

struct BitmapFontChar {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the page, y down
    int xOffset = 0, yOffset = 0;             // from the pen (top of the line) to the bitmap's top-left
    int xAdvance = 0;
    int page = 0;
};

class BitmapFont : public RefCounted {
  public:
    // Parses the text of a .fnt. dir is prepended to the page file names ("" or ending in '/').
    // False when the text has no usable common line or no characters.
    bool parse(const std::string& text, const std::string& dir, std::string* error = nullptr);

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getFontSize() const { return fontSize_; }
    const std::string& getFace() const { return face_; }
    // Page file names, by page id.
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    const BitmapFontChar* getChar(uint32_t id) const;
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getCharCount() const { return chars_.size(); }

    // The page's texture (loaded through the texture cache on first use; null when it cannot be).
    Texture* pageTexture(int page);
    // Points per pixel of the pages (1 / the content scale factor their textures were loaded with).
    float getPointScale();

  private:
    int lineHeight_ = 0, base_ = 0, fontSize_ = 0;
    int scaleW_ = 0, scaleH_ = 0;
    std::string face_;
    std::vector<std::string> pageFiles_;
    std::unordered_map<uint32_t, BitmapFontChar> chars_;
    std::unordered_map<uint64_t, int> kernings_;
    std::vector<Ptr<Texture>> textures_;
    std::vector<bool> textureTried_;
};

// Parsed fonts by file name; a font that cannot be read is logged once and answers null after that.
class BitmapFontCache {
  public:
    static BitmapFontCache& instance();
    static void resetInstance();

    Ptr<BitmapFont> get(const std::string& fntFile);
    void remove(const std::string& fntFile);
    void clear() { fonts_.clear(); }

  private:
    std::map<std::string, Ptr<BitmapFont>> fonts_;
    std::set<std::string> failed_;
};

}  // namespace engine
