#pragma once
// Text on screen: TrueType labels (FreeType glyphs, HarfBuzz shaping, font fallbacks) and bitmap-font
// labels (BMFont .fnt). Texts break at "\n" and, given a width, wrap at spaces (and between CJK
// characters); lines align left, centre or right and the block top, centre or bottom inside the
// dimensions. The content size is the laid-out text (or the dimensions when set), so callers can check
// what fits. A font that cannot be loaded leaves the label empty (size from its dimensions, no drawing).

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class FontAtlas;
class BitmapFont;
class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
  public:
    // fontFile: a TTF found through Assets, or "Default" for the device font list. Size in points.
    // dimensions: width > 0 wraps at that width; height > 0 fixes the box the text aligns in.
    static Ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                    const Size& dimensions = Size(),
                                    TextHAlignment hAlign = TextHAlignment::Left,
                                    TextVAlignment vAlign = TextVAlignment::Top);
    // The device's font ("Default" or a font file; same as a TTF label).
    static Ptr<Label> createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                           const Size& dimensions = Size(),
                                           TextHAlignment hAlign = TextHAlignment::Left,
                                           TextVAlignment vAlign = TextVAlignment::Top);
    // maxLineWidth > 0 wraps at that width (the content width is then the widest line).
    static Ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                       TextHAlignment hAlign = TextHAlignment::Left, float maxLineWidth = 0);

    Label();
    ~Label() override;

    // False when the label's font could not be loaded.
    bool isValid() const;
    bool isBitmapFont() const { return bmFont_ != nullptr || bmFile_.size(); }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Wrap width without fixing the content width.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // Multiplies the node colour and opacity (for TTF labels created with a colour).
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }

    // Extra points between lines (may be negative).
    void setLineSpacing(float s);
    float getLineHeight() const;

    float getTTFFontSize() const { return fontSize_; }
    const std::string& getFontName() const { return bmFile_.empty() ? ttfFont_ : bmFile_; }

    // Lines after breaking and wrapping (0 for an empty text).
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }
    // Width of each laid-out line, in points.
    const std::vector<float>& getLineWidths() const { return lineWidths_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // Glyph quads in the label's own space (for tests and hit checks): count, and the bounding box.
    size_t getGlyphCount() const { return glyphs_.size(); }
    Rect getTextBounds() const;

  private:
    struct Glyph {
        int page;
        Rect rect;  // label space, y up
        float u0, v0, u1, v1;
    };
    struct Line {
        std::string text;
    };

    bool initTTF(const std::string& text, const std::string& font, float size, const Size& dims,
                 TextHAlignment h, TextVAlignment v);
    bool initBMFont(const std::string& fnt, const std::string& text, TextHAlignment h, float maxLineWidth);
    void updateContent();
    float measure(std::string_view text);
    void breakLines();

    std::string text_;
    std::string ttfFont_;
    std::string bmFile_;
    float fontSize_ = 0;
    Ptr<FontAtlas> atlas_;
    Ptr<BitmapFont> bmFont_;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineSpacing_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};

    std::vector<Line> lines_;
    std::vector<float> lineWidths_;
    std::vector<Glyph> glyphs_;
    std::vector<Quad> quads_;  // scratch for drawing
};

}  // namespace engine
