/*
 * Text becomes a cached list of textured rectangles, which drawing then only transforms and tints.
 * Changes to the text or its layout go through updateContent, which breaks the text into lines,
 * shapes each one, aligns them in a y-up box and sets the content size. Either atlas_ or bmFont_
 * supplies the glyphs, and line breaking measures with the same shaping functions that place them.
 * The glyphs are left sorted by page, and draw depends on that to send one batch per page.
 */
#include "engine/label.h"

#include <algorithm>
#include <cmath>

#include "engine/bitmap_font.h"
#include "engine/font_atlas.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Must be tested before breaksAnywhere, whose first range also contains the wide space 0x3000.
bool isSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0x00A0;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(uint32_t cp) {
    // The ranges cover CJK symbols, kana and ideographs, Hangul syllables, compatibility
    // ideographs, full-width forms and the supplementary ideographs.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Closing punctuation that must not start a line.
bool noBreakBefore(uint32_t cp) {
    // Consulted only after a character that breaks anywhere. An ASCII comma after a Latin word
    // needs no such rule, as it is simply part of the word.
    switch (cp) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3009:
        case 0x300B:
        case ',':
        case '.':
        case '!':
        case '?':
        case ')':
            return true;
        default:
            return false;
    }
}

// Works on bytes, so it removes only plain spaces and tabs; wider spaces are left in place.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}
Label::~Label() = default;

Ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // The label is returned even when the font cannot be loaded; callers can tell from isValid.
    auto l = make<Label>();
    l->initTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign);
    return l;
}

Ptr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWithTTF(text, font.empty() ? "Default" : font, fontSize, dimensions, hAlign, vAlign);
}

Ptr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                                   float maxLineWidth) {
    auto l = make<Label>();
    l->initBMFont(fntFile, text, hAlign, maxLineWidth);
    return l;
}

bool Label::initTTF(const std::string& text, const std::string& font, float size, const Size& dims,
                    TextHAlignment h, TextVAlignment v) {
    ttfFont_ = font;
    fontSize_ = size;
    // May be null. The text and layout settings are stored all the same, and updateContent then
    // produces no glyphs.
    atlas_ = FontAtlasCache::instance().get(font, size);
    text_ = text;
    dimensions_ = dims;
    hAlign_ = h;
    vAlign_ = v;
    updateContent();
    return atlas_ != nullptr;
}

bool Label::initBMFont(const std::string& fnt, const std::string& text, TextHAlignment h,
                       float maxLineWidth) {
    bmFile_ = fnt;
    bmFont_ = BitmapFontCache::instance().get(fnt);
    text_ = text;
    hAlign_ = h;
    // Stored without clamping, which is harmless for negative values because breakLines treats any
    // width of 0 or less as no wrapping.
    maxLineWidth_ = maxLineWidth;
    updateContent();
    return bmFont_ != nullptr;
}

bool Label::isValid() const {
    return atlas_ || bmFont_;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Zero means that axis is free and takes its size from the text, so negative values are
    // brought to zero.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    updateContent();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    updateContent();
}

void Label::setTextColor(const Color4B& c) {
    // No new layout is needed, because glyphs_ holds no colour and draw reads this value each
    // time.
    textColor_ = c;
}

void Label::setLineSpacing(float s) {
    lineSpacing_ = s;
    updateContent();
}

// The distance from one line's top to the next, in points, with the extra spacing included. Bitmap
// font metrics need the point scale; without a font the result is 0.
float Label::getLineHeight() const {
    if (atlas_) return atlas_->getLineHeight() + lineSpacing_;
    if (bmFont_) return bmFont_->getLineHeight() * bmFont_->getPointScale() + lineSpacing_;
    return 0;
}

namespace {

// Bitmap-font "shaping": one glyph per character, pen moved by the advance and the kerning pairs.
float shapeBitmap(BitmapFont& font, std::string_view text, std::vector<ShapedGlyph>& out) {
    out.clear();
    float scale = font.getPointScale();
    float pen = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = nextCodepoint(text, i);
        const BitmapFontChar* c = font.getChar(cp);
        // prev is left alone, so kerning is looked up between the two characters on either side of
        // the missing one.
        if (!c) continue;  // a character the font lacks takes no room
        // Kerning shifts the pen before the glyph is placed. At scale 0.5, with a first advance of
        // 20 and a kerning of -4, the pen goes from 0 to 10 and the second glyph lands at 8.
        if (prev) pen += font.getKerning(prev, cp) * scale;
        ShapedGlyph g;
        g.glyph = cp;
        g.x = pen;
        // The byte offset of the character in the text, taken before nextCodepoint moved past it.
        g.cluster = static_cast<uint32_t>(at);
        out.push_back(g);
        pen += c->xAdvance * scale;
        prev = cp;
    }
    return pen;
}

}  // namespace

