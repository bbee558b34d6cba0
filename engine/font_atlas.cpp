#include "engine/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

namespace {

// The lambda runs once; if FreeType fails to start, the null result is kept and every later face
// load fails.
FT_Library freetype() {
    // One library for the process; faces come and go with their atlases.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log("FontAtlas: FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// A font file's bytes, read once and shared by every atlas that uses the file while any does: the CJK
// collection alone is megabytes.
std::shared_ptr<const std::string> fontBytes(const std::string& file) {
    static std::map<std::string, std::weak_ptr<const std::string>> read;
    const std::string key = Assets::instance().fullPathForFilename(file);
    if (key.empty()) return nullptr;
    std::weak_ptr<const std::string>& slot = read[key];
    if (std::shared_ptr<const std::string> held = slot.lock()) return held;
    bool ok = false;
    auto bytes = std::make_shared<const std::string>(Assets::instance().readFile(file, &ok));
    if (!ok || bytes->empty()) return nullptr;
    slot = bytes;
    return bytes;
}

// Characters that belong with whatever precedes them: marks, joiners, variation selectors.
bool attachesToPrevious(uint32_t cp) {
    // The two joiners are format characters in Unicode, so the category test below would miss
    // them.
    if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F)) return true;
    hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK;
}

// Spaces, digits and most punctuation are common to many scripts, so they must not start a run of
// their own.
bool isNeutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

}  // namespace

// Needs i < s.size() and always moves i forward, so a loop over broken text still ends. For the
// bytes E2 82 AC, the lead gives 2, the next byte makes it 0x82, and the last gives 0x20AC.
// Malformed input gives U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the index of the last byte needed. A three-byte lead at index 4 of a 6-byte
    // string needs index 6, so the rest is consumed as one U+FFFD.
    if (i + extra >= s.size()) {  // cut short
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        uint8_t cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            // Stops at the offending byte so that it is decoded by itself: C3 41 gives U+FFFD and
            // then 'A'.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

namespace {

// Faces open now and opened since the process started (see FontAtlas::faceStats).
size_t facesOpen = 0;
size_t facesOpened = 0;
bool facesShared = true;

// A font file opened by FreeType once for the process: every atlas that uses the file shares it while any
// does, each with a size of its own on it. The active size, the glyph slot and the transform live on the
// face: only one thread may use the atlases (as labels do), and none sets a transform.
struct OpenFace {
    std::shared_ptr<const std::string> data;  // FreeType reads the face from this memory for its whole life
    FT_Face face = nullptr;

    OpenFace() = default;
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;
    ~OpenFace() {
        if (!face) return;
        FT_Done_Face(face);  // HarfBuzz fonts hold references of their own, all gone with their atlases
        --facesOpen;
    }
};

std::shared_ptr<OpenFace> openFace(const std::string& file) {
    static std::map<std::string, std::weak_ptr<OpenFace>> open;
    if (!freetype()) return nullptr;
    const std::string key = Assets::instance().fullPathForFilename(file);
    if (key.empty()) return nullptr;
    std::weak_ptr<OpenFace>& slot = open[key];
    if (facesShared) {
        if (std::shared_ptr<OpenFace> held = slot.lock()) return held;
    }
    auto f = std::make_shared<OpenFace>();
    f->data = fontBytes(file);
    if (!f->data) return nullptr;
    if (FT_New_Memory_Face(freetype(), reinterpret_cast<const FT_Byte*>(f->data->data()),
                           static_cast<FT_Long>(f->data->size()), 0, &f->face) != 0) {
        f->face = nullptr;
        log("FontAtlas: \"%s\" is not a font FreeType can read", file.c_str());
        return nullptr;
    }
    ++facesOpen;
    ++facesOpened;
    if (facesShared) slot = f;
    return f;
}

}  // namespace

// One font of an atlas's list: the shared face, this atlas's size on it and a HarfBuzz font at that size.
struct FontAtlas::Face {
    std::shared_ptr<OpenFace> open;
    FT_Size size = nullptr;
    hb_font_t* hb = nullptr;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (size) FT_Done_Size(size);  // before `open` lets the face go
    }

    // The face with this atlas's size made the active one. Everything that depends on the size goes
    // through here: glyph loading and rendering, and shaping too, since HarfBuzz's FreeType font reads
    // advances through the face's active size and keeps them in a cache of its own.
    FT_Face use() const {
        FT_Activate_Size(size);
        return open->face;
    }
    // Size-independent questions (which glyph a character maps to) need no size.
    FT_Face face() const { return open->face; }

    bool load(const std::string& file, float pixels) {
        open = openFace(file);
        if (!open) return false;
        FT_Face f = open->face;
        if (!FT_IS_SCALABLE(f) || FT_New_Size(f, &size) != 0) {
            size = nullptr;
            log("FontAtlas: \"%s\" cannot be scaled to %.1f", file.c_str(), pixels);
            return false;
        }
        FT_Activate_Size(size);
        if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72) != 0) {
            log("FontAtlas: \"%s\" cannot be scaled to %.1f", file.c_str(), pixels);
            return false;
        }
        // Takes its scale from the active size, now ours. On its first use HarfBuzz sets that scale back
        // on the active size, which is ours again because every call goes through use().
        hb = hb_ft_font_create_referenced(f);
        return hb != nullptr;
    }
};

