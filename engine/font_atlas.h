#pragma once
// TrueType glyphs for labels: faces loaded through FreeType (one per font file, each atlas at its own size),
// mixed-direction lines ordered by FriBidi, text shaped by HarfBuzz (so joined and right-to-left scripts come
// out right), glyph bitmaps packed on demand into shared atlas pages that labels draw from as batched quads.
// A font list gives fallbacks for characters the first font lacks.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

// One glyph's bitmap in the atlas, and where it sits relative to the pen on the baseline.
struct AtlasGlyph {
    int page = -1;                            // -1: nothing to draw (space, or no bitmap)
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the page image, y down
    float left = 0;                           // pen to the bitmap's left edge
    float top = 0;                            // baseline up to the bitmap's top edge
};

// A glyph placed by shaping: which font of the list, the glyph id, pen position on the line.
struct ShapedGlyph {
    uint16_t font = 0;
    uint32_t glyph = 0;
    float x = 0, y = 0;
    uint32_t cluster = 0;  // byte offset of its first character in the shaped text
};

// One atlas page: an alpha coverage image (white glyphs) plus its texture once uploaded.
struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // width * height coverage values, row 0 at the top
    unsigned version = 0;        // bumped when glyphs are added
    // Shelf packer state.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    // Uploaded texture and the version it holds.
    Ptr<Texture> texture;
    unsigned textureVersion = 0;
};

class FontAtlas : public RefCounted {
  public:
    static constexpr int kPageSize = 512;

    // fonts: the first is the label's font, the rest fall back in order. size: the em in points.
    // rasterScale: pixels per point the glyph bitmaps are made at (the screen's scale keeps text sharp).
    FontAtlas(const std::vector<std::string>& fonts, float size, float rasterScale = 1.0f);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // False when not even the first font could be loaded (the label then draws nothing).
    bool isValid() const { return !faces_.empty() && primaryLoaded_; }
    float getSize() const { return size_; }
    float getRasterScale() const { return rasterScale_; }
    // Line spacing and the ascent above the baseline, from the first font, in points.
    float getLineHeight() const { return lineHeight_; }
    float getAscender() const { return ascender_; }

    // Shapes one line (no line breaks) into glyphs in visual order, left to right, from pen x = 0.
    // Positions and the returned advance width of the line are in points.
    float shapeLine(std::string_view utf8, std::vector<ShapedGlyph>& out);

    // The glyph's atlas place, in pixels (divide by the raster scale for points); made on first use.
    const AtlasGlyph& glyph(uint16_t font, uint32_t glyphId);

    const std::vector<AtlasPage>& pages() const { return pages_; }
    // The page's texture, uploaded again when glyphs were added since. Null without a renderer.
    Texture* pageTexture(int page);

    // Whether the font list has a glyph for the code point (fallbacks included).
    bool hasCodepoint(uint32_t cp) const;
    // How many fonts of the list are open: the first always, a fallback once a text needed it.
    size_t loadedFontCount() const;

    // FreeType faces: one per font file for the process, shared by the atlases using it while any does.
    struct FaceStats {
        size_t open = 0;    // open now
        size_t opened = 0;  // opened since the process started
    };
    static FaceStats faceStats();
    // Off: every atlas opens a face of its own for each file (only to measure what sharing saves).
    static void setSharedFaces(bool shared);

  private:
    struct Face;
    // The list's i-th font, opened on first need; null when it cannot be read.
    const Face* face(size_t i) const;
    int pickFont(uint32_t cp, int current) const;
    bool packGlyph(int w, int h, int& page, int& x, int& y);

    std::vector<std::string> files_;
    mutable std::vector<std::unique_ptr<Face>> faces_;  // by list position; null until opened, or unreadable
    mutable std::vector<bool> tried_;
    bool primaryLoaded_ = false;
    float size_ = 0;
    float rasterScale_ = 1;
    float lineHeight_ = 0;
    float ascender_ = 0;
    std::map<uint64_t, AtlasGlyph> glyphs_;
    std::vector<AtlasPage> pages_;
};

// Shares atlases between labels of the same font list and size; remembers fonts that failed so
// each is logged once.
class FontAtlasCache {
  public:
    static FontAtlasCache& instance();
    static void resetInstance();

    // The atlas of a font name plus the fallback list; "Default" stands for the default font list.
    // Null when the font cannot be loaded (logged once per name).
    Ptr<FontAtlas> get(const std::string& font, float size);

    // Pixels per point for glyph bitmaps of atlases made from now on (the shell sets its view scale).
    void setRasterScale(float s) { rasterScale_ = s > 0.1f && s < 8.0f ? s : 1.0f; }
    float getRasterScale() const { return rasterScale_; }

    // What "Default" means: the device's own font, first match wins.
    void setDefaultFonts(const std::vector<std::string>& fonts) {
        defaultFonts_ = fonts;
        atlases_.clear();
    }
    const std::vector<std::string>& getDefaultFonts() const { return defaultFonts_; }
    // Fonts tried, in order, for characters a label's own font lacks.
    void setFallbackFonts(const std::vector<std::string>& fonts) {
        fallbackFonts_ = fonts;
        atlases_.clear();
    }
    const std::vector<std::string>& getFallbackFonts() const { return fallbackFonts_; }

    // Drops every atlas not held by a label.
    void removeUnused();
    size_t size() const { return atlases_.size(); }
    // The font name and size of every atlas held (what a screen made, for measuring).
    std::vector<std::pair<std::string, float>> held() const;

    // Internal: a font failed to load; true the first time for that name.
    bool noteFailure(const std::string& font) { return failed_.insert(font).second; }

  private:
    FontAtlasCache();
    std::map<std::string, Ptr<FontAtlas>> atlases_;
    std::vector<std::string> defaultFonts_;
    std::vector<std::string> fallbackFonts_;
    std::set<std::string> failed_;
    float rasterScale_ = 1;
};

// Decodes the next code point of a UTF-8 string at i (advancing i); malformed bytes give U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i);

}  // namespace engine