// Shapes the whole string and throws the glyphs away. Kerning and shaping can make a string's
// width differ from the sum of its parts, so callers measure complete candidates instead of adding
// widths.
float Label::measure(std::string_view text) {
    std::vector<ShapedGlyph> g;
    if (atlas_) return atlas_->shapeLine(text, g);
    if (bmFont_) return shapeBitmap(*bmFont_, text, g);
    return 0;
}

void Label::breakLines() {
    lines_.clear();
    if (text_.empty()) return;
    // A fixed box width wins over the maximum line width; if neither is positive, only newlines
    // break the text.
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    std::string_view all(text_);
    size_t start = 0;
    // The <= lets a final newline produce one more, empty line: for "a\n" the second round starts
    // at 2, equal to the size. Text without a final newline leaves start past the size and ends
    // the loop.
    while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string_view::npos) nl = all.size();
        std::string_view para = all.substr(start, nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        start = nl + 1;

        // A paragraph that fits is kept as it is, with its leading and trailing spaces, and an
        // empty one still takes up a line.
        if (wrap <= 0 || para.empty() || measure(para) <= wrap) {
            lines_.push_back({std::string(para)});
            continue;
        }
        // Break opportunities: after a run of spaces, and around characters of scripts without spaces.
        struct Token {
            // Byte offsets: the word is [begin, wordEnd) and the spaces after it are [wordEnd,
            // end). "ab  cd" gives {0, 2, 4} and {4, 6, 6}.
            size_t begin, wordEnd, end;
        };
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < para.size()) {
            Token t{i, i, i};
            while (i < para.size()) {
                size_t at = i;
                uint32_t cp = nextCodepoint(para, i);
                if (isSpace(cp)) {
                    // Stepping back leaves the space for the loop below. Leading spaces therefore
                    // make a token with an empty word, and that loop still moves i forward.
                    i = at;
                    break;
                }
                // A Latin run ends just before such a character, which is read again as the start
                // of its own token.
                if (breaksAnywhere(cp) && at > t.begin) {
                    i = at;
                    break;
                }
                if (breaksAnywhere(cp)) {
                    // Keep closing punctuation with the character before it.
                    size_t j = i;
                    while (j < para.size()) {
                        size_t k = j;
                        uint32_t next = nextCodepoint(para, k);
                        if (!noBreakBefore(next)) break;
                        j = k;
                    }
                    i = j;
                    break;
                }
            }
            t.wordEnd = i;
            while (i < para.size()) {
                size_t at = i;
                if (!isSpace(nextCodepoint(para, i))) {
                    i = at;
                    break;
                }
            }
            t.end = i;
            tokens.push_back(t);
        }

        size_t lineBegin = 0;
        bool lineEmpty = true;
        size_t lineEnd = 0;
        for (const Token& t : tokens) {
            if (!lineEmpty) {
                // Measured without the spaces after the word, so they cannot force a break. At 10
                // points a character and a wrap of 50, "aa bb cc" first holds "aa bb" at exactly
                // 50; adding "cc" makes 80, so "aa bb" goes out and "cc" starts the next line.
                std::string_view candidate = para.substr(lineBegin, t.wordEnd - lineBegin);
                if (measure(candidate) > wrap) {
                    lines_.push_back({std::string(trimRight(para.substr(lineBegin, lineEnd - lineBegin)))});
                    lineEmpty = true;
                }
            }
            if (lineEmpty) {
                lineBegin = t.begin;
                // A word wider than the line is cut between characters.
                while (measure(para.substr(lineBegin, t.wordEnd - lineBegin)) > wrap) {
                    // Finds the longest prefix that fits. At 10 points a character and a wrap of
                    // 35, an 8-character word gives two lines of 3; the last 2 characters stay
                    // open so the next word can join them.
                    size_t fit = lineBegin;
                    for (size_t k = lineBegin; k < t.wordEnd;) {
                        size_t next = k;
                        nextCodepoint(para, next);
                        if (measure(para.substr(lineBegin, next - lineBegin)) > wrap) break;
                        fit = k = next;
                    }
                    // Without this step, a wrap narrower than one character would leave fit at
                    // lineBegin and the loop would never advance.
                    if (fit == lineBegin) nextCodepoint(para, fit);  // not even one fits: take it anyway
                    lines_.push_back({std::string(para.substr(lineBegin, fit - lineBegin))});
                    lineBegin = fit;
                    if (lineBegin >= t.wordEnd) break;
                }
                // Also taken for the empty word made by leading spaces, so a paragraph that has to
                // wrap loses its indentation.
                if (lineBegin >= t.wordEnd) continue;  // the word went out whole; its spaces go too
                lineEmpty = false;
            }
            lineEnd = t.end;
        }
        if (!lineEmpty) lines_.push_back({std::string(para.substr(lineBegin, lineEnd - lineBegin))});
    }
}