FontAtlas::FaceStats FontAtlas::faceStats() {
    return {facesOpen, facesOpened};
}

void FontAtlas::setSharedFaces(bool shared) {
    facesShared = shared;
}

FontAtlas::FontAtlas(const std::vector<std::string>& fonts, float size, float rasterScale)
    : files_(fonts), size_(size), rasterScale_(rasterScale > 0 ? rasterScale : 1.0f) {
    if (fonts.empty()) return;
    faces_.resize(fonts.size());
    tried_.assign(fonts.size(), false);
    // The label's own font now; the fallbacks when a text first needs a character the fonts before them
    // lack, so an English menu never reads the script fonts.
    const Face* primary = face(0);
    if (!primary) return;  // without its own font a label draws nothing
    primaryLoaded_ = true;
    const FT_Size_Metrics& m = primary->size->metrics;
    lineHeight_ = m.height / 64.0f / rasterScale_;
    ascender_ = m.ascender / 64.0f / rasterScale_;
}

// Defined here, where Face is a complete type.
FontAtlas::~FontAtlas() = default;

const FontAtlas::Face* FontAtlas::face(size_t i) const {
    if (i >= faces_.size()) return nullptr;
    if (!tried_[i]) {
        tried_[i] = true;
        auto f = std::make_unique<Face>();
        if (f->load(files_[i], size_ * rasterScale_)) faces_[i] = std::move(f);
    }
    return faces_[i].get();
}

size_t FontAtlas::loadedFontCount() const {
    return size_t(std::count_if(faces_.begin(), faces_.end(), [](const auto& f) { return f != nullptr; }));
}

int FontAtlas::pickFont(uint32_t cp, int current) const {
    if (current >= 0 && faces_[current] && FT_Get_Char_Index(faces_[current]->face(), cp) != 0)
        return current;
    for (size_t i = 0; i < faces_.size(); ++i) {
        const Face* f = face(i);
        if (f && FT_Get_Char_Index(f->face(), cp) != 0) return static_cast<int>(i);
    }
    return current >= 0 ? current : 0;  // nobody has it: the first font's missing-glyph box
}

bool FontAtlas::hasCodepoint(uint32_t cp) const {
    for (size_t i = 0; i < faces_.size(); ++i) {
        const Face* f = face(i);
        if (f && FT_Get_Char_Index(f->face(), cp) != 0) return true;
    }
    return false;
}