void Label::updateContent() {
    // Cleared first, so a label without a font has nothing left over to draw.
    glyphs_.clear();
    lineWidths_.clear();
    breakLines();
    if (!isValid()) {
        lines_.clear();
        setContentSize(dimensions_);
        return;
    }

    // Every line is shaped before any is placed, because alignment needs the final box, whose
    // width may come from the widest line.
    std::vector<std::vector<ShapedGlyph>> shaped(lines_.size());
    float widest = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        float w = atlas_ ? atlas_->shapeLine(lines_[i].text, shaped[i])
                         : shapeBitmap(*bmFont_, lines_[i].text, shaped[i]);
        lineWidths_.push_back(w);
        widest = std::max(widest, w);
    }
    float lineHeight = getLineHeight();
    // Spacing counts between lines but not after the last: three lines of 20 with a spacing of 4
    // give 24 * 3 - 4 = 68.
    float textHeight = lines_.empty() ? 0 : lineHeight * lines_.size() - lineSpacing_;
    Size size(dimensions_.width > 0 ? dimensions_.width : std::ceil(widest),
              dimensions_.height > 0 ? dimensions_.height : std::ceil(textHeight));

    float top = 0;  // distance from the content's top to the first line's top
    // In a box 100 high, text of 68 starts 16 down when centred and 32 down at the bottom. Text
    // taller than the box makes top negative, so centred text overflows equally above and below.
    if (vAlign_ == TextVAlignment::Center) top = (size.height - textHeight) * 0.5f;
    if (vAlign_ == TextVAlignment::Bottom) top = size.height - textHeight;

    float scale = bmFont_ ? bmFont_->getPointScale() : 1.0f;
    for (size_t i = 0; i < lines_.size(); ++i) {
        float x = 0;
        if (hAlign_ == TextHAlignment::Center) x = (size.width - lineWidths_[i]) * 0.5f;
        if (hAlign_ == TextHAlignment::Right) x = size.width - lineWidths_[i];
        // Whole points keep glyph edges on pixel boundaries at scale 1.
        x = std::round(x);
        // The y axis points up, so later lines get smaller values: height 100, top 16 and line
        // height 24 give 84, 60 and 36.
        float lineTop = std::round(size.height - top - lineHeight * i);
        for (const ShapedGlyph& sg : shaped[i]) {
            Glyph g;
            if (atlas_) {
                const AtlasGlyph& ag = atlas_->glyph(sg.font, sg.glyph);
                // A glyph without a page has no bitmap to draw; the positions of the glyphs after
                // it are already set by shaping.
                if (ag.page < 0) continue;
                const AtlasPage& page = atlas_->pages()[ag.page];
                // Bitmaps are in raster pixels: snap the pen to whole pixels, then back to points.
                const float k = atlas_->getRasterScale();
                // At a raster scale of 2, 3.3 points is 6.6 pixels, which rounds to 7 and becomes
                // 3.5 points.
                auto snap = [k](float v) { return std::round(v * k) / k; };
                float left = x + snap(sg.x) + ag.left / k;
                float baseline = lineTop - snap(atlas_->getAscender());
                // Both offsets go up from the baseline to the bitmap's top edge; the rectangle's
                // origin is its lower left corner, hence the height taken off below.
                float gtop = baseline + snap(sg.y) + ag.top / k;
                g.page = ag.page;
                g.rect = Rect(left, gtop - ag.height / k, ag.width / k, ag.height / k);
                g.u0 = static_cast<float>(ag.x) / page.width;
                g.u1 = static_cast<float>(ag.x + ag.width) / page.width;
                g.v0 = static_cast<float>(ag.y) / page.height;
                g.v1 = static_cast<float>(ag.y + ag.height) / page.height;
            } else {
                const BitmapFontChar* c = bmFont_->getChar(sg.glyph);
                // Characters without an image, such as a space, add no quad, but their advance has
                // already moved the pen.
                if (!c || c->width == 0 || c->height == 0) continue;
                Texture* tex = bmFont_->pageTexture(c->page);
                // Also keeps the texture coordinates below from being divided by zero.
                if (!tex || tex->getPixelsWide() == 0 || tex->getPixelsHigh() == 0) continue;
                float left = x + sg.x + c->xOffset * scale;
                // Measured down from the line's top, not up from a baseline as in the atlas
                // branch.
                float gtop = lineTop - c->yOffset * scale;
                g.page = c->page;
                g.rect = Rect(left, gtop - c->height * scale, c->width * scale, c->height * scale);
                // With x 64 and width 32 in a texture 256 wide, u runs from 0.25 to 0.375.
                g.u0 = static_cast<float>(c->x) / tex->getPixelsWide();
                g.u1 = static_cast<float>(c->x + c->width) / tex->getPixelsWide();
                g.v0 = static_cast<float>(c->y) / tex->getPixelsHigh();
                g.v1 = static_cast<float>(c->y + c->height) / tex->getPixelsHigh();
            }
            glyphs_.push_back(g);
        }
    }
    // Draw page by page so each page is one batch.
    std::stable_sort(glyphs_.begin(), glyphs_.end(),
                     [](const Glyph& a, const Glyph& b) { return a.page < b.page; });
    setContentSize(size);
}

// Covers the placed glyph rectangles in the label's own coordinates, so it can be smaller than the
// content size or reach outside it. Text of spaces alone can give an empty rectangle.
Rect Label::getTextBounds() const {
    if (glyphs_.empty()) return Rect();
    Rect r = glyphs_[0].rect;
    for (const Glyph& g : glyphs_)
        r = r.unionWith(g.rect);
    return r;
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (glyphs_.empty() || !isValid()) return;
    const Color3B& nc = getDisplayedColor();
    // The products are computed as int, so they cannot overflow a byte before the division: 200 *
    // 128 / 255 gives 100.
    Color3B rgb{static_cast<uint8_t>(nc.r * textColor_.r / 255),
                static_cast<uint8_t>(nc.g * textColor_.g / 255),
                static_cast<uint8_t>(nc.b * textColor_.b / 255)};
    // Node opacity and text alpha multiply, so 128 and 128 give 64; the colour is then
    // premultiplied by this combined value.
    uint8_t alpha = static_cast<uint8_t>(getDisplayedOpacity() * textColor_.a / 255);
    if (alpha == 0) return;
    Color4B color = premultiply(rgb, alpha);

    size_t i = 0;
    while (i < glyphs_.size()) {
        int page = glyphs_[i].page;
        Texture* tex = atlas_ ? atlas_->pageTexture(page) : bmFont_->pageTexture(page);
        // A member, so its storage is reused from one page and frame to the next.
        quads_.clear();
        // Runs even when the page has no texture, since this loop is what moves i on to the next
        // page.
        for (; i < glyphs_.size() && glyphs_[i].page == page; ++i) {
            const Glyph& g = glyphs_[i];
            Quad q;
            // The rectangle's top edge is maxY but v grows downwards in the texture, so maxY goes
            // with v0 and minY with v1.
            q.tl = {transform.apply({g.rect.minX(), g.rect.maxY()}), color, g.u0, g.v0};
            q.bl = {transform.apply({g.rect.minX(), g.rect.minY()}), color, g.u0, g.v1};
            q.tr = {transform.apply({g.rect.maxX(), g.rect.maxY()}), color, g.u1, g.v0};
            q.br = {transform.apply({g.rect.maxX(), g.rect.minY()}), color, g.u1, g.v1};
            quads_.push_back(q);
        }
        // A page that cannot be shown draws nothing rather than coloured boxes.
        if (tex) renderer.drawQuads(tex, quads_.data(), quads_.size());
    }
}

}  // namespace engine