float FontAtlas::shapeLine(std::string_view text, std::vector<ShapedGlyph>& out) {
    out.clear();
    if (!isValid() || text.empty()) return 0;

    // The bidi algorithm (FriBidi) gives every character its embedding level; the line's direction comes
    // from its first strong character. Odd levels read right to left, so a number or a Latin word inside
    // Arabic (level 2) keeps its own left-to-right order.
    std::vector<FriBidiChar> chars;
    std::vector<size_t> offsets;  // byte offset of each character
    for (size_t i = 0; i < text.size();) {
        offsets.push_back(i);
        chars.push_back(nextCodepoint(text, i));
    }
    const FriBidiStrIndex count = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size(), 0);
    fribidi_get_bidi_types(chars.data(), count, types.data());
    fribidi_get_bracket_types(chars.data(), count, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction,
                                            levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));  // out of memory: plain left to right

    // Split into runs of one level, one font and one script; neutral characters join the run they are in.
    struct Run {
        size_t begin, end;
        int font;
        hb_script_t script;
        FriBidiLevel level;
    };
    std::vector<Run> runs;
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    for (size_t c = 0; c < chars.size(); ++c) {
        const uint32_t cp = chars[c];
        const size_t begin = offsets[c];
        const size_t end = c + 1 < chars.size() ? offsets[c + 1] : text.size();
        hb_script_t script = hb_unicode_script(ufuncs, cp);
        if (!runs.empty()) {
            Run& r = runs.back();
            bool sameScript = isNeutralScript(script) || isNeutralScript(r.script) || script == r.script;
            int font = attachesToPrevious(cp) ? r.font : pickFont(cp, r.font);
            if (sameScript && font == r.font && levels[c] == r.level) {
                r.end = end;
                if (isNeutralScript(r.script)) r.script = script;
                continue;
            }
        }
        runs.push_back({begin, end, pickFont(cp, -1), script, levels[c]});
    }

    const float unit = 64.0f * rasterScale_;  // HarfBuzz positions are 26.6 pixels
    std::vector<std::vector<ShapedGlyph>> shaped(runs.size());
    std::vector<float> widths(runs.size(), 0);
    hb_buffer_t* buf = hb_buffer_create();
    for (size_t k = 0; k < runs.size(); ++k) {
        const Run& r = runs[k];
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(r.begin),
                           static_cast<int>(r.end - r.begin));
        hb_script_t script = isNeutralScript(r.script) ? HB_SCRIPT_LATIN : r.script;
        const hb_direction_t dir = (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        hb_buffer_set_script(buf, script);
        hb_buffer_set_direction(buf, dir);
        hb_buffer_guess_segment_properties(buf);
        const Face& f = *faces_[r.font];
        f.use();
        hb_shape(f.hb, buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        float pen = 0;
        for (unsigned g = 0; g < n; ++g) {
            ShapedGlyph sg;
            sg.font = static_cast<uint16_t>(r.font);
            sg.glyph = info[g].codepoint;
            sg.cluster = info[g].cluster;
            sg.x = pen + pos[g].x_offset / unit;
            sg.y = pos[g].y_offset / unit;
            pen += pos[g].x_advance / unit;
            shaped[k].push_back(sg);
        }
        widths[k] = pen;
    }
    hb_buffer_destroy(buf);

    // Visual order of the runs (rule L2): from the highest level down to the lowest odd one, every
    // stretch of runs at that level or above is reversed.
    std::vector<size_t> order(runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        order[k] = k;
    FriBidiLevel highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level & 1) lowestOdd = std::min(lowestOdd, r.level);
    }
    for (int lv = highest; lv >= lowestOdd && lv > 0; --lv) {
        for (size_t k = 0; k < order.size();) {
            if (runs[order[k]].level < lv) {
                ++k;
                continue;
            }
            size_t e = k;
            while (e < order.size() && runs[order[e]].level >= lv)
                ++e;
            std::reverse(order.begin() + static_cast<ptrdiff_t>(k),
                         order.begin() + static_cast<ptrdiff_t>(e));
            k = e;
        }
    }

    float pen = 0;
    for (size_t k : order) {
        for (ShapedGlyph g : shaped[k]) {
            g.x += pen;
            out.push_back(g);
        }
        pen += widths[k];
    }
    return pen;
}

// Fills pages in shelves, left to right and then downwards. On a page 100 wide with shelfX at 90,
// a glyph 20 wide opens a new shelf below the tallest glyph of the current one. Only the last page
// is tried before another is added.
bool FontAtlas::packGlyph(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    auto fits = [&](AtlasPage& p) {
        if (p.shelfX + w > p.width) {  // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h > p.height) return false;
        x = p.shelfX;
        y = p.shelfY;
        p.shelfX += w;
        p.shelfHeight = std::max(p.shelfHeight, h);
        return true;
    };
    if (!pages_.empty() && fits(pages_.back())) {
        page = static_cast<int>(pages_.size()) - 1;
        return true;
    }
    AtlasPage p;
    p.width = p.height = kPageSize;
    p.alpha.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
    pages_.push_back(std::move(p));
    page = static_cast<int>(pages_.size()) - 1;
    // Succeeds on an empty page, because larger glyphs were turned away at the top.
    return fits(pages_.back());
}

const AtlasGlyph& FontAtlas::glyph(uint16_t font, uint32_t glyphId) {
    uint64_t key = (static_cast<uint64_t>(font) << 32) | glyphId;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    AtlasGlyph& g = glyphs_[key];
    if (font >= faces_.size() || !faces_[font]) return g;
    FT_Face face = faces_[font]->use();
    if (FT_Load_Glyph(face, glyphId, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    // One clear pixel around each glyph keeps neighbours out of filtered samples.
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    int page, px, py;
    if (!packGlyph(w + 2, h + 2, page, px, py)) return g;
    AtlasPage& p = pages_[page];
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        std::memcpy(&p.alpha[static_cast<size_t>(py + 1 + row) * p.width + px + 1], src, w);
    }
    ++p.version;
    g.page = page;
    g.x = px + 1;
    g.y = py + 1;
    g.width = w;
    g.height = h;
    g.left = static_cast<float>(face->glyph->bitmap_left);
    g.top = static_cast<float>(face->glyph->bitmap_top);
    return g;
}

// Uploads only when the page has changed since the last upload, so several glyphs added before a
// draw cost one upload.
Texture* FontAtlas::pageTexture(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return nullptr;
    AtlasPage& p = pages_[page];
    if (!p.texture || p.textureVersion != p.version) {
        // Alpha-only: the renderer draws the vertex colour through the coverage.
        std::vector<uint8_t> rgba(p.alpha.size() * 4);
        // The coverage is repeated in all four bytes of the pixel.
        for (size_t i = 0; i < p.alpha.size(); ++i)
            std::memset(&rgba[i * 4], p.alpha[i], 4);
        if (!p.texture) p.texture = make<Texture>();
        p.texture->initWithData(rgba.data(), p.width, p.height, PixelFormat::A8);
        p.textureVersion = p.version;
    }
    return p.texture.get();
}

// --- cache ---

namespace {
std::unique_ptr<FontAtlasCache>& cacheSlot() {
    static std::unique_ptr<FontAtlasCache> c;
    return c;
}
}  // namespace

FontAtlasCache::FontAtlasCache()
    : defaultFonts_{"Default.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"} {}

FontAtlasCache& FontAtlasCache::instance() {
    if (!cacheSlot()) cacheSlot().reset(new FontAtlasCache());
    return *cacheSlot();
}

void FontAtlasCache::resetInstance() {
    cacheSlot().reset(new FontAtlasCache());
}

Ptr<FontAtlas> FontAtlasCache::get(const std::string& font, float size) {
    // Written as !(size > 0) so that NaN is refused too.
    if (font.empty() || !(size > 0) || size > 1000) {
        if (noteFailure(font + "@" + std::to_string(size)))
            log("Label: no usable font \"%s\" at size %.1f", font.c_str(), size);
        return nullptr;
    }
    char key[64];
    snprintf(key, sizeof key, "|%.2f@%.3f", size, rasterScale_);
    std::string k = font + key;
    auto it = atlases_.find(k);
    if (it != atlases_.end()) return it->second;
    if (failed_.count(font)) return nullptr;

    std::vector<std::string> list;
    if (font == "Default") {
        // The first default font that exists leads; the others stay as fallbacks.
        for (const auto& f : defaultFonts_)
            if (Assets::instance().isFileExist(f)) list.push_back(f);
    } else {
        list.push_back(font);
    }
    for (const auto& f : fallbackFonts_)
        if (Assets::instance().isFileExist(f)) list.push_back(f);

    // With "Default" and none of the default fonts present, the first existing fallback font
    // leads; the list is empty only when there is none of those either.
    Ptr<FontAtlas> atlas = list.empty() ? nullptr : make<FontAtlas>(list, size, rasterScale_);
    if (!atlas || !atlas->isValid()) {
        if (noteFailure(font)) log("Label: cannot load font \"%s\"; its labels stay empty", font.c_str());
        return nullptr;
    }
    atlases_[k] = atlas;
    return atlas;
}

std::vector<std::pair<std::string, float>> FontAtlasCache::held() const {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& [key, atlas] : atlases_)
        out.emplace_back(key.substr(0, key.rfind('|')), atlas->getSize());
    return out;
}

void FontAtlasCache::removeUnused() {
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        // A count of one means that the cache is the only holder.
        if (it->second->refCount() == 1)
            it = atlases_.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
